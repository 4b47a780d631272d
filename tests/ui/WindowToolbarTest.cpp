/*
 * Drives the window's toolbar as a user or a device would and checks what opens, what is shown and
 * what reaches the device. A test opens a window through ShellHarness, picks the model with
 * connectAs(), then clicks, types or posts notifications. Where device values matter, a
 * FakeModelDevice of the same type supplies them and records the calls it gets. Results are mostly
 * checked straight after the action, so the tests rely on the window reacting before the call
 * returns; only the alert of a failed import is waited for. CommonCode, ModelerConfig and
 * LanguageManager are singletons shared by the tests.
 */
#include <gtest/gtest.h>

#include "app/LanguageManager.h"
#include "app/PelHintPanel.h"
#include "app/PelTipsComponent.h"
#include "panels/presets/PelPresetImportPanelKR58.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"
#include "support/ui/MouseEvents.h"

using Widget = StandaloneFilterWindow::Widget;

namespace
{
// Sets the model before it posts the state, because the window arranges its toolbar for the
// configured model when the notification arrives. State 1 means connected, 0 disconnected. The
// payload points to the local parameter, so it has to be consumed within the call.
void connectAs (int deviceType, juce::uint8 state = 1)
{
    ModelerConfig::getInstance()->setDeviceType (deviceType);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CONNECTION_STATE, &state, 1);
}

// Triggers the button in code, so it also works on a hidden one. The widget has to be a
// juce::Button, as the cast is unchecked.
void click (StandaloneFilterWindow& w, Widget widget)
{
    testsupport::triggerClickAndWait (*static_cast<juce::Button*> (w.getWidget (widget)));
}

// Gives an empty string when no panel is open, so a comparison with a panel name fails cleanly
// instead of following a null pointer.
juce::String openPanelName (StandaloneFilterWindow& w)
{
    auto* panel = w.getOpenPanel();
    return panel != nullptr ? panel->getName() : juce::String();
}

juce::Label& label (StandaloneFilterWindow& w, Widget widget)
{
    return *static_cast<juce::Label*> (w.getWidget (widget));
}

// Sets the text silently and then calls the listener method itself. One call therefore counts as
// exactly one edit, which the tests that compare the recorded tempos and names depend on.
void type (StandaloneFilterWindow& w, Widget widget, const juce::String& text)
{
    auto& l = label (w, widget);
    l.setText (text, juce::dontSendNotification);
    w.labelTextChanged (&l);
}
} // namespace

TEST (WindowToolbar, SecondClickClosesAPanelAndAnotherButtonReplacesIt)
{
    ShellHarness shell;
    auto& w = shell.open();
    connectAs (DEVICE_TYPE_KR58);

    click (w, Widget::presetButton);
    EXPECT_EQ (openPanelName (w), "PelPresetChoosePanelKR58");
    // The panel lives inside the magnifier component, which does the scaling, so its own size is
    // the unzoomed 980 x 768.
    EXPECT_EQ (w.getOpenPanel()->getParentComponent(), w.getMagnifierComponent());
    EXPECT_EQ (w.getOpenPanel()->getWidth(), 980);
    EXPECT_EQ (w.getOpenPanel()->getHeight(), 768);
    EXPECT_TRUE (w.isPanelOpen());

    click (w, Widget::presetButton);
    EXPECT_EQ (w.getOpenPanel(), nullptr);

    click (w, Widget::presetButton);
    click (w, Widget::exportButton);
    EXPECT_EQ (openPanelName (w), "PelPresetExportPanelKR58");

    click (w, Widget::pedalButton);
    EXPECT_EQ (openPanelName (w), "PelPedalSettingPanelKR58");
    click (w, Widget::drumLoopButton);
    EXPECT_EQ (openPanelName (w), "PelDrumLoopPanelKR58");
    click (w, Widget::modelImportButton);
    EXPECT_EQ (openPanelName (w), "PelImagePanelKR58");
    // closePanels() reports whether there was something to close: true for the open panel, false
    // on the repeat.
    EXPECT_TRUE (w.closePanels());
    EXPECT_FALSE (w.closePanels());
}

TEST (WindowToolbar, SettingsOpenClosesTheOverlayAndASecondClickAppliesIt)
{
    ShellHarness shell;
    auto& w = shell.open();
    connectAs (DEVICE_TYPE_KR916);

    CommonCode::getInstance()->showPresetProgressPanel (10, 1);
    // Without a proven overlay here, the null check after the click would hold even if the click
    // closed nothing.
    ASSERT_NE (CommonCode::getInstance()->getOverlay(), nullptr);

    click (w, Widget::settingsButton);
    EXPECT_EQ (openPanelName (w), "PelSettingPanelKR916");
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);

    click (w, Widget::settingsButton);
    EXPECT_EQ (w.getOpenPanel(), nullptr);
}

TEST (WindowToolbar, ModelsWithoutAPanelOnlyCloseTheOthers)
{
    ShellHarness shell;
    auto& w = shell.open();
    connectAs (DEVICE_TYPE_KR212);

    // A panel is opened first so that the click has a visible effect: it closes this one although
    // it brings up none of its own.
    click (w, Widget::presetButton);
    ASSERT_TRUE (w.isPanelOpen());
    click (w, Widget::modelImportButton); // hidden on the KR212, and it has no such page
    EXPECT_FALSE (w.isPanelOpen());
}

TEST (WindowToolbar, SaveOffersTheChoiceOnKr58AndGoesByBankElsewhere)
{
    ShellHarness shell;
    auto& w = shell.open();
    // The fake's bank decides what Save opens on this model: 2 leads to the save-as panel, 1 to
    // the selection panel and 3 to nothing.
    FakeModelDevice tvb (DEVICE_TYPE_TVB550);

    connectAs (DEVICE_TYPE_KR58);
    click (w, Widget::saveButton);
    EXPECT_EQ (openPanelName (w), "PelPresetSaveSelectPanelKR58");
    click (w, Widget::saveButton);
    EXPECT_EQ (w.getOpenPanel(), nullptr);

    connectAs (DEVICE_TYPE_TVB550);
    tvb.bank = 2;
    click (w, Widget::saveButton);
    EXPECT_EQ (openPanelName (w), "PelPresetSaveAsPanel");

    w.closePanels();
    tvb.bank = 1;
    click (w, Widget::saveButton);
    EXPECT_EQ (openPanelName (w), "PelPresetSaveSelectPanel");

    // A second Save click would close an open save panel, so without this step the null check
    // below could pass for the wrong reason.
    w.closePanels();
    tvb.bank = 3;
    click (w, Widget::saveButton);
    EXPECT_EQ (w.getOpenPanel(), nullptr);

    connectAs (DEVICE_TYPE_KR58MK2);
    CommonCode::getInstance()->openPresetSaveAsPanel();
    EXPECT_EQ (openPanelName (w), "PelPresetSaveAsPanelKR58MK2");
}

TEST (WindowToolbar, ImportTakesPresetFilesByExactSize)
{
    ShellHarness shell;
    auto& w = shell.open();
    FakeModelDevice kr58 (DEVICE_TYPE_KR58);
    connectAs (DEVICE_TYPE_KR58);
    ChooserAnswers chooser;

    // One byte decides: 9616 is taken as a single preset and opens the import panel, 9617 is
    // refused. The file of 1267456 bytes goes to the device as a whole.
    SizedFile one ("one.kr58patch", 9616);
    SizedFile odd ("odd.kr58patch", 9617);
    SizedFile all ("all.kr58patch", 1267456);

    // The answer has to be in place before the click, since the click runs the file chooser.
    chooser.next = one.file;
    click (w, Widget::importButton);
    ASSERT_EQ (chooser.requests.size(), 1u);
    EXPECT_FALSE (chooser.requests[0].saving);
    EXPECT_EQ (chooser.requests[0].title, "Import the Preset data.");
    EXPECT_EQ (chooser.requests[0].patterns, "*.kr58patch");
    EXPECT_EQ (chooser.requests[0].initial, juce::File());
    // The folder of the chosen file is remembered here, and the next request starts in it; the
    // first one had no starting folder.
    EXPECT_EQ (CommonCode::getInstance()->getText(), one.file.getParentDirectory().getFullPathName());

    // getOpenPanel() does not return this panel, so it is searched for by type among the
    // magnifier's children.
    PelPresetImportPanelKR58* importPanel = nullptr;
    for (auto* child : w.getMagnifierComponent()->getChildren())
        if (auto* p = dynamic_cast<PelPresetImportPanelKR58*> (child))
            importPanel = p;
    ASSERT_NE (importPanel, nullptr);
    EXPECT_EQ (importPanel->getFile(), one.file);
    EXPECT_EQ (importPanel->getWidth(), 980);
    EXPECT_FALSE (w.isPanelOpen()); // the window keeps no pointer to it

    // Counted while the first import panel is still there, so one child more after the refused
    // file is the banner alone.
    const int children = w.getMagnifierComponent()->getNumChildComponents();
    chooser.next = odd.file;
    click (w, Widget::importButton);
    // No panel; only the banner that says the file is not this device's.
    ASSERT_NE (CommonCode::getInstance()->getBanner(), nullptr);
    EXPECT_EQ (CommonCode::getInstance()->getBanner()->getMessage(), "This Preset Does Not Belong To The Product!");
    EXPECT_EQ (w.getMagnifierComponent()->getNumChildComponents(), children + 1);
    EXPECT_EQ (chooser.requests[1].initial, one.file.getParentDirectory());
    EXPECT_TRUE (kr58.importedFiles.isEmpty());

    chooser.next = all.file;
    click (w, Widget::importButton);
    ASSERT_EQ (kr58.importedFiles.size(), 1);
    EXPECT_EQ (kr58.importedFiles[0], all.file);

    chooser.next = juce::File(); // cancelled
    click (w, Widget::importButton);
    EXPECT_EQ (kr58.importedFiles.size(), 1);
}

TEST (WindowToolbar, AnAllPresetFileThatCannotBeReadIsReported)
{
    ShellHarness shell;
    auto& w = shell.open();
    FakeModelDevice kr916 (DEVICE_TYPE_KR916);
    // Makes the fake refuse the file, so the import reaches the device but fails there.
    kr916.importResult = false;
    connectAs (DEVICE_TYPE_KR916);
    ChooserAnswers chooser;
    SizedFile all ("all.kr916patch", 1113088);

    const auto alerts = openAlertWindows;

    chooser.next = all.file;
    click (w, Widget::importButton);
    ASSERT_EQ (kr916.importedFiles.size(), 1);
    ASSERT_TRUE (waits::until ([&] { return ! alerts().empty(); }));
    auto* alert = alerts().front();
    EXPECT_EQ (alert->getName(), juce::translate ("File Error"));
    // The alert is dismissed within the test, so that its callback runs while the window and the
    // fake still exist.
    alert->exitModalState (0);
    EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan());   // the warning's callback runs from a posted message
}

TEST (WindowToolbar, Tvb550ImportSizesAreRanges)
{
    ShellHarness shell;
    auto& w = shell.open();
    FakeModelDevice tvb (DEVICE_TYPE_TVB550);
    connectAs (DEVICE_TYPE_TVB550);
    ChooserAnswers chooser;

    SizedFile small ("small.pelpreset", 8350);
    SizedFile all ("all.pelpreset", 300644);

    chooser.next = small.file;
    click (w, Widget::importButton);
    // Requests pile up over the test, so the latest one is at the back. The 8350-byte file must
    // not reach the device as a complete set; the 300644-byte one must.
    EXPECT_EQ (chooser.requests.back().patterns, "*.pelpreset");
    EXPECT_TRUE (tvb.importedFiles.isEmpty());

    chooser.next = all.file;
    click (w, Widget::importButton);
    EXPECT_EQ (tvb.importedFiles.size(), 1);
}

TEST (WindowToolbar, TypedTempoIsClampedShownAndSent)
{
    ShellHarness shell;
    auto& w = shell.open();
    FakeModelDevice kr916 (DEVICE_TYPE_KR916);
    connectAs (DEVICE_TYPE_KR916);

    type (w, Widget::tempoLabel, "999");
    EXPECT_EQ (label (w, Widget::tempoLabel).getText(), "240");
    // Text without a number is not refused: it ends at the lower limit, 40, and is sent like any
    // other value. The 999 before it is cut to the upper limit, 240.
    type (w, Widget::tempoLabel, "abc");
    EXPECT_EQ (label (w, Widget::tempoLabel).getText(), "40");
    EXPECT_EQ (kr916.temposSet, (std::vector<int> { 240, 40 }));
}

TEST (WindowToolbar, TypedPresetNameIsFilteredStoredAndAnnounced)
{
    ShellHarness shell;
    auto& w = shell.open();
    FakeModelDevice tvb (DEVICE_TYPE_TVB550);
    connectAs (DEVICE_TYPE_TVB550);

    tvb.presetName = "Factory";
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    EXPECT_EQ (label (w, Widget::presetNameLabel).getText(), "Factory");

    // The filter drops the characters '#', '(' and ')' and keeps letters, digits and spaces.
    type (w, Widget::presetNameLabel, "Lead #2 (solo)");
    EXPECT_EQ (label (w, Widget::presetNameLabel).getText(), "Lead 2 solo");
    // Nothing is left of this input after filtering, so the earlier name comes back. It still
    // counts as an edit: the same name is stored a second time and announced again.
    type (w, Widget::presetNameLabel, "###");
    EXPECT_EQ (label (w, Widget::presetNameLabel).getText(), "Lead 2 solo");
    EXPECT_EQ (tvb.namesSet, (juce::StringArray { "Lead 2 solo", "Lead 2 solo" }));
    EXPECT_EQ (shell.bus.count (NOTIFY_PRESET_NAME_EDITED), 2);
}

TEST (WindowToolbar, TempoAndPresetNotificationsRefreshTheToolbar)
{
    ShellHarness shell;
    auto& w = shell.open();
    FakeModelDevice kr212 (DEVICE_TYPE_KR212);
    connectAs (DEVICE_TYPE_KR212);

    // Changing the fake alone does not touch the window. The notifications carry no payload, so
    // the window has to fetch the values from the device when they arrive.
    kr212.bpm = 133;
    kr212.bank = 2;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_TEMPO_CHANGED, nullptr, 0);
    EXPECT_EQ (label (w, Widget::tempoLabel).getText(), "133");
    // The preset name can be edited with bank 1 but not with bank 2.
    EXPECT_FALSE (label (w, Widget::presetNameLabel).isEditableOnSingleClick());

    kr212.bank = 1;
    kr212.presetName = "Crunch";
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    EXPECT_EQ (label (w, Widget::presetNameLabel).getText(), "Crunch");
    EXPECT_TRUE (label (w, Widget::presetNameLabel).isEditableOnSingleClick());
}

TEST (WindowToolbar, ControlChangesFromTheDeviceMoveVolumeOrRereadTempo)
{
    ShellHarness shell;
    shell.open();
    FakeModelDevice kr58 (DEVICE_TYPE_KR58);
    kr58.volumeController = 7;
    kr58.tempoController = 9;
    connectAs (DEVICE_TYPE_KR58);

    // Controller 9 is the fake's tempo controller, so this message makes the window announce a
    // tempo change.
    int packed = packControllerValue (9, 64);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, &packed, 4);
    EXPECT_EQ (shell.bus.count (NOTIFY_TEMPO_CHANGED), 1);

    packed = packControllerValue (7, 80);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_MIDI_CC_RECEIVED, &packed, 4);
    // The volume message is the second entry, recorded as the pair 7 and 80, and must not raise
    // the tempo count, which stays at 1.
    ASSERT_EQ (kr58.controlChanges.size(), 2u);
    EXPECT_EQ (kr58.controlChanges[1], std::make_pair (7, 80));
    EXPECT_EQ (shell.bus.count (NOTIFY_TEMPO_CHANGED), 1);
}

TEST (WindowToolbar, LanguageSavedOnTheDeviceTakesEffectOnConnection)
{
    ShellHarness shell;
    auto& w = shell.open();
    FakeModelDevice kr58 (DEVICE_TYPE_KR58);

    // With 0xff saved on the device the language after connecting is English; a language constant
    // such as German is taken over.
    kr58.savedLanguage = 0xff;
    connectAs (DEVICE_TYPE_KR58);
    EXPECT_EQ (LanguageManager::getInstance()->getLanguage(), LANGUAGE_ENGLISH);

    kr58.savedLanguage = LANGUAGE_GERMAN;
    connectAs (DEVICE_TYPE_KR58);
    EXPECT_EQ (LanguageManager::getInstance()->getLanguage(), LANGUAGE_GERMAN);

    connectAs (DEVICE_TYPE_KR58, 0);
    EXPECT_EQ (label (w, Widget::connectionText).getText(), juce::translate ("USB Connect"));
    // The language lives in a singleton and would carry over into later tests. The checks above
    // are EXPECTs, so this line runs even if one of them fails.
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
}

TEST (WindowToolbar, DisconnectionClosesEveryPanelAndTheOverlay)
{
    ShellHarness shell;
    auto& w = shell.open();
    connectAs (DEVICE_TYPE_KR58);

    // The settings panel comes before the overlay, because opening the settings would close an
    // overlay already showing.
    click (w, Widget::settingsButton);
    CommonCode::getInstance()->showRestorePanel();
    ASSERT_TRUE (w.isPanelOpen());

    juce::uint8 state = 0;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CONNECTION_STATE, &state, 1);
    EXPECT_FALSE (w.isPanelOpen());
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);
    EXPECT_FALSE (w.getWidget (Widget::settingsButton)->isVisible());
}

TEST (WindowToolbar, HoveringAToolbarButtonShowsItsHintInTheBubble)
{
    ShellHarness shell;
    auto& w = shell.open();
    connectAs (DEVICE_TYPE_KR212);

    auto* pedal = w.getWidget (Widget::pedalButton);
    pedal->mouseEnter (mouseAt (*pedal, { 5, 5 }, false));
    ASSERT_NE (CommonCode::getInstance()->getTips(), nullptr);
    EXPECT_EQ (CommonCode::getInstance()->getTips()->getText(), juce::translate ("EXP"));
    EXPECT_EQ (CommonCode::getInstance()->getTips()->getOwner(), pedal);
}

// Goes through six models at three zooms. The first inner loop checks that a hint's bubble stays
// within the title bar and clear of its button, the second that it does not cover the panel or
// alert a click brings up.
TEST (WindowToolbar, ToolbarHintsStayInTheToolbarBesideTheirButtonAndOffWhatTheButtonOpens)
{
    ShellHarness shell;
    auto& w = shell.open();

    const Widget hinted[] = { Widget::settingsButton, Widget::saveButton, Widget::importButton, Widget::exportButton,
                              Widget::presetButton, Widget::pedalButton, Widget::drumLoopButton };
    const Widget opening[] = { Widget::saveButton, Widget::presetButton, Widget::pedalButton };
    int hintsSeen = 0;

    for (int type : { DEVICE_TYPE_KR58, DEVICE_TYPE_KR58MK2, DEVICE_TYPE_KR212, DEVICE_TYPE_TVB550,
                      DEVICE_TYPE_KR580MK2, DEVICE_TYPE_KR916 })
    {
        connectAs (type);
        for (int zoom : { 1, 3, 8 })
        {
            w.setZoom (zoom);
            for (auto widget : hinted)
            {
                auto* button = w.getWidget (widget);
                if (! button->isVisible())
                    continue;
                SCOPED_TRACE ("model " + juce::String (type) + " zoom " + juce::String (zoom) + " widget "
                              + juce::String ((int) widget));
                // Removes the previous button's hint, so that the one found below must come from
                // this button.
                CommonCode::getInstance()->hideTips();
                button->mouseEnter (mouseAt (*button, { 5, 5 }, false));
                auto* tips = CommonCode::getInstance()->getTips();
                ASSERT_NE (tips, nullptr);
                ++hintsSeen;

                // The bubble's area is in the window's coordinates, so it can be compared directly
                // with the title bar height and the button's bounds.
                const auto bubble = tips->getBubbleArea();
                EXPECT_EQ (tips->getParentComponent(), &w);
                EXPECT_TRUE (w.getLocalBounds().contains (bubble)) << bubble.toString();
                EXPECT_GE (bubble.getY(), 0) << bubble.toString();
                EXPECT_LE (bubble.getBottom(), StandaloneFilterWindow::titleBarHeight) << bubble.toString();
                EXPECT_FALSE (bubble.intersects (button->getBounds())) << bubble.toString();
            }

            // What the button opens stays uncovered while the hint is still up.
            for (auto widget : opening)
            {
                auto* button = w.getWidget (widget);
                if (! button->isVisible())
                    continue;
                SCOPED_TRACE ("opening: model " + juce::String (type) + " zoom " + juce::String (zoom) + " widget "
                              + juce::String ((int) widget));
                // If the button's panel were still open, the click below would close it instead of
                // opening it.
                w.closePanels();
                button->mouseEnter (mouseAt (*button, { 5, 5 }, false));
                click (w, widget);
                auto* tips = CommonCode::getInstance()->getTips();
                // A click may also take the hint away, and then there is nothing that could cover
                // the panel.
                if (tips == nullptr)
                    continue;
                const auto bubbleOnScreen = w.localAreaToGlobal (tips->getBubbleArea());
                if (auto* panel = w.getOpenPanel())
                {
                    // Only the part of the panel visible below the title bar counts, as the bubble
                    // belongs in the title bar. Screen coordinates are used because the panel is
                    // scaled by the magnifier and alerts are windows of their own.
                    const auto shown = panel->getScreenBounds().getIntersection (
                        w.getScreenBounds().withTrimmedTop (StandaloneFilterWindow::titleBarHeight));
                    EXPECT_FALSE (bubbleOnScreen.intersects (shown)) << bubbleOnScreen.toString() << " / " << shown.toString();
                }
                for (auto* alert : openAlertWindows())
                    EXPECT_FALSE (bubbleOnScreen.intersects (alert->getScreenBounds()));
            }
            w.closePanels();
        }
    }
    // Hidden buttons are skipped, so the loops could pass without checking anything. At most 6 * 3
    // * 7 = 126 hints are possible, and more than 50 must have been seen.
    EXPECT_GT (hintsSeen, 50);
}
