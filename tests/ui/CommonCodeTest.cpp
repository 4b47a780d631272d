/*
 * Drives the CommonCode singleton inside an open shell window and checks the overlays, banners and
 * value bubbles it shows, and the display tables it looks names up in. Each test opens a
 * ShellHarness first, since these parts are placed in its window. Which overlay appears depends on
 * the device type held by the shared ModelerConfig at the moment of the call, so the type is set
 * before the show. A new show can replace the object from the last one, so the tests fetch the
 * current one again instead of keeping old pointers. What vanishes by itself is polled for, with
 * its time measured where it matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/MagnifierComponent.h"
#include "app/PelHintPanel.h"
#include "app/PelPresetProgressPanel.h"
#include "app/PelTipsComponent.h"
#include "panels/presets/PelPresetSavePanel.h"
#include "panels/presets/PelPresetSavePanelKR212.h"
#include "panels/presets/PelRestorePanelKR58.h"
#include "panels/settings/PelSerialAndParallelPanelKR58.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"

namespace
{
CommonCode& common()
{
    return *CommonCode::getInstance();
}

// Sets the type directly, with no device connected, so a test can change the model while the shell
// stays open.
void setType (int type)
{
    ModelerConfig::getInstance()->setDeviceType (type);
}

// Looks only at the window's direct children and answers for the first cover found. No cover at
// all and a hidden cover both give false.
bool coverShown (StandaloneFilterWindow& w)
{
    for (auto* c : w.getChildren())
        if (dynamic_cast<BlackComponent*> (c) != nullptr)
            return c->isVisible();
    return false;
}
} // namespace

TEST (CommonCodeOverlay, EachShowReplacesTheOverlayWithTheConnectedModelsPanel)
{
    ShellHarness shell;
    auto& w = shell.open();

    setType (DEVICE_TYPE_NONE);
    common().showPresetSavePanel (17);
    auto* tvbSave = dynamic_cast<PelPresetSavePanel*> (common().getOverlay());
    ASSERT_NE (tvbSave, nullptr); // any unserved type gets the TVB-550 class
    EXPECT_EQ (tvbSave->getPresetIndex(), 17);
    EXPECT_EQ (tvbSave->getParentComponent(), w.getMagnifierComponent());
    EXPECT_EQ (tvbSave->getBounds(), w.getMagnifierComponent()->getLocalBounds());

    // The TVB-550 panel is not closed by hand: the next show has to replace it, so tvbSave is not
    // used from here on.
    setType (DEVICE_TYPE_KR212);
    common().showPresetSavePanel (5);
    ASSERT_NE (dynamic_cast<PelPresetSavePanelKR212*> (common().getOverlay()), nullptr);

    common().showBootUpPicturePanel(); // not served on the KR212: closes, opens nothing
    EXPECT_EQ (common().getOverlay(), nullptr);

    // The KR58 variant opens nothing while a KR212 is set, whereas the plain variant picks the
    // panel from the current type.
    common().showMidiSettingPanelKR58();
    EXPECT_EQ (common().getOverlay(), nullptr);
    common().showMidiSettingPanel();
    EXPECT_EQ (common().getOverlay()->getName(), "PelMidiSettingPanelKR212");
    // The KR212's MIDI settings raise the cover, and closing the overlay has to lower it again, or
    // the window would stay covered with nothing open.
    EXPECT_TRUE (coverShown (w));
    common().closeOverlay();
    EXPECT_FALSE (coverShown (w));
    EXPECT_EQ (common().getOverlay(), nullptr);

    setType (DEVICE_TYPE_KR58MK2);
    common().showBootUpPicturePanel();
    EXPECT_EQ (common().getOverlay()->getName(), "PelCustomBootUpPicturePanelKR58MK2");
    // The KR58 variant also serves the KR58MK2 and gives it its own panel, this time without
    // raising the cover.
    common().showMidiSettingPanelKR58();
    EXPECT_EQ (common().getOverlay()->getName(), "PelMidiSettingPanelKR58MK2");
    EXPECT_FALSE (coverShown (w));
}

TEST (CommonCodeOverlay, RestoreOverlayLocksTheToolbarAndFinishesOnlyOnItsModel)
{
    ShellHarness shell;
    auto& w = shell.open();
    setType (DEVICE_TYPE_KR58);

    common().showRestorePanel();
    auto* restore = dynamic_cast<PelRestorePanelKR58*> (common().getOverlay());
    ASSERT_NE (restore, nullptr);
    EXPECT_TRUE (coverShown (w));

    // Finishing goes by the current type and not just by the open overlay. With KR212 set, the
    // KR58 panel stays unfinished, and the same call takes effect once the type is KR58 again.
    setType (DEVICE_TYPE_KR212);
    common().finishRestorePanel();
    EXPECT_FALSE (restore->isFinished());

    setType (DEVICE_TYPE_KR58);
    common().finishRestorePanel();
    EXPECT_TRUE (restore->isFinished());

    // The TVB550 has no restore panel to show, but the call still closes the KR58's, so restore
    // must not be used after it.
    setType (DEVICE_TYPE_TVB550);
    common().showRestorePanel();
    EXPECT_EQ (common().getOverlay(), nullptr);
}

TEST (CommonCodeOverlay, SerialParallelChooserGoesToItsOwnModelOnly)
{
    ShellHarness shell;
    shell.open();
    setType (DEVICE_TYPE_KR58);

    // The chooser keeps this editor's address. The second show below removes the chooser while the
    // editor still exists.
    PelInstrumentPanelKR58 editor;
    common().showSerialAndParallelPanel (1, &editor);
    auto* chooser = dynamic_cast<PelSerialAndParallelPanelKR58*> (common().getOverlay());
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->getParallelPath(), 1);
    EXPECT_EQ (chooser->getEditor(), &editor);

    // The cast selects the variant for a KR58MK2 editor. As the type is still KR58, nothing opens,
    // and the chooser from before is gone as well.
    common().showSerialAndParallelPanel (0, static_cast<PelInstrumentPanelKR58MK2*> (nullptr));
    EXPECT_EQ (common().getOverlay(), nullptr);
}

TEST (CommonCodeOverlay, ProgressStepsReachOnlyAProgressOverlay)
{
    ShellHarness shell;
    shell.open();

    common().showPresetProgressPanel (36, 2);
    auto* progress = dynamic_cast<PelPresetProgressPanel*> (common().getOverlay());
    ASSERT_NE (progress, nullptr);
    // The count starts at zero and 36 is the total, so a single step reads "1/36".
    common().progressAdd();
    EXPECT_EQ (progress->getCountText(), "1/36");

    setType (DEVICE_TYPE_KR58);
    common().showRestorePanel();
    common().progressAdd(); // nothing to advance
    EXPECT_NE (dynamic_cast<PelRestorePanelKR58*> (common().getOverlay()), nullptr);
}

namespace
{
/** Waits until the banner has gone (false after the common deadline); `seen` is told every
    banner shown meanwhile. Returns the time it was first seen gone. */
double waitBannerGone (const std::function<void (const PelHintPanel*)>& seen, bool& gone)
{
    // The banner is fetched anew at each poll, and seen is called only when there is one, so it
    // never gets a null pointer. The time is read after the loop, which makes it later than the
    // real end of the banner, not earlier. After a timeout it says nothing about the banner, so
    // callers check gone too.
    gone = waits::until ([&] {
        const auto* banner = CommonCode::getInstance()->getBanner();
        if (banner != nullptr)
            seen (banner);
        return banner == nullptr;
    });
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

TEST (CommonCodeBanner, ABannerShowsItsMessageForTwoSeconds)
{
    ShellHarness shell;
    auto& w = shell.open();

    // Read before the show, so the measured span can only be longer than the banner's real life,
    // and a correct banner cannot fail the lower limit.
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    common().showHints (HINT_SAVED_PRESET);
    auto* banner = common().getBanner();
    ASSERT_NE (banner, nullptr);
    EXPECT_EQ (banner->getMessage(), "Preset Saved Successfully!");
    EXPECT_EQ (banner->getParentComponent(), w.getMagnifierComponent());

    // Timers are never early, but a busy machine can make them late: the banner goes once its
    // two seconds are over, within a bound. Seen gone earlier, it went early.
    bool gone = false;
    const auto goneAt = waitBannerGone ([] (const PelHintPanel*) {}, gone);
    EXPECT_TRUE (gone);
    EXPECT_GE (goneAt - shownAt, 2000.0) << "the banner went before its two seconds";
}

TEST (CommonCodeBanner, ASecondBannerKeepsItsFullTime)
{
    ShellHarness shell;
    shell.open();

    common().showHints (HINT_LOAD_PRESET);
    // With a duration of 2000 ms the second banner comes at about 1500 ms. If the first one's
    // timer still counted, it would close the second after about 500 ms, and the last check would
    // fail.
    waits::runFor (CommonCode::bannerDurationMs * 3 / 4);   // the second banner comes before the first one's time is over
    const auto secondAt = juce::Time::getMillisecondCounterHiRes();
    common().showHints (MAROVISTA_PRESET_ERROR_VERSION);
    auto* second = common().getBanner();
    EXPECT_EQ (second->getMessage(), "Preset Version Error!");

    // Up to its own two seconds only the second banner shows, whatever the first one's timer does.
    bool gone = false, onlySecond = true;
    // Once false, onlySecond stays false, even if a later poll sees the right banner. Pointers are
    // only compared here, not followed.
    const auto goneAt = waitBannerGone ([&] (const PelHintPanel* b) { onlySecond = onlySecond && b == second; }, gone);
    EXPECT_TRUE (gone);
    EXPECT_TRUE (onlySecond);
    EXPECT_GE (goneAt - secondAt, 2000.0) << "the second banner went with the first one's time";
}

TEST (CommonCodeTips, TheBubbleFollowsItsOwnerAndIgnoresEmptyTexts)
{
    ShellHarness shell;
    auto& w = shell.open();

    // Declared after the shell, so they are destroyed before it, and each takes itself out of its
    // parent as it goes.
    juce::Component knobA, knobB;
    w.getMagnifierComponent()->addAndMakeVisible (knobA);
    w.getMagnifierComponent()->addAndMakeVisible (knobB);
    knobA.setBounds (300, 300, 40, 40);
    knobB.setBounds (400, 300, 40, 40);

    common().showTips (&knobA, "42", 2);
    auto* bubble = common().getTips();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getText(), "42");
    // Unlike a banner, the bubble belongs to the top-level component of its owner, so the knob has
    // to be in a window before a tip is shown for it.
    EXPECT_EQ (bubble->getParentComponent(), knobA.getTopLevelComponent());
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->findColour (juce::TooltipWindow::textColourId), juce::Colour (0xff4a4a4a));
    EXPECT_FLOAT_EQ (bubble->getFont().getHeight(), 18.0f);

    // A text of "nan" or nothing is ignored: the bubble neither disappears nor loses its "42".
    common().showTips (&knobA, "nan", 2);
    common().showTips (&knobA, "", 2);
    EXPECT_EQ (common().getTips(), bubble);
    EXPECT_EQ (bubble->getText(), "42");

    // The same owner keeps the same bubble object, and only its text changes.
    common().showTips (&knobA, "43", 2);
    EXPECT_EQ (common().getTips(), bubble);
    EXPECT_EQ (bubble->getText(), "43");

    // For another owner the bubble is fetched again and checked by its owner, because the old
    // pointer may no longer be valid.
    common().showTips (&knobB, "7", 2);
    ASSERT_NE (common().getTips(), nullptr);
    EXPECT_EQ (common().getTips()->getOwner(), &knobB);

    // No further tip is asked for, so the bubble has to go by itself.
    EXPECT_TRUE (waits::until ([] { return CommonCode::getInstance()->getTips() == nullptr; }));
}

TEST (CommonCodeTips, ParameterBubblesWaitAfterTheDeviceMovedControls)
{
    ShellHarness shell;
    auto& w = shell.open();
    FakeModelDevice kr58 (DEVICE_TYPE_KR58);
    // The fake device puts this text before the parameter value, so 21 becomes "value 21" below.
    kr58.tipText = "value ";
    setType (DEVICE_TYPE_KR58);

    juce::Component knob;
    w.getMagnifierComponent()->addAndMakeVisible (knob);
    knob.setBounds (300, 300, 40, 40);

    common().suppressTips();
    common().showParameterTip (&knob, 21, 2);
    EXPECT_EQ (common().getTips(), nullptr);

    // Once the quiet time after the device's move is over, the bubble shows.
    ASSERT_TRUE (waits::until ([&] {
        // The request is repeated at each poll, because one made during the quiet time shows
        // nothing.
        common().showParameterTip (&knob, 21, 2);
        return common().getTips() != nullptr;
    }));
    EXPECT_EQ (common().getTips()->getText(), "value 21");
    // Removes the bubble first, so that a null pointer in the next checks can only mean that the
    // request was refused.
    common().hideTips();

    common().showPresetProgressPanel (3, 1); // an overlay is open
    common().showParameterTip (&knob, 21, 2);
    EXPECT_EQ (common().getTips(), nullptr);
    common().closeOverlay();

    w.openPresetSaveAsPanel(); // a toolbar panel is open
    common().showParameterTip (&knob, 21, 2);
    EXPECT_EQ (common().getTips(), nullptr);
}

TEST (CommonCodeDisplayConfig, EveryEffectModelOfEveryModelHasADisplayConfiguration)
{
    ShellHarness shell;
    shell.open();
    auto* catalogue = ModelerConfig::getInstance();

    for (const char* port : { "PEL KR-58", "PEL KR-58 MKII", "PEL KR-212", "PEL TVB-550", "PEL KR-916", "PEL KR-580V2" })
    {
        SCOPED_TRACE (port);
        // The model is chosen by its port name before the lists and tables are used, so a missing
        // entry is reported under the trace of its model.
        catalogue->setDevice (port);

        for (const auto* list : { &catalogue->wahNames, &catalogue->cmpNames, &catalogue->efxNames, &catalogue->efxNames2,
                                  &catalogue->efxNames3, &catalogue->ampNames, &catalogue->eqNames,
                                  &catalogue->nrNames, &catalogue->modNames, &catalogue->modNames2, &catalogue->dlyNames,
                                  &catalogue->dlyNames2, &catalogue->rvbNames, &catalogue->srNames, &catalogue->volNames })
        {
            for (const auto& name : *list)
            {
                // Empty entries and BYPASS stand for no effect, so they may lack a configuration.
                // Each other name must have one.
                if (name.isNotEmpty() && name != "BYPASS")
                {
                    EXPECT_NE (common().getDisplayConfig (name), nullptr) << name;
                }
            }
        }

        // Cabinets are pictures: their entries are in the amplifier/cabinet table.
        for (const auto& cabinet : catalogue->cabNames)
        {
            if (cabinet.isNotEmpty() && cabinet != "BYPASS")
            {
                EXPECT_NE (common().getAmpCabinetConfig (cabinet), nullptr) << cabinet;
            }
        }

        // Microphones have a table of their own, and here only empty names are passed over.
        for (const auto& mic : catalogue->micNames)
        {
            if (mic.isNotEmpty())
            {
                EXPECT_NE (common().getMicDisplayConfig (mic), nullptr) << mic;
            }
        }
    }

    // The lookup depends on the model: with none set, even a real effect name gives a null
    // pointer, which callers have to expect.
    catalogue->setDeviceType (DEVICE_TYPE_NONE);
    EXPECT_EQ (common().getDisplayConfig ("NAM"), nullptr);
}
