// TVB-550 transfers the simulated device stops answering: the operation ends at the give-up,
// nothing more of it is sent, nothing partial is stored or written, its completion hears the
// failure, no success is posted and the user gets one message naming it.

#include <gtest/gtest.h>

#include "protocol/tvb550/Tvb550Sysex.h"
#include "support/sim/Tvb550Harness.h"
#include "transport/NotificationId.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// Starts transfers against a simulated device that falls silent at a chosen request or packet,
// then checks what the program, the device, the bus and the user interface hold afterwards. The
// fixture connects the device and settles its start-up before each test; a test arms the silence
// first, then starts one operation. FailureUi collects the failure messages, and expectFailedOnce
// waits for one before it lets the queue drain and looks at the last request sent. Tests that
// expect something to be absent also wait for delayed steps, as a check made too early would pass
// for nothing.
constexpr int giveUpMs = sim::loadedCoresGiveUpMs;
// Preset slots, counted from 0, whose download the tests can expect; slot 0 is not among them,
// which the single-preset export relies on.
constexpr int slotsWithResponses[] = { 1, 5, 9 };

class FailureUi : public sim::Tvb550RecordingUi
{
public:
    void showTransferFailed (const juce::String& operation) override { failures.add (operation); }
    juce::StringArray failures;
};

// Gives -1 for a message too short to hold a command byte; no byte has that value, so a short
// message is not taken for a command.
int commandOf (const juce::MidiMessage& m)
{
    return m.getRawDataSize() > tvb550::commandAt ? m.getRawData()[tvb550::commandAt] : -1;
}

/** The write of a preset to slot. */
bool isPresetWrite (const juce::MidiMessage& m, int slot)
{
    // The length is compared first, so the slot byte is read only from a message of full preset
    // length.
    return m.getRawDataSize() == tvb550::presetMessageLength && commandOf (m) == tvb550::CMD_WRITE_PRESET
           && m.getRawData()[tvb550::presetSlotAt] == slot;
}

// The folder's name is the same in each run, so what an earlier run left is deleted first;
// otherwise an old file could fail the checks that nothing was written.
juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-tvb-failure-" + name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

class Tvb550TransferFailure : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running against a device that never connected.
    void SetUp() override { ASSERT_TRUE (h.startAndSettle()); }

    /** Waits for the failure message and the drained queue; then one message naming the
        operation, no generic warning, and `silenced` the last request sent. */
    void expectFailedOnce (const juce::String& operation, const std::function<bool (const juce::MidiMessage&)>& silenced)
    {
        // ASSERT leaves only this helper, not the calling test, whose own checks still run after a
        // time-out here.
        ASSERT_TRUE (waits::until ([&] { return ! ui.failures.isEmpty(); })) << operation;
        // Draining comes before the look at the received messages: a request wrongly queued after
        // the give-up has then been sent and shows up as the last one.
        ASSERT_TRUE (h.engine.sentAndAnswered());

        // Comparing the whole list checks the name and the count together; a second message would
        // fail it too.
        EXPECT_EQ (ui.failures, juce::StringArray (operation));
        EXPECT_EQ (h.bus.count (juce::String (NotificationText::waitDataTimeout)), 0) << operation;
        EXPECT_TRUE (ui.calls.contains ("closeOverlay")) << operation;
        // Resends of the silenced request are in this list as well, and they satisfy the check
        // because they match the same predicate.
        const auto sent = h.device->received();
        ASSERT_FALSE (sent.empty());
        EXPECT_TRUE (silenced (sent.back().message)) << operation << ": sent after the give-up";
    }

    // Reads the program's own state, not the device's, and returns it by value, so a copy taken
    // before an operation can be compared with the state after it. The result is dereferenced
    // unchecked: n must be a preset the state holds.
    std::array<uint8_t, 103> programPreset (int n) { return *h.state().getPresetDataCopy (n); }

    // Declared before the harness, so it is built first and destroyed last.
    FailureUi ui;
    sim::Tvb550Harness h { 7, true, sim::shortGiveUpTiming (giveUpMs) };
};
} // namespace

TEST_F (Tvb550TransferFailure, UploadWithALostPacketStopsTellsItsCompletionAndStoresNothing)
{
    // A ramp from 0 to 0.299 that starts again every 300 samples, so the upload carries more than
    // silence.
    std::vector<float> samples (2048);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.001f * static_cast<float> (i % 300);

    std::atomic<int> failed { 0 };
    h.device->stopAnsweringNthRequest (10);
    h.protocol().loadImportedIR ([&] (int status, void*, unsigned int) {
        if (status == PelMidiTransmission::statusFailed)
            ++failed;
    }, 3, samples.data());

    expectFailedOnce ("Impulse response upload", [] (const juce::MidiMessage& m) { return m.getRawDataSize() == 128; });
    // Nine answered requests and the silent tenth; an upload that went on past the give-up would
    // raise the count.
    EXPECT_EQ (sim::requestsWithoutResends (*h.device).size(), 10u);
    EXPECT_EQ (failed.load(), 1);
    EXPECT_EQ (h.bus.count (NOTIFY_IR_UPLOADED), 0);
    const auto lock = h.device->lockState();
    EXPECT_EQ (h.profile().uploadsStored, 0);
}

TEST_F (Tvb550TransferFailure, UploadAnUnplugCutsOffTellsItsCompletionOnceAndUploadsAfterTheReplug)
{
    std::vector<float> samples (2048);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.001f * static_cast<float> (i % 300);

    std::atomic<int> failed { 0 }, other { 0 };
    // Both uploads of this test report here and the counters are not reset, so the totals at the
    // end cover the two together. A success is not told through the completion, only by the
    // notification, which is why other stays 0.
    const auto count = [&] (int status, void*, unsigned int) {
        ++(status == PelMidiTransmission::statusFailed ? failed : other);
    };
    h.device->stopAnsweringNthRequest (10);
    h.protocol().loadImportedIR (count, 3, samples.data());
    // Waiting for the tenth request puts the unplug in the middle of the upload, while a request
    // is still without its answer.
    ASSERT_TRUE (waits::until ([&] { return h.device->receivedCount() >= 10; }));
    h.device->unplug();
    ASSERT_TRUE (waits::until ([&] { return ! h.engine.engine().isConnected(); }));

    ASSERT_TRUE (waits::until ([&] { return failed.load() > 0; })) << "the completion never hears of the unplug";
    ASSERT_TRUE (waits::until ([&] { return ! ui.failures.isEmpty(); }));
    // Lets work already handed over run before the exact counts, so a second report of the same
    // failure would be seen.
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (failed.load(), 1);
    EXPECT_EQ (other.load(), 0);
    EXPECT_EQ (ui.failures, juce::StringArray ("Impulse response upload"));
    EXPECT_EQ (h.bus.count (juce::String (NotificationText::waitDataTimeout)), 0) << "an unplug is no time-out";
    EXPECT_EQ (h.bus.count (NOTIFY_IR_UPLOADED), 0);
    {
        // The block releases the device's lock before the steps below use the device again.
        const auto lock = h.device->lockState();
        EXPECT_EQ (h.profile().uploadsStored, 0);
    }

    // Plugged in again, the same upload is stored and its completion hears nothing more.
    h.device->answerEverything();
    h.device->plug();
    ASSERT_TRUE (h.engine.waitConnected());
    ASSERT_TRUE (h.runStartUp());
    h.protocol().loadImportedIR (count, 3, samples.data());
    ASSERT_TRUE (waits::until ([&] { return h.bus.count (NOTIFY_IR_UPLOADED) == 1; }));
    ASSERT_TRUE (h.engine.sentAndAnswered());
    EXPECT_EQ (failed.load(), 1);
    EXPECT_EQ (other.load(), 0);
    EXPECT_EQ (ui.failures.size(), 1);
    const auto lock = h.device->lockState();
    EXPECT_EQ (h.profile().uploadsStored, 1);
}

TEST_F (Tvb550TransferFailure, DownloadThatStopsWritesNoFileAndDisarmsItsStep)
{
    const auto folder = freshFolder ("download");
    ui.answer = folder.getChildFile ("response.wav");
    {
        const auto lock = h.device->lockState();
        // The request itself is accepted here and the reply breaks off after 20 packets, so the
        // program is left holding part of a response.
        h.profile().downloadPacketsBeforeSilence = 20;
    }

    h.protocol().getIR ({}, slotsWithResponses[0]);
    expectFailedOnce ("Impulse response download", [] (const juce::MidiMessage& m) { return commandOf (m) == tvb550::CMD_IR_DOWNLOAD; });
    // The user is not asked for a file name until the response is complete.
    EXPECT_FALSE (ui.calls.contains ("choose Save As IR File"));
    EXPECT_FALSE (ui.answer.existsAsFile());
    // A step left armed could act on the next download's data.
    EXPECT_FALSE (h.protocol().hasPendingStep());

    // A whole download afterwards is exported as before.
    {
        const auto lock = h.device->lockState();
        // A negative count turns the silence off again.
        h.profile().downloadPacketsBeforeSilence = -1;
    }
    h.protocol().getIR ({}, slotsWithResponses[0]);
    ASSERT_TRUE (waits::until ([&] { return ui.answer.existsAsFile(); }));
    // Still the first download's message: the second one added none.
    EXPECT_EQ (ui.failures.size(), 1);
}

TEST_F (Tvb550TransferFailure, AllPresetExportWhoseDownloadStopsWritesNoFile)
{
    const auto folder = freshFolder ("export");
    {
        const auto lock = h.device->lockState();
        h.profile().downloadPacketsBeforeSilence = 30;
    }

    h.protocol().exportAllPreset (folder.getFullPathName());
    expectFailedOnce ("Preset export", [] (const juce::MidiMessage& m) { return commandOf (m) == tvb550::CMD_IR_DOWNLOAD; });
    // The next export step would run only after this delay; without the wait, the checks below
    // could pass before a wrongly continued export wrote its file.
    ASSERT_TRUE (waits::handOversRan (PelMidiTransmission::exportStepDelayMs));
    EXPECT_FALSE (folder.getChildFile ("KR580AllPreset.pelpreset").existsAsFile());
    // No slot is in work any more; a slot left here would show that the export had not ended.
    EXPECT_EQ (h.protocol().getCurrentSlot(), -1);
    EXPECT_FALSE (h.protocol().hasPendingStep());
    EXPECT_EQ (h.device->receivedCount(), 1);   // the first slot with a response: no other download
}

TEST_F (Tvb550TransferFailure, SinglePresetExportWhoseDownloadStopsKeepsTheFilesWrittenBefore)
{
    const auto folder = freshFolder ("single");
    {
        const auto lock = h.device->lockState();
        h.profile().downloadPacketsBeforeSilence = 30;
    }

    // Written from the end of the list: slot 0 (no response) first, then slot 5's download stops.
    h.protocol().exportPreset (folder.getFullPathName(), { 5, 0 });
    expectFailedOnce ("Preset export", [] (const juce::MidiMessage& m) { return commandOf (m) == tvb550::CMD_IR_DOWNLOAD; });
    ASSERT_TRUE (waits::handOversRan (PelMidiTransmission::exportStepDelayMs));
    const auto written = folder.findChildFiles (juce::File::findFiles, false);
    EXPECT_EQ (written.size(), 1);   // slot 0's
    EXPECT_EQ (h.protocol().getCurrentSlot(), -1);
    EXPECT_FALSE (h.protocol().hasPendingStep());
}

TEST_F (Tvb550TransferFailure, AllPresetImportWhoseAcknowledgementIsLostEndsAndPutsTheSlotBack)
{
    // An all-preset file of the device's presets; the program's slot 3 differs from its record.
    std::array<pelpreset::Record, 36> records;
    // Records without a response, taken before slot 3 is changed below, so the file keeps the old
    // slot 3.
    for (int i = 0; i < 36; ++i)
        records[(size_t) i] = pelpreset::makeRecord (i, programPreset (i).data(), nullptr);
    const auto file = freshFolder ("import").getChildFile ("KR580AllPreset.pelpreset");
    ASSERT_TRUE (pelpreset::writeAllPresetFile (file, pelpreset::makeAllPresetData (records)));

    auto other = programPreset (20);
    // Changes only the program's copy. Since the file's record differs, the check after the
    // failure can tell a slot put back from one left with the imported preset.
    h.state().setPresetData (3, other.data());

    h.device->stopAnsweringRequest ([] (const juce::MidiMessage& m) { return isPresetWrite (m, 3); });
    h.protocol().importAllPreset (file);

    expectFailedOnce ("Preset import", [] (const juce::MidiMessage& m) { return isPresetWrite (m, 3); });
    ASSERT_TRUE (waits::handOversRan (PelMidiTransmission::loadAckStepDelayMs));
    EXPECT_EQ (programPreset (3), other);
    EXPECT_EQ (h.protocol().getCurrentSlot(), -1);
    EXPECT_FALSE (h.protocol().hasPendingStep());
    // Slots 0, 1 and 2 were acknowledged and each moved the progress on; slot 3 never did.
    EXPECT_EQ (ui.progressSteps, 3);
}

TEST_F (Tvb550TransferFailure, UnacknowledgedSaveAndSwapPostNoSuccessAndTellTheirCompletions)
{
    std::atomic<int> failed { 0 };
    const auto countFailure = [&] (int status, void*, unsigned int) {
        if (status == PelMidiTransmission::statusFailed)
            ++failed;
    };

    const auto preset = programPreset (0);
    h.device->stopAnsweringRequest ([] (const juce::MidiMessage& m) { return isPresetWrite (m, 40); });
    h.protocol().sendSavePreset (preset.data(), 40, true, countFailure);
    expectFailedOnce ("Preset save", [] (const juce::MidiMessage& m) { return isPresetWrite (m, 40); });
    EXPECT_EQ (h.bus.count (NOTIFY_CURRENT_PRESET_CHANGED), 0);
    EXPECT_EQ (failed.load(), 1);

    // Without this the next wait would end at once on the save's message, and the list would hold
    // two entries.
    ui.failures.clear();
    const auto a = programPreset (1), b = programPreset (2);
    h.device->stopAnsweringRequest ([] (const juce::MidiMessage& m) { return commandOf (m) == tvb550::CMD_SWAP_PRESETS; });
    h.protocol().switchPreset (1, 2, countFailure);
    expectFailedOnce ("Preset swap", [] (const juce::MidiMessage& m) { return commandOf (m) == tvb550::CMD_SWAP_PRESETS; });
    // One failure from the save and one from the swap, as both share the counter.
    EXPECT_EQ (failed.load(), 2);
    EXPECT_EQ (programPreset (1), a);
    EXPECT_EQ (programPreset (2), b);
}

TEST_F (Tvb550TransferFailure, ReadOutThatStopsBeingAnsweredEndsAtTheFirstGiveUpAndReplugReadsItAll)
{
    std::atomic<int> failed { 0 };
    // Drops what the fixture's own start-up posted, so the counts below belong to this read-out
    // alone.
    h.bus.clear();
    // Twenty requests are answered and the next one is not, which gives the 21 distinct requests
    // expected below.
    h.device->stopAnsweringAfter (20);
    h.protocol().startUpReadOut (h.profile().getInputPortName(), [&] (int status, void*, unsigned int) {
        if (status == PelMidiTransmission::statusFailed)
            ++failed;
    });

    ASSERT_TRUE (h.bus.waitPosted (NotificationText::waitDataTimeout));
    ASSERT_TRUE (h.engine.waitQueueEmpty());
    // A request queued after the give-up would keep the queue busy until given up in turn,
    // and the warning is posted to the message thread.
    ASSERT_TRUE (h.engine.sentAndAnswered());
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_EQ (h.bus.count (juce::String (NotificationText::waitDataTimeout)), 1);
    EXPECT_EQ (failed.load(), 1);
    // A read-out that stops is told by the generic time-out warning, not by a message naming an
    // operation as the transfers are.
    EXPECT_TRUE (ui.failures.isEmpty());
    EXPECT_EQ (sim::requestsWithoutResends (*h.device).size(), 21u);

    h.device->answerEverything();
    h.device->unplug();
    ASSERT_TRUE (waits::until ([&] { return ! h.engine.engine().isConnected(); }));
    h.device->plug();
    ASSERT_TRUE (h.engine.waitConnected());
    ASSERT_TRUE (h.runStartUp());
    ASSERT_TRUE (h.engine.waitQueueEmpty());
    const auto lock = h.device->lockState();
    // Compares each preset with the device's own, so values missing since the broken read-out
    // would show with their number.
    for (int n = 0; n < 72; ++n)
        ASSERT_EQ (programPreset (n), h.profile().presets[(size_t) n]) << n;
}
