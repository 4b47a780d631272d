// KR-family transfers the simulated device stops answering: the operation ends at the
// give-up, nothing more of it is sent, nothing partial is stored or written, its completion
// hears the failure, no success is posted and the user gets one message naming it.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "KrFilesTestSupport.h"
#include "transport/NotificationId.h"
#include "transport/PelMessageManager.h"

using namespace sysex;

namespace
{
// Makes the simulated device go silent on one chosen request and checks what the application does
// once that request is given up. A test builds a matcher with requestOf() or counts requests,
// tells the device to stop answering there, starts the operation, and in most cases hands over to
// expectFailedOnce() for the checks shared by failed transfers. State, files and notifications are
// captured before the operation and compared afterwards. Several tests then let the device answer
// again and repeat the transfer, to show that the failure left nothing behind that blocks the next
// one. The give-up time below is shared by started() and by the read-out test, which builds its
// harness itself.
constexpr int giveUpMs = sim::loadedCoresGiveUpMs;

using Match = std::function<bool (const juce::MidiMessage&)>;

/** The UI double of the file tests, also counting failure messages and closed overlays. */
class FailureUi : public krfiles::RecordingUi
{
public:
    // Counted rather than flagged: expectFailedOnce() wants at least one closed overlay, while the
    // boot picture cases want exactly none.
    void closeOverlay() override { ++overlaysClosed; }
    // Keeps one entry per call, so comparing the list with a one-element array catches a repeated
    // message as well as a wrong name.
    void showTransferFailed (const juce::String& operation) override { failures.add (operation); }

    int overlaysClosed = 0;
    juce::StringArray failures;
};

/** A request F0 43 58 70 command sub ... whose bytes from 6 on satisfy `rest`. */
Match requestOf (uint8_t command, uint8_t sub, std::function<bool (const uint8_t* m, int size)> rest = {})
{
    // Captures by copy, because the matcher outlives this call inside the device and the test. The
    // size check comes first so that bytes 3 to 6 exist before they are read; with an empty
    // `rest`, command and sub alone decide.
    return [=] (const juce::MidiMessage& message) {
        const auto* m = message.getRawData();
        const int size = message.getRawDataSize();
        return size > 6 && m[3] == commandFrame && m[4] == command && m[5] == sub && (! rest || rest (m, size));
    };
}

/** The sample offset a block request or upload block names. */
int blockOffsetOf (const uint8_t* m)
{
    // Four decoded bytes come out of the 7-bit data that starts at byte 6; the offset is in the
    // last two, low byte first. Decoded bytes 0x40 and 0x01 give 64 + 256 = 320, one of the
    // offsets the tests silence.
    uint8_t address[4];
    wordsFrom7Bit (m + 6, address, 4);
    return address[2] | (address[3] << 8);
}

/** Byte equality that also holds for two empty blocks (JUCE's operator== then hands memcmp
    null pointers). */
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    // Sizes are compared first, so memcmp never reads past the shorter block and is skipped when
    // both are empty.
    return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

// The caller owns the harness. The tests declare their FailureUi before it, so the harness is
// destroyed first and the UI double is still there while it shuts down.
std::unique_ptr<sim::KrHarness> started (const sim::KrModelCase& c)
{
    return krfiles::startDevice (c, false, {}, sim::shortGiveUpTiming (giveUpMs));
}

/** Waits for the failure to be told and the queue to drain, then checks what every failed
    transfer shares: one message naming it, no generic warning, the overlay closed, and
    nothing of it sent after the request that went unanswered (`after` more requests, such
    as leaving the import state, may follow). */
void expectFailedOnce (sim::KrHarness& h, FailureUi& ui, const juce::String& operation, const Match& silenced, int after = 0)
{
    // The wait ends at the first entry in `failures`, so a test that expects a second failure has
    // to clear the list beforehand. A failed ASSERT in here leaves only this helper; the calling
    // test carries on.
    ASSERT_TRUE (waits::until ([&] { return ! ui.failures.isEmpty(); })) << operation;
    ASSERT_TRUE (h.engine.sentAndAnswered());

    EXPECT_EQ (ui.failures, juce::StringArray (operation));
    EXPECT_EQ (h.bus.count (juce::String (NotificationText::waitDataTimeout)), 0) << operation;
    EXPECT_GE (ui.overlaysClosed, 1) << operation;

    // Resends are left out, so the repeated attempts at the unanswered request count as one and
    // the position from the end is meaningful.
    const auto sent = sim::requestsWithoutResends (*h.device);
    // Keeps the index below from wrapping around: with one request sent and `after` 1, size - 1 -
    // after would go below zero in an unsigned type.
    ASSERT_GT (static_cast<int> (sent.size()), after) << operation;
    // With `after` 0 this is the very last request; with 1 it is the one before it. Anything more
    // sent after the give-up moves the silenced request further from the end and the match fails.
    EXPECT_TRUE (silenced (sent[sent.size() - 1 - static_cast<size_t> (after)])) << operation << ": sent after the give-up";
}

class ProtocolTransferFailure : public ::testing::Test
{
protected:
    // Runs even when a failed ASSERT ended the test early. The harness, a local of the test body,
    // is already gone by then.
    void TearDown() override { krfiles::cleanStorage(); }
};
} // namespace

// Loses the middle of a multi-part read, then proves with changed device bytes that a later read
// really fetches the preset rather than leaving the old copy in place.
TEST_F (ProtocolTransferFailure, PresetReadWithALostPartStoresNothingAndTheNextReadIsWhole)
{
    FailureUi ui;
    auto h = started (sim::krKr58());
    const int parts = h->state().getModel().partsPerPreset;
    // Part 1 is the one lost, so more than two parts are needed for one to be answered before it
    // and at least one to be left unsent after it.
    ASSERT_GT (parts, 2);

    const auto before = h->state().getPresetCopy (5);
    std::vector<uint8_t> onDevice;
    {
        // The profile is changed from the test thread while the simulated device may be using it,
        // so both the edit and the copy for the later comparison happen under the lock.
        const auto lock = h->device->lockState();
        auto* p = h->profile().preset (5);
        // Touches bytes 40, 137, 234 and so on. Adding 1 under the 0x7F mask changes every touched
        // byte yet keeps it within 7 bits: 0x7F becomes 0.
        for (int i = 40; i < h->profile().getModel().presetSize(); i += 97)
            p[i] = static_cast<uint8_t> ((p[i] + 1) & 0x7F);
        onDevice.assign (p, p + h->profile().getModel().presetSize());
    }

    const auto lost = requestOf (CMD_PRESET, SUB_GET, [] (const uint8_t* m, int) { return m[6] == 5 && m[7] == 1; });
    h->device->stopAnsweringRequest (lost);
    h->protocol().getPreset (5);
    expectFailedOnce (*h, ui, "Preset read", lost);
    EXPECT_EQ (h->state().getPresetCopy (5), before);

    // The device answers again: a read of another preset and then of this one are whole.
    h->device->answerEverything();
    // Emptied so that the check at the end sees only failures of the two reads that follow.
    ui.failures.clear();
    h->protocol().getPreset (6);
    h->protocol().getPreset (5);
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    EXPECT_EQ (h->state().getPresetCopy (5), onDevice);
    EXPECT_TRUE (ui.failures.isEmpty());
}

// Silences the very first part, so the read fails with nothing received, and counts how its
// completion is called.
TEST_F (ProtocolTransferFailure, CurrentPresetReadTellsItsCompletionOnce)
{
    FailureUi ui;
    auto h = started (sim::krKr916());
    const auto before = h->state().getCurrentPresetCopy();

    std::atomic<int> failed { 0 }, done { 0 };
    const auto lost = requestOf (CMD_CURRENT_PRESET, SUB_GET, [] (const uint8_t* m, int) { return m[7] == 0; });
    h->device->stopAnsweringRequest (lost);
    h->protocol().getCurrentPreset ([&] (int status, void*, unsigned int) {
        // The conditional yields the counter itself, so one of the two is incremented. Any status
        // other than statusDone counts as a failure; expecting 1 and 0 therefore rules out both a
        // second call and a late success.
        ++(status == PelMidiTransmissionBase::statusDone ? done : failed);
    });

    expectFailedOnce (*h, ui, "Preset read", lost);
    EXPECT_EQ (failed.load(), 1);
    EXPECT_EQ (done.load(), 0);
    EXPECT_EQ (h->state().getCurrentPresetCopy(), before);
}

// A save is only successful when the parts are all confirmed; losing part 0 means part 1 must
// never be sent.
TEST_F (ProtocolTransferFailure, PresetSaveWithALostPartSendsNoMorePartsAndPostsNoSuccess)
{
    FailureUi ui;
    auto h = started (sim::krKr58());
    // Set beforehand so that the last check means something: a save wrongly taken as done could
    // clear the edited mark, and it must still be 1.
    h->state().setCurrentPresetEdited (1);
    const auto preset = h->state().getCurrentPresetCopy();

    const auto lost = requestOf (CMD_PRESET, SUB_SET, [] (const uint8_t* m, int) { return m[6] == 3 && m[7] == 0; });
    h->device->stopAnsweringRequest (lost);
    h->protocol().sendSavePreset (preset.data(), 3);

    expectFailedOnce (*h, ui, "Preset save", lost);
    EXPECT_EQ (h->bus.count (NOTIFY_CURRENT_PRESET_CHANGED), 0);
    EXPECT_EQ (h->bus.count (NOTIFY_PRESET_LIST_SCROLL), 0);
    EXPECT_EQ (h->state().isCurrentPresetEdited(), 1);
}

TEST_F (ProtocolTransferFailure, UnconfirmedSwapTellsItsCompletionAndChangesNothing)
{
    FailureUi ui;
    auto h = started (sim::krKr58());
    const auto a = h->state().getPresetCopy (1), b = h->state().getPresetCopy (2);

    std::atomic<int> failed { 0 };
    const auto lost = requestOf (CMD_SWAP_PRESET, SUB_SET);
    h->device->stopAnsweringRequest (lost);
    // Only statusFailed is counted, so the expected 1 means the failure was reported, and reported
    // once.
    h->protocol().swapPreset (1, 2, [&] (int status, void*, unsigned int) {
        if (status == PelMidiTransmissionBase::statusFailed)
            ++failed;
    });

    expectFailedOnce (*h, ui, "Preset swap", lost);
    EXPECT_EQ (failed.load(), 1);
    EXPECT_EQ (h->state().getPresetCopy (1), a);
    EXPECT_EQ (h->state().getPresetCopy (2), b);
}

TEST_F (ProtocolTransferFailure, ExportDownloadWithALostBlockWritesNothingAndLeavesTheRecord)
{
    FailureUi ui;
    ui.saveAs = krfiles::documents().getChildFile ("exported.wav");
    ui.saveAs.deleteFile();
    auto h = started (sim::krKr212());

    int slot = -1;
    // Looks for the first slot that has a response file; the `slot < 0` condition stops the loop
    // at it. If there is none, slot stays -1 and the ASSERT ends the test.
    for (int n = 0; n < h->state().getModel().presetCount && slot < 0; ++n)
        if (h->state().getPresetIRFilePath (static_cast<uint8_t> (n)).existsAsFile())
            slot = n;
    ASSERT_GE (slot, 0);
    // Taken after any old export file has been deleted, so the comparison at the end covers new,
    // missing and changed entries against the state just before the download.
    const auto files = krfiles::snapshotFolder (krfiles::documents());

    std::vector<FileStatus> results;
    // Blocks before offset 320 are answered, so the download fails with part of the samples
    // already received.
    const auto lost = requestOf (CMD_IR_SAMPLES, SUB_GET, [] (const uint8_t* m, int) { return blockOffsetOf (m) == 320; });
    h->device->stopAnsweringRequest (lost);
    h->protocol().getIR (static_cast<uint16_t> (slot), true, [&] (FileStatus s) { results.push_back (s); });

    expectFailedOnce (*h, ui, "Impulse response download", lost);
    // Comparing the whole list checks the status and that the callback ran exactly once.
    EXPECT_EQ (results, (std::vector<FileStatus> { FileStatus::transferFailed }));
    // The save dialog must not come up for a download that failed, so the user is never asked
    // where to put incomplete data.
    EXPECT_EQ (ui.dialogs, 0);
    EXPECT_FALSE (ui.saveAs.existsAsFile());
    EXPECT_EQ (krfiles::snapshotFolder (krfiles::documents()), files);
}

// Makes the stored response stale on the device side, loses a block of the refresh, and then
// checks that neither the stale nor a partial file remains and that a second request fetches
// everything.
TEST_F (ProtocolTransferFailure, RefreshedResponseWithALostBlockLeavesNoRecordAndIsFetchedWholeLater)
{
    for (const auto& model : { sim::krKr58(), sim::krKr212() })
    {
        FailureUi ui;
        auto h = started (model);
        constexpr uint8_t slot = 4;
        {
            // The device's response of the slot gets another name: the cache is stale.
            const auto lock = h->device->lockState();
            auto& entry = h->profile().irEntries[slot];
            entry[0] = 1;
            // Eight bytes: the seven letters and the terminating zero.
            std::memcpy (entry.data() + 4, "Renamed", 8);
            // A constant 0.25 in all 2048 samples is easy to recognise: a block that was missed or
            // left at zero in the cached file would show up in the final comparison.
            h->profile().irSamples[slot] = std::vector<float> (2048, 0.25f);
        }

        const auto lost = requestOf (CMD_IR_SAMPLES, SUB_GET, [] (const uint8_t* m, int) { return blockOffsetOf (m) == 160; });
        h->device->stopAnsweringRequest (lost);
        // Only the name and checksum are asked for here; the sample read that gets silenced
        // follows from the mismatch with the changed entry.
        h->protocol().getIRCrcAndName (slot);
        expectFailedOnce (*h, ui, "Impulse response read", lost);
        EXPECT_FALSE (h->state().getPresetIRFilePath (slot).existsAsFile()) << model.name;

        h->device->answerEverything();
        h->protocol().getIRCrcAndName (slot);
        // The file appears at the end of a chain of requests, so its existence is awaited before
        // the queue is checked and the samples are read.
        ASSERT_TRUE (waits::until ([&] { return h->state().getPresetIRFilePath (slot).existsAsFile(); }));
        ASSERT_TRUE (h->engine.waitQueueEmpty());
        std::vector<float> cached (2048);
        h->state().readPresetIRFile (slot).getSamples (cached.data());
        EXPECT_EQ (cached, std::vector<float> (2048, 0.25f)) << model.name;
        // Still the one message from the first attempt; the successful fetch adds none.
        EXPECT_EQ (ui.failures.size(), 1) << model.name;
    }
}

// Samples and curve are started one after the other, before the give-up, so the failure of the
// first has to stop the second as well.
TEST_F (ProtocolTransferFailure, UploadWithALostBlockSendsNeitherTheRestNorTheCurveAndPostsNoSuccess)
{
    FailureUi ui;
    auto h = started (sim::krKr58());
    std::vector<float> samples (2048, 0.125f);
    std::vector<int16_t> curve (600, 7);

    const auto lost = requestOf (CMD_IR_SAMPLES, SUB_SET, [] (const uint8_t* m, int) { return blockOffsetOf (m) == 320; });
    h->device->stopAnsweringRequest (lost);
    h->protocol().loadIR (2, samples.data());
    h->protocol().loadIRCurve (2, curve.data(), false);

    expectFailedOnce (*h, ui, "Impulse response upload", lost);
    // The curve was requested by its own call, yet none of it may reach the device once the
    // samples before it have failed.
    EXPECT_TRUE (krfiles::sentWith (*h, CMD_IR_CURVE, SUB_SET).empty());
    EXPECT_EQ (h->bus.count (NOTIFY_IR_UPLOADED), 0);

    // Uploads after it are whole again.
    h->device->answerEverything();
    h->protocol().loadIR (2, samples.data());
    h->protocol().loadIRCurve (2, curve.data(), false);
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_IR_UPLOADED));
    EXPECT_EQ (ui.failures.size(), 1);
}

TEST_F (ProtocolTransferFailure, CollectionTransfersWithALostBlockStopAndStoreNothing)
{
    FailureUi ui;
    auto h = started (sim::krKr58());
    // The upload goes to slot 1, so the model needs at least two collection slots.
    ASSERT_GT (h->state().getModel().collectionSlots, 1);
    std::vector<float> samples (2048, 0.5f);
    std::vector<int16_t> curve (600, 3);

    // Upload: the curve of the collection slot is not sent after a lost sample block.
    const auto lostUpload = requestOf (CMD_COLLECTION_SAMPLES, SUB_SET, [] (const uint8_t* m, int) { return blockOffsetOf (m) == 64; });
    h->device->stopAnsweringRequest (lostUpload);
    h->protocol().loadCollectionIR (1, samples.data());
    h->protocol().loadCollectionIRCurve (1, curve.data());
    expectFailedOnce (*h, ui, "Impulse response upload", lostUpload);
    EXPECT_TRUE (krfiles::sentWith (*h, CMD_COLLECTION_CURVE, SUB_SET).empty());

    // Download for export: nothing written, the export hears the failure.
    h->device->answerEverything();
    h->device->clearLogs();
    // Without this, the upload's message would satisfy the wait in expectFailedOnce() at once,
    // before the download had failed.
    ui.failures.clear();
    ui.saveAs = krfiles::documents().getChildFile ("collection.wav");
    ui.saveAs.deleteFile();
    const auto files = krfiles::snapshotFolder (krfiles::documents());
    std::vector<FileStatus> results;
    const auto lostDownload = requestOf (CMD_COLLECTION_SAMPLES, SUB_GET, [] (const uint8_t* m, int) { return blockOffsetOf (m) == 64; });
    h->device->stopAnsweringRequest (lostDownload);
    h->protocol().getCollectionIR (0, true, [&] (FileStatus s) { results.push_back (s); });
    expectFailedOnce (*h, ui, "Impulse response download", lostDownload);
    EXPECT_EQ (results, (std::vector<FileStatus> { FileStatus::transferFailed }));
    EXPECT_EQ (krfiles::snapshotFolder (krfiles::documents()), files);
}

// Silences the last part, so the device has been sent the whole preset but its confirmation is
// missing; the application must then show the slot as it was before the import.
TEST_F (ProtocolTransferFailure, SinglePresetImportWhoseAcknowledgementIsLostPutsTheSlotBack)
{
    FailureUi ui;
    auto h = started (sim::krKr58Mk2());
    const int parts = h->state().getModel().partsPerPreset;

    // A single-preset file of slot 4, imported into slot 6.
    const auto folder = krfiles::documents().getChildFile ("single");
    bool finished = false;
    ASSERT_EQ (h->protocol().exportPreset (folder, { 4 }, [&] (FileStatus) { finished = true; }), FileStatus::ok);
    ASSERT_TRUE (waits::until ([&] { return finished; }));
    const auto exported = folder.findChildFiles (juce::File::findFiles, false);
    // Exactly one file, so exported[0] below is certain to be the export of slot 4.
    ASSERT_EQ (exported.size(), 1);

    const auto before = h->state().getPresetCopy (6);
    const auto recordFile = h->state().getPresetIRFilePath (6);
    juce::MemoryBlock recordBefore;
    // False when the slot has no file, in which case recordBefore stays empty. After the failure
    // both the file's existence and its bytes must be the same again.
    const bool hadRecord = recordFile.loadFileAsData (recordBefore);

    const auto lost = requestOf (CMD_PRESET, SUB_SET, [parts] (const uint8_t* m, int) { return m[6] == 6 && m[7] == parts - 1; });
    h->device->stopAnsweringRequest (lost);
    // An ok here only means that the import has started; the lost confirmation is reported later
    // through the UI.
    ASSERT_EQ (h->protocol().importPreset (6, exported[0]), FileStatus::ok);

    expectFailedOnce (*h, ui, "Preset import", lost);
    EXPECT_EQ (h->state().getPresetCopy (6), before);
    juce::MemoryBlock recordAfter;
    EXPECT_EQ (recordFile.loadFileAsData (recordAfter), hadRecord);
    EXPECT_TRUE (sameBytes (recordAfter, recordBefore));
    EXPECT_FALSE (ui.calls.contains ("hint " + juce::String (static_cast<int> (HINT_LOAD_PRESET))));
}

TEST_F (ProtocolTransferFailure, UnconfirmedPasteLeavesTheTargetsRecord)
{
    FailureUi ui;
    auto h = started (sim::krKr58());
    const auto files = krfiles::snapshotFolder (krfiles::documents());
    const auto entry = h->state().getPresetIREntryCopy (9);

    const auto lost = requestOf (CMD_PASTE_IR, SUB_SET);
    h->device->stopAnsweringRequest (lost);
    h->protocol().pasteToIR (1, 9);

    expectFailedOnce (*h, ui, "Impulse response paste", lost);
    EXPECT_EQ (krfiles::snapshotFolder (krfiles::documents()), files);
    // Compares the raw bytes of the two entry copies, so a change in any field of the entry is
    // noticed.
    EXPECT_EQ (std::memcmp (h->state().getPresetIREntryCopy (9).bytes, entry.bytes, IREntry::size), 0);
    EXPECT_EQ (h->bus.count (NOTIFY_IR_PASTED), 0);
}

TEST_F (ProtocolTransferFailure, WritesAndUploadsWithALostPieceSendNoMoreAndPostNoSuccess)
{
    struct Case
    {
        const char* operation;
        uint8_t command;
        int lostPiece;          ///< 1 = the first piece sent
        // A plain function pointer, which only lambdas without captures convert to. That is why
        // the data they send is static below.
        void (*start) (PelMidiTransmissionBase&);
        int successId;
        bool pageReports = false;   ///< the page that starts it tells the user itself
        bool pageShown = false;     ///< ... and still shows it when it fails
    };

    /** The page that shows an upload and takes its failure. */
    struct PageStandIn : juce::PelMessageManagerListener
    {
        PageStandIn() { juce::PelMessageManager::getInstance()->addListener (this); }
        ~PageStandIn() override { juce::PelMessageManager::getInstance()->removeListener (this); }
        void handleNotification (juce::String message, void* data, int size) override
        {
            // The notification carries a pointer to a bool; setting it tells the sender that the
            // failure has been shown. The size is checked before writing through the pointer.
            if (message == NotificationText::transferFailed && data != nullptr && size == (int) sizeof (bool))
                *static_cast<bool*> (data) = true;
        }
    };

    static const std::vector<uint8_t> modelData (4096, 3);
    static const std::vector<uint8_t> picture (128 * 20, 9);
    const Case cases[] = {
        { "Preset write", CMD_CURRENT_PRESET, 2,
          [] (PelMidiTransmissionBase& p) { p.setCurrentPreset (p.getUserData().getCurrentPresetCopy().data()); },
          NOTIFY_PRESET_REFRESH },
        { "Neural model upload", CMD_NEURAL_SLOT, 6,
          [] (PelMidiTransmissionBase& p) { p.loadBlackBox (0, 1, 2, modelData.data(), modelData.data()); },
          NOTIFY_BLACKBOX_LOADED },
        { "Boot picture upload", CMD_BOOT_PICTURE, 4,
          [] (PelMidiTransmissionBase& p) { p.loadBootUpPicture (picture.data(), static_cast<int> (picture.size())); },
          NOTIFY_BOOT_PICTURE_UPLOAD_DONE, true, true },
        { "Boot picture upload", CMD_BOOT_PICTURE, 4,
          [] (PelMidiTransmissionBase& p) { p.loadBootUpPicture (picture.data(), static_cast<int> (picture.size())); },
          NOTIFY_BOOT_PICTURE_UPLOAD_DONE, true, false },
    };

    for (const auto& c : cases)
    {
        FailureUi ui;
        auto h = started (sim::krKr58());
        // Declared after the harness, so a page is unregistered before the harness is destroyed.
        std::optional<PageStandIn> page;
        if (c.pageShown)
            page.emplace();
        // Counts requests instead of matching their content: with 6, five pieces are answered and
        // the sixth is not.
        h->device->stopAnsweringNthRequest (c.lostPiece);
        c.start (h->protocol());

        if (c.pageReports)
        {
            // No closed overlay: the page hears the failure and says it once; with the page
            // gone (an unplug closes it), the user is told as of any other transfer.
            const juce::String failed (NotificationText::transferFailed);
            ASSERT_TRUE (waits::until ([&] { return h->bus.count (failed) == 1; })) << c.operation;
            ASSERT_TRUE (h->engine.sentAndAnswered());
            // With the page shown it has taken the failure, so the UI double must hear nothing;
            // without it, exactly one message naming the operation.
            EXPECT_EQ (ui.failures, c.pageShown ? juce::StringArray() : juce::StringArray (c.operation)) << c.operation;
            EXPECT_EQ (ui.overlaysClosed, 0) << c.operation;
            EXPECT_EQ (h->bus.count (juce::String (NotificationText::waitDataTimeout)), 0) << c.operation;
        }
        else
            expectFailedOnce (*h, ui, c.operation, requestOf (c.command, SUB_SET));
        // The unanswered piece is the last one sent, so the number of pieces equals its position:
        // lostPiece 4 leaves exactly 4 requests.
        EXPECT_EQ (krfiles::sentWith (*h, c.command, SUB_SET).size(), static_cast<size_t> (c.lostPiece)) << c.operation;
        EXPECT_EQ (h->bus.count (c.successId), 0) << c.operation;
    }
}

// Fails in the third preset of an import of all of them. Ending it takes one more request, the one
// leaving the import state, and the interrupted slot must get its earlier contents back.
TEST_F (ProtocolTransferFailure, AllPresetImportWhoseFlaggedAcknowledgementIsLostEndsAndPutsTheSlotBack)
{
    for (const auto& model : { sim::krKr58(), sim::krKr212() })
    {
        FailureUi ui;
        auto h = started (model);
        const int parts = h->state().getModel().partsPerPreset;
        const auto folder = krfiles::documents().getChildFile ("exports");
        ASSERT_EQ (h->protocol().exportAllPreset (folder), FileStatus::ok);
        const auto file = folder.getChildFile (h->state().getModel().presetFiles.allFileName);
        ASSERT_TRUE (file.existsAsFile());
        ASSERT_TRUE (waits::until ([&] { return ui.progress == h->state().getModel().presetFiles.presets; }));
        // The export has just run the progress up to the full count; it is reset so the later
        // check measures the import alone.
        ui.progress = 0;

        // The slot holds something other than the file's record when the import starts.
        auto other = h->state().getPresetCopy (7);
        // Without a difference between slot and file, a slot that was not put back would look the
        // same as one that was.
        h->state().setPresetData (2, other.data());
        const auto before = h->state().getPresetCopy (2);
        const auto recordFile = h->state().getPresetIRFilePath (2);
        juce::MemoryBlock recordBefore;
        const bool hadRecord = recordFile.loadFileAsData (recordBefore);

        const auto lost = requestOf (CMD_PRESET, SUB_SET, [parts] (const uint8_t* m, int) {
            // Byte 7 is compared with the last part's index only when a preset has several parts;
            // with a single part, the slot number alone picks the request.
            return m[6] == 2 && (parts == 1 || m[7] == parts - 1);
        });
        h->device->stopAnsweringRequest (lost);
        // The export may have closed an overlay too, so the count starts again for the import.
        ui.overlaysClosed = 0;
        ASSERT_EQ (h->protocol().importAllPreset (file), FileStatus::ok);

        // One request may follow the lost one: leaving the import state, checked just below.
        expectFailedOnce (*h, ui, "Preset import", lost, 1);
        const auto states = krfiles::sentWith (*h, CMD_IMPORT_STATE, SUB_SET);
        // One request enters the import state and one leaves it; the second carries 0 in byte 6.
        ASSERT_EQ (states.size(), 2u) << model.name;
        EXPECT_EQ (states.back()[6], 0) << model.name;
        // At most slots 0, 1 and 2 were sent, each in `parts` pieces: with 3 parts, no more than 9
        // requests.
        EXPECT_TRUE (krfiles::sentWith (*h, CMD_PRESET, SUB_SET).size() <= static_cast<size_t> (3 * parts)) << model.name;
        EXPECT_EQ (h->state().getPresetCopy (2), before) << model.name;

        juce::MemoryBlock recordAfter;
        EXPECT_EQ (recordFile.loadFileAsData (recordAfter), hadRecord) << model.name;
        EXPECT_TRUE (sameBytes (recordAfter, recordBefore)) << model.name;
        // Slots 0 and 1 can have completed, so the progress may reach 2 but not 3.
        EXPECT_LT (ui.progress, 3) << model.name;
        // TearDown() runs only after the last model, and the next round exports into the same
        // folder.
        krfiles::cleanStorage();
    }
}

TEST_F (ProtocolTransferFailure, ReadOutThatStopsBeingAnsweredEndsAtTheFirstGiveUpAndReplugReadsItAll)
{
    FailureUi ui;
    krfiles::cleanStorage();
    // Built directly instead of through started(), because the start-up read-out is what gets
    // interrupted here and the test has to start it itself.
    auto h = std::make_unique<sim::KrHarness> (sim::krKr58(), 7, true, sim::shortGiveUpTiming (giveUpMs));
    ASSERT_TRUE (h->connected);

    std::atomic<int> failed { 0 };
    h->device->stopAnsweringAfter (30);
    h->protocol().startUpReadOut (h->portName(), [&] (int status, void*, unsigned int) {
        if (status == PelMidiTransmissionBase::statusFailed)
            ++failed;
    });

    // Hundreds of requests were left: they go at once, not one give-up after another.
    ASSERT_TRUE (h->bus.waitPosted (NotificationText::waitDataTimeout));
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    // A request queued after the give-up would keep the queue busy until given up in turn,
    // and the warning is posted to the message thread.
    ASSERT_TRUE (h->engine.sentAndAnswered());
    ASSERT_TRUE (waits::postedMessagesRan());
    // Unlike a single transfer, the read-out ends with the general warning and no message naming
    // an operation. Exactly one also shows that the remaining requests were dropped instead of
    // timing out in turn.
    EXPECT_EQ (h->bus.count (juce::String (NotificationText::waitDataTimeout)), 1);
    EXPECT_EQ (failed.load(), 1);
    EXPECT_TRUE (ui.failures.isEmpty());
    // The 30 answered requests plus the one that went unanswered.
    EXPECT_EQ (static_cast<int> (sim::requestsWithoutResends (*h->device).size()), 31);

    // Re-plugged, the device is read out in full.
    h->device->answerEverything();
    h->device->unplug();
    // The disconnect is awaited before plugging in again; otherwise the connection check after it
    // could be met by the old connection.
    ASSERT_TRUE (waits::until ([&] { return ! h->engine.engine().isConnected(); }));
    h->device->plug();
    ASSERT_TRUE (h->engine.waitConnected());
    ASSERT_TRUE (h->runStartUp());
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    // Held for the whole comparison, since the expected bytes are read directly from the device's
    // profile.
    const auto lock = h->device->lockState();
    for (int n = 0; n < h->state().getModel().presetCount; ++n)
        ASSERT_EQ (h->state().getPresetCopy (static_cast<uint32_t> (n)),
                   std::vector<uint8_t> (h->profile().preset (n), h->profile().preset (n) + h->profile().getModel().presetSize()))
            << n;
}
