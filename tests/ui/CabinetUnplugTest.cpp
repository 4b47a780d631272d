// The cabinet pages' transfers an unplug cuts off: each ends once, says so, leaves the slot
// as the program knew it, and the same action works once the device is plugged in again.

#include <gtest/gtest.h>

#include "app/PelHintPanel.h"
#include "panels/cabinet/CabinetPages.h"
#include "protocol/IRFileRecord.h"
#include "support/Waits.h"
#include "support/ui/MouseEvents.h"
#include "transport/PelMidi.h"
#include "ui/CabinetTestSupport.h"

using namespace cabinettest;

namespace
{
using Matcher = std::function<bool (const juce::MidiMessage&)>;

/** The n-th message `sent` matches from now on (for a device that stops answering it). */
Matcher nthOf (Matcher sent, int n)
{
    // Copies of the returned function share this one count, because std::function may be copied on
    // its way to the caller that runs it. `sent` is tested first, so other messages do not advance
    // the count. With n = 10, matches one to nine give false, the tenth gives true and later ones
    // give false again.
    auto seen = std::make_shared<int> (0);
    return [sent, n, seen] (const juce::MidiMessage& m) { return sent (m) && ++*seen == n; };
}

/** A request of command and sub, for slot when slot >= 0. */
std::function<bool (const juce::MidiMessage&)> requestFor (uint8_t command, uint8_t sub, int slot = -1)
{
    // The size test comes first because bytes 4 to 6 are read after it, and a shorter message
    // would be read past its end. The slot byte is compared just for slot >= 0; the default of -1
    // accepts every slot.
    return [command, sub, slot] (const juce::MidiMessage& m) {
        return m.isSysEx() && m.getRawDataSize() > 7 && m.getRawData()[4] == command && m.getRawData()[5] == sub
               && (slot < 0 || m.getRawData()[6] == slot);
    };
}

// Runs once per model. A test silences one request of the device, starts the action, waits until
// that request has arrived and then unplugs, so the cut falls inside the transfer. It checks the
// alert and the slot, replugs and repeats the action. Silencing has to precede the click, or the
// device could answer before the cut.
class CabinetUnplug : public CabinetEditorTest
{
protected:
    void SetUp() override { start(); }

    // Alerts are closed while the harness still exists; the harness is then destroyed here rather
    // than with the fixture.
    void TearDown() override
    {
        dismissOpenAlerts();
        harness.reset();
    }

    UserDataBase& state() { return harness->state(); }

    // The reference stays valid as long as the editor keeps the page open. A page of another type
    // makes the cast null and throws, which gtest reports as a failure; ASSERT macros cannot be
    // used in a function that returns a value.
    template <typename Page>
    Page& openPage()
    {
        const auto& device = GetParam().model().device();
        const int type = std::is_same_v<Page, CollectionPage> ? device.collectionIRType : device.ownIRType;
        auto* page = dynamic_cast<Page*> (openCabinetPageThroughEditor (*harness, *editor, type));
        if (page == nullptr)
            throw std::runtime_error ("the editor opened no page");
        return *page;
    }

    /** Waits until the device has received `count` requests `sent` matches after the first
        `earlier` requests (resends counted once). */
    bool waitForRequest (const std::function<bool (const juce::MidiMessage&)>& sent, size_t earlier, int count = 1)
    {
        // Each poll scans again from `earlier`, so `sent` must hold no state: a matcher from nthOf
        // would go on counting with every poll. Take `earlier` before the action, or a quick
        // request falls in front of it and is missed.
        return waits::until ([&] {
            const auto all = harness->received();
            int found = 0;
            for (size_t i = earlier; i < all.size(); ++i)
                found += sent (all[i]) ? 1 : 0;
            return found >= count;
        });
    }

    /** The device goes; true once the program has seen it go. */
    bool unplug()
    {
        harness->kr.device->unplug();
        return waits::until ([] { return ! PelMidi::getInstanceWithoutCreating()->engine->isConnected(); });
    }

    /** The device comes back answering everything and is read out again. */
    bool replug()
    {
        // Answering is restored before plugging in, since a request silenced by the test would
        // otherwise stay unanswered during the start-up read-out. The bus is cleared between
        // connecting and that read-out, so the read-out begins without earlier traffic.
        harness->kr.device->answerEverything();
        harness->kr.device->plug();
        if (! harness->kr.engine.waitConnected())
            return false;
        harness->kr.bus.clear();
        return harness->kr.runStartUp() && cabinettest::sentAndAnswered (*harness);
    }

    /** The titles of the alerts now open. */
    static juce::StringArray unplugAlertTitles()
    {
        // Tests compare the whole list with a single title, so a second alert fails them just as a
        // missing one does.
        juce::StringArray titles;
        for (auto* alert : openAlertWindows())
            titles.add (alert->getName());
        return titles;
    }

    /** The user page after a response named name was imported and confirmed. */
    UserIRPage& userPageHolding (ChooserAnswers& chooser, const juce::String& name)
    {
        auto& page = openPage<UserIRPage>();
        // The index is read before the click, so the wait below stays on the slot that the import
        // was started for.
        const auto preset = state().getCurrentPresetIndex();
        chooser.next = writeWav (temp.folder.getChildFile (name + ".wav"), roomResponse (3000), 48000.0, 24, 1);
        click (page.getButton (UserIRPage::importIndex));
        // Waits for the name in the stored record. getPresetIRName already gives the new name
        // while an import is unconfirmed, so waiting for that would return too early.
        EXPECT_TRUE (waits::until ([&] { return state().readPresetIRFile (preset).getEntry().getName() == name; }));
        EXPECT_TRUE (cabinettest::sentAndAnswered (*harness));
        page.setVisible (true);
        return page;
    }
};
} // namespace

INSTANTIATE_TEST_SUITE_P (Models, CabinetUnplug, testing::ValuesIn (allModels), caseName);

TEST_P (CabinetUnplug, UserExportCutOffEndsWithItsButtonBackAndExportsAfterTheReplug)
{
    ChooserAnswers chooser;
    auto& page = userPageHolding (chooser, "Export Me");
    auto& exportButton = page.getButton (UserIRPage::exportIndex);
    ASSERT_TRUE (exportButton.isEnabled());
    const auto preset = state().getCurrentPresetIndex();
    const auto target = temp.folder.getChildFile ("out").getChildFile ("exported.wav");
    chooser.next = target;

    const auto download = requestFor (sysex::CMD_IR_SAMPLES, sysex::SUB_GET);
    // Every download request goes unanswered from here on, so the export cannot finish before the
    // unplug.
    harness->kr.device->stopAnsweringRequest (download);
    const auto earlier = harness->received().size();
    click (exportButton);
    // Checked without waiting: the click itself has to disable the button, which then serves as
    // the sign that the export is still running.
    EXPECT_FALSE (exportButton.isEnabled());
    ASSERT_TRUE (waitForRequest (download, earlier));
    ASSERT_TRUE (unplug());

    ASSERT_TRUE (waits::until ([&] { return exportButton.isEnabled(); })) << "the export never ends";
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (unplugAlertTitles(), juce::StringArray (juce::translate ("Transfer Failed")));
    // A cut-off export leaves no file at the target, so the file awaited after the replug can come
    // from the second export alone.
    EXPECT_FALSE (target.existsAsFile());
    dismissOpenAlerts();

    ASSERT_TRUE (replug());
    ASSERT_EQ (state().getCurrentPresetIndex(), preset);
    ASSERT_TRUE (exportButton.isEnabled());
    click (exportButton);
    ASSERT_TRUE (waits::until ([&] { return target.existsAsFile(); }));
    // The source has 3000 samples of 3 bytes, 9000 bytes of sound data alone, so a file of 6188
    // bytes cannot be a plain copy of the imported one.
    EXPECT_EQ (target.getSize(), 6188);
    EXPECT_TRUE (waits::until ([&] { return exportButton.isEnabled(); }));
}

TEST_P (CabinetUnplug, UserImportWhoseReadBackIsCutOffShowsThePreviousResponseAndImportsAfterTheReplug)
{
    ChooserAnswers chooser;
    auto& page = userPageHolding (chooser, "Before");
    const auto preset = state().getCurrentPresetIndex();

    // Limited to this preset's slot, so entry requests for other slots are still answered.
    const auto readBack = requestFor (sysex::CMD_IR_ENTRY, sysex::SUB_GET, preset);
    harness->kr.device->stopAnsweringRequest (readBack);
    const auto earlier = harness->received().size();
    chooser.next = writeWav (temp.folder.getChildFile ("After.wav"), roomResponse (2000), 48000.0, 24, 1);
    click (page.getButton (UserIRPage::importIndex));
    // The new name shows before the device has confirmed it. Seeing it first proves that the later
    // "Before" is a return to the old response and not a name that never changed.
    ASSERT_TRUE (waits::until ([&] { return state().getPresetIRName (preset) == "After"; }));
    ASSERT_TRUE (waitForRequest (readBack, earlier));
    ASSERT_TRUE (unplug());

    // Unconfirmed: the slot shows what it held, and the user hears it.
    ASSERT_TRUE (waits::until ([&] { return state().getPresetIRName (preset) == "Before"; }))
        << "the import is never answered";
    ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); }));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (unplugAlertTitles(), juce::StringArray (juce::translate ("IR Error")));
    EXPECT_TRUE (page.getTitle().getText().contains ("Before")) << page.getTitle().getText();
    dismissOpenAlerts();

    ASSERT_TRUE (replug());
    chooser.next = writeWav (temp.folder.getChildFile ("Again.wav"), roomResponse (2500), 48000.0, 24, 1);
    click (page.getButton (UserIRPage::importIndex));
    // The old name is "Before", so the record can read "Again" only through this second import.
    ASSERT_TRUE (waits::until ([&] { return state().readPresetIRFile (preset).getEntry().getName() == "Again"; }));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (state().getPresetIRName (preset), "Again");
    // The page takes the name from a notification posted after a hand-over timer: wait for it.
    EXPECT_TRUE (waits::until ([&] { return page.getTitle().getText().contains ("Again"); }))
        << page.getTitle().getText();
    EXPECT_TRUE (openAlertWindows().empty());
}

TEST_P (CabinetUnplug, CollectionConfirmCutOffSaysSoAndConfirmsAfterTheReplug)
{
    auto& page = openPage<CollectionPage>();
    ChooserAnswers chooser;
    const int slot = 2;
    chooser.next = writeWav (temp.folder.getChildFile ("Plate.wav"), roomResponse (3000), 48000.0, 24, 1);
    click (page.getImportButton (slot));
    ASSERT_TRUE (waits::until ([&] { return state().readCollectionIRFile (slot).getEntry().getName() == "Plate"; }));
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    const auto preset = state().getCurrentPresetIndex();
    const auto nameBefore = state().getPresetIRName (preset);
    // If the preset already held "Plate", the unchanged name after the cut would prove nothing and
    // the wait after the replug would end at once.
    ASSERT_NE (nameBefore, "Plate");

    const auto apply = requestFor (sysex::CMD_APPLY_COLLECTION, sysex::SUB_SET);
    harness->kr.device->stopAnsweringRequest (apply);
    const auto earlier = harness->received().size();
    click (page.getConfirmButton (slot));
    ASSERT_TRUE (waitForRequest (apply, earlier));
    ASSERT_TRUE (unplug());

    ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); })) << "the confirm is never answered";
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (unplugAlertTitles(), juce::StringArray (juce::translate ("IR Error")));
    EXPECT_EQ (state().getPresetIRName (preset), nameBefore);
    dismissOpenAlerts();

    ASSERT_TRUE (replug());
    ASSERT_EQ (state().getCurrentPresetIndex(), preset);
    click (page.getConfirmButton (slot));
    ASSERT_TRUE (waits::until ([&] { return state().getPresetIRName (preset) == "Plate"; }));
    // A record carries its slot number, so the collection's record is given the preset's number
    // before the two are compared whole. Without that, equal responses would differ by their slot.
    auto expected = state().readCollectionIRFile (slot);
    expected.setSlot (preset);
    EXPECT_TRUE (state().readPresetIRFile (preset) == expected);
    EXPECT_TRUE (openAlertWindows().empty());
}

TEST_P (CabinetUnplug, ImportCutOffMidUploadSaysSoOnceAndShowsThePreviousResponseAtOnce)
{
    // The device goes while it takes the samples: before the entry, the curve and the read-back.
    struct Case
    {
        const char* what;
        bool collection;
    };
    // Both cases run on the same harness, so the second starts from the device as the first one's
    // replug left it. A failed ASSERT ends the test and skips the case that remains.
    for (const auto& c : { Case { "the preset's own response", false }, Case { "a collection slot", true } })
    {
        SCOPED_TRACE (c.what);
        ChooserAnswers chooser;
        const int slot = c.collection ? 2 : (int) state().getCurrentPresetIndex();
        // This name changes as soon as an import starts, whereas recordName below reads the stored
        // record. The test waits on this one to see an import under way and on the other to see it
        // completed.
        const auto nameOfSlot = [&] {
            return c.collection ? state().getCollectionIRName ((uint8_t) slot) : state().getPresetIRName ((uint8_t) slot);
        };
        const auto recordName = [&] {
            return (c.collection ? state().readCollectionIRFile ((uint8_t) slot) : state().readPresetIRFile ((uint8_t) slot))
                .getEntry().getName();
        };
        juce::Component* page = nullptr;
        juce::Button* importButton = nullptr;
        if (c.collection)
        {
            auto& collection = openPage<CollectionPage>();
            page = &collection;
            importButton = &collection.getImportButton (slot);
        }
        else
        {
            auto& user = openPage<UserIRPage>();
            page = &user;
            importButton = &user.getButton (UserIRPage::importIndex);
        }
        const auto importNamed = [&] (const juce::String& name, int length) {
            chooser.next = writeWav (temp.folder.getChildFile (name + ".wav"), roomResponse (length), 48000.0, 24, 1);
            click (*importButton);
        };
        // The casts are valid because `page` was set under the same condition. The text is
        // searched, not compared whole, so it may hold more than the name.
        const auto shows = [&] (const juce::String& name) {
            if (c.collection)
                return static_cast<CollectionPage*> (page)->getNameLabel (slot).getText().contains (name);
            return static_cast<UserIRPage*> (page)->getTitle().getText().contains (name);
        };

        importNamed ("Before", 3000);
        ASSERT_TRUE (waits::until ([&] { return recordName() == "Before"; }));
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));

        const auto samples = requestFor (c.collection ? sysex::CMD_COLLECTION_SAMPLES : sysex::CMD_IR_SAMPLES, sysex::SUB_SET);
        // The device answers nine sample messages and leaves the tenth unanswered, so the upload
        // stops partway. The wait below is given the plain `samples` matcher with a count of 10,
        // which keeps the nthOf counter for the device alone.
        harness->kr.device->stopAnsweringRequest (nthOf (samples, 10));
        const auto earlier = harness->received().size();
        importNamed ("After", 2000);
        ASSERT_TRUE (waits::until ([&] { return nameOfSlot() == "After"; }));
        ASSERT_TRUE (waitForRequest (samples, earlier, 10));
        ASSERT_TRUE (unplug());

        // One message, and the slot shows what it held as soon as it is said.
        ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); })) << "the import is never answered";
        // Read at once, without a wait: the old name must be back by the time the alert is open.
        // The same checks follow again once the traffic has settled, to catch a late update that
        // would bring "After" back.
        EXPECT_EQ (nameOfSlot(), "Before");
        EXPECT_TRUE (shows ("Before"));
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        EXPECT_EQ (openAlertTexts(), juce::StringArray ("IR Error. The device did not confirm the impulse response."));
        EXPECT_EQ (nameOfSlot(), "Before");
        EXPECT_TRUE (shows ("Before"));
        dismissOpenAlerts();

        // Plugged in again, the same import goes through.
        ASSERT_TRUE (replug());
        importNamed ("Again", 2500);
        ASSERT_TRUE (waits::until ([&] { return recordName() == "Again"; }));
        ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
        EXPECT_EQ (nameOfSlot(), "Again");
        EXPECT_TRUE (waits::until ([&] { return shows ("Again"); }));
        EXPECT_TRUE (openAlertWindows().empty()) << openAlertTexts().joinIntoString ("|");
    }
}

TEST_P (CabinetUnplug, PasteToSeveralPresetsCutOffSaysSoOnceAndPastesAfterTheReplug)
{
    ChooserAnswers chooser;
    auto& page = userPageHolding (chooser, "Paste Me");
    const auto preset = state().getCurrentPresetIndex();
    std::vector<int> targets;
    // Takes the four lowest numbers from 1 up that are not the current preset: with preset 2 these
    // are 1, 3, 4 and 5. The first three are for the cut-off paste, the fourth for the one after
    // the replug.
    for (int n = 1; (int) targets.size() < 4; ++n)
        if (n != preset)
            targets.push_back (n);
    std::vector<juce::String> namesBefore;
    for (int t : targets)
    {
        namesBefore.push_back (state().getPresetIRName ((uint8_t) t));
        // A target that already held "Paste Me" would make the later checks for unchanged and for
        // pasted names meaningless.
        ASSERT_NE (namesBefore.back(), "Paste Me");
    }

    // Three rows chosen while the device does not answer the first paste; then it goes.
    const auto paste = requestFor (sysex::CMD_PASTE_IR, sysex::SUB_SET);
    harness->kr.device->stopAnsweringRequest (paste);
    click (page.getButton (UserIRPage::pasteIndex));
    auto* panel = dynamic_cast<PasteToPanel*> (page.getPastePanel());
    ASSERT_NE (panel, nullptr);
    const auto earlier = harness->received().size();
    for (int t : { targets[0], targets[1], targets[2] })
    {
        const auto p = panel->getRow (t).getBounds().getCentre();
        clickAt (*panel, p, p);
    }
    // One request is enough here, so the test does not depend on whether the pastes for the second
    // and third rows have been sent before the unplug.
    ASSERT_TRUE (waitForRequest (paste, earlier));
    ASSERT_TRUE (unplug());

    // One message for the paste; no preset took the response, and no success is shown.
    ASSERT_TRUE (waits::until ([] { return ! openAlertWindows().empty(); })) << "the paste is never answered";
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (openAlertTexts(),
               juce::StringArray ("Transfer Failed. Impulse response paste: the device stopped answering, so it did not finish."));
    for (size_t i = 0; i < targets.size(); ++i)
        EXPECT_EQ (state().getPresetIRName ((uint8_t) targets[i]), namesBefore[i]) << targets[i];
    const auto pasted = juce::translate (PelHintPanel::keyFor (HINT_PASTE_IR));
    auto* banner = CommonCode::getInstance()->getBanner();
    // No banner at all is accepted, and so is one with another message; just the success text is
    // ruled out.
    EXPECT_TRUE (banner == nullptr || banner->getMessage() != pasted);
    ASSERT_EQ (page.getPastePanel(), panel) << "the panel stays for another choice";
    dismissOpenAlerts();

    // Plugged in again, the panel waits for none of the pastes cut off: it pastes the next
    // choice and closes on its answer.
    ASSERT_TRUE (replug());
    ASSERT_EQ (state().getCurrentPresetIndex(), preset);
    ASSERT_EQ (page.getPastePanel(), panel);
    // This row was not clicked before the cut, so its new name can come only from this click, and
    // the three earlier targets must still hold their old names afterwards.
    const auto p = panel->getRow (targets[3]).getBounds().getCentre();
    clickAt (*panel, p, p);
    ASSERT_TRUE (waits::until ([&] { return page.getPastePanel() == nullptr; })) << "the paste never ends";
    ASSERT_TRUE (cabinettest::sentAndAnswered (*harness));
    EXPECT_EQ (state().getPresetIRName ((uint8_t) targets[3]), "Paste Me");
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (state().getPresetIRName ((uint8_t) targets[i]), namesBefore[i]) << targets[i];
    ASSERT_NE (CommonCode::getInstance()->getBanner(), nullptr);
    EXPECT_EQ (CommonCode::getInstance()->getBanner()->getMessage(), pasted);
    EXPECT_TRUE (openAlertWindows().empty()) << openAlertTexts().joinIntoString ("|");
}
