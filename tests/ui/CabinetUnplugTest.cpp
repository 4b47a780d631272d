// The cabinet pages' transfers an unplug cuts off: each ends once, says so, leaves the slot
// as the program knew it, and the same action works once the device is plugged in again.

#include <gtest/gtest.h>

#include "panels/cabinet/CabinetPages.h"
#include "protocol/IRFileRecord.h"
#include "support/sim/MessagePump.h"
#include "support/ui/MouseEvents.h"
#include "transport/PelMidi.h"
#include "ui/CabinetTestSupport.h"

using namespace cabinettest;

namespace
{
constexpr int unplugWaitMs = 5000;

/** A request of command and sub, for slot when slot >= 0. */
std::function<bool (const juce::MidiMessage&)> requestFor (uint8_t command, uint8_t sub, int slot = -1)
{
    return [command, sub, slot] (const juce::MidiMessage& m) {
        return m.isSysEx() && m.getRawDataSize() > 7 && m.getRawData()[4] == command && m.getRawData()[5] == sub
               && (slot < 0 || m.getRawData()[6] == slot);
    };
}

class CabinetUnplug : public CabinetEditorTest
{
protected:
    void SetUp() override { start(); }

    void TearDown() override
    {
        dismissOpenAlerts();
        harness.reset();
    }

    UserDataBase& state() { return harness->state(); }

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

    /** Waits until the device has received a request `sent` matches after the first
        `earlier` requests (resends counted once). */
    bool waitForRequest (const std::function<bool (const juce::MidiMessage&)>& sent, size_t earlier)
    {
        return sim::pumpUntil ([&] {
            const auto all = harness->received();
            for (size_t i = earlier; i < all.size(); ++i)
                if (sent (all[i]))
                    return true;
            return false;
        }, unplugWaitMs);
    }

    /** The device goes; true once the program has seen it go. */
    bool unplug()
    {
        harness->kr.device->unplug();
        return sim::pumpUntil ([] { return ! PelMidi::getInstanceWithoutCreating()->engine->isConnected(); }, unplugWaitMs);
    }

    /** The device comes back answering everything and is read out again. */
    bool replug()
    {
        harness->kr.device->answerEverything();
        harness->kr.device->plug();
        if (! harness->kr.engine.waitConnected())
            return false;
        harness->kr.bus.clear();
        return harness->kr.runStartUp() && harness->flush (editortest::EditorHarness::readOutWaitMs);
    }

    /** The titles of the alerts now open. */
    static juce::StringArray unplugAlertTitles()
    {
        juce::StringArray titles;
        for (auto* alert : openAlertWindows())
            titles.add (alert->getName());
        return titles;
    }

    /** The user page after a response named name was imported and confirmed. */
    UserIRPage& userPageHolding (ChooserAnswers& chooser, const juce::String& name)
    {
        auto& page = openPage<UserIRPage>();
        const auto preset = state().getCurrentPresetIndex();
        chooser.next = writeWav (temp.folder.getChildFile (name + ".wav"), roomResponse (3000), 48000.0, 24, 1);
        click (page.getButton (UserIRPage::importIndex));
        EXPECT_TRUE (sim::pumpUntil ([&] { return state().readPresetIRFile (preset).getEntry().getName() == name; }, unplugWaitMs));
        EXPECT_TRUE (harness->flush());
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
    harness->kr.device->stopAnsweringRequest (download);
    const auto earlier = harness->received().size();
    click (exportButton);
    EXPECT_FALSE (exportButton.isEnabled());
    ASSERT_TRUE (waitForRequest (download, earlier));
    ASSERT_TRUE (unplug());

    ASSERT_TRUE (sim::pumpUntil ([&] { return exportButton.isEnabled(); }, unplugWaitMs)) << "the export never ends";
    sim::pumpFor (50);
    EXPECT_EQ (unplugAlertTitles(), juce::StringArray (juce::translate ("Transfer Failed")));
    EXPECT_FALSE (target.existsAsFile());
    dismissOpenAlerts();

    ASSERT_TRUE (replug());
    ASSERT_EQ (state().getCurrentPresetIndex(), preset);
    ASSERT_TRUE (exportButton.isEnabled());
    click (exportButton);
    ASSERT_TRUE (sim::pumpUntil ([&] { return target.existsAsFile(); }, unplugWaitMs));
    EXPECT_EQ (target.getSize(), 6188);
    EXPECT_TRUE (sim::pumpUntil ([&] { return exportButton.isEnabled(); }, unplugWaitMs));
}

TEST_P (CabinetUnplug, UserImportWhoseReadBackIsCutOffShowsThePreviousResponseAndImportsAfterTheReplug)
{
    ChooserAnswers chooser;
    auto& page = userPageHolding (chooser, "Before");
    const auto preset = state().getCurrentPresetIndex();

    const auto readBack = requestFor (sysex::CMD_IR_ENTRY, sysex::SUB_GET, preset);
    harness->kr.device->stopAnsweringRequest (readBack);
    const auto earlier = harness->received().size();
    chooser.next = writeWav (temp.folder.getChildFile ("After.wav"), roomResponse (2000), 48000.0, 24, 1);
    click (page.getButton (UserIRPage::importIndex));
    ASSERT_TRUE (sim::pumpUntil ([&] { return state().getPresetIRName (preset) == "After"; }, unplugWaitMs));
    ASSERT_TRUE (waitForRequest (readBack, earlier));
    ASSERT_TRUE (unplug());

    // Unconfirmed: the slot shows what it held, and the user hears it.
    ASSERT_TRUE (sim::pumpUntil ([&] { return state().getPresetIRName (preset) == "Before"; }, unplugWaitMs))
        << "the import is never answered";
    ASSERT_TRUE (sim::pumpUntil ([] { return ! openAlertWindows().empty(); }, unplugWaitMs));
    sim::pumpFor (50);
    EXPECT_EQ (unplugAlertTitles(), juce::StringArray (juce::translate ("IR Error")));
    EXPECT_TRUE (page.getTitle().getText().contains ("Before")) << page.getTitle().getText();
    dismissOpenAlerts();

    ASSERT_TRUE (replug());
    chooser.next = writeWav (temp.folder.getChildFile ("Again.wav"), roomResponse (2500), 48000.0, 24, 1);
    click (page.getButton (UserIRPage::importIndex));
    ASSERT_TRUE (sim::pumpUntil ([&] { return state().readPresetIRFile (preset).getEntry().getName() == "Again"; }, unplugWaitMs));
    harness->flush();
    EXPECT_EQ (state().getPresetIRName (preset), "Again");
    EXPECT_TRUE (page.getTitle().getText().contains ("Again")) << page.getTitle().getText();
    EXPECT_TRUE (openAlertWindows().empty());
}

TEST_P (CabinetUnplug, CollectionConfirmCutOffSaysSoAndConfirmsAfterTheReplug)
{
    auto& page = openPage<CollectionPage>();
    ChooserAnswers chooser;
    const int slot = 2;
    chooser.next = writeWav (temp.folder.getChildFile ("Plate.wav"), roomResponse (3000), 48000.0, 24, 1);
    click (page.getImportButton (slot));
    ASSERT_TRUE (sim::pumpUntil ([&] { return state().readCollectionIRFile (slot).getEntry().getName() == "Plate"; }, unplugWaitMs));
    harness->flush();
    const auto preset = state().getCurrentPresetIndex();
    const auto nameBefore = state().getPresetIRName (preset);
    ASSERT_NE (nameBefore, "Plate");

    const auto apply = requestFor (sysex::CMD_APPLY_COLLECTION, sysex::SUB_SET);
    harness->kr.device->stopAnsweringRequest (apply);
    const auto earlier = harness->received().size();
    click (page.getConfirmButton (slot));
    ASSERT_TRUE (waitForRequest (apply, earlier));
    ASSERT_TRUE (unplug());

    ASSERT_TRUE (sim::pumpUntil ([] { return ! openAlertWindows().empty(); }, unplugWaitMs)) << "the confirm is never answered";
    sim::pumpFor (50);
    EXPECT_EQ (unplugAlertTitles(), juce::StringArray (juce::translate ("IR Error")));
    EXPECT_EQ (state().getPresetIRName (preset), nameBefore);
    dismissOpenAlerts();

    ASSERT_TRUE (replug());
    ASSERT_EQ (state().getCurrentPresetIndex(), preset);
    click (page.getConfirmButton (slot));
    ASSERT_TRUE (sim::pumpUntil ([&] { return state().getPresetIRName (preset) == "Plate"; }, unplugWaitMs));
    auto expected = state().readCollectionIRFile (slot);
    expected.setSlot (preset);
    EXPECT_TRUE (state().readPresetIRFile (preset) == expected);
    EXPECT_TRUE (openAlertWindows().empty());
}
