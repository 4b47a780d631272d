// Impulse responses against the simulated device: the cache kept by the entry replies,
// downloads, WAV import with levelling, export, delete, paste and the collection.

#include <gtest/gtest.h>

#include <cstring>

#include "HostileAudio.h"
#include "KrFilesTestSupport.h"

using namespace sysex;
using krfiles::sentWith;

namespace
{
std::vector<sim::KrModelCase> allModels()
{
    return { sim::krKr58(), sim::krKr58Mk2(), sim::krKr212(), sim::krKr916(), sim::krKr580Mk2() };
}

// An entry counts as a response when its first four bytes, the CRC, are not all zero; the name
// plays no part. A deleted slot therefore does not count, although its name reads as eight dashes.
int responsesIn (const std::vector<std::array<uint8_t, 36>>& entries)
{
    int n = 0;
    for (const auto& e : entries)
        n += (e[0] | e[1] | e[2] | e[3]) != 0 ? 1 : 0;
    return n;
}

// Returns a copy, so the caller can compare without holding the lock. The slot is looked up with
// count first, because operator[] on a map would add an empty element to the simulated device. An
// empty result means that the device holds no samples for the slot. It takes the lock itself; the
// tests call it where they do not already hold it.
std::vector<float> deviceSamples (sim::KrHarness& h, bool collection, int slot)
{
    const auto lock = h.device->lockState();
    auto& map = collection ? h.profile().collectionSamples : h.profile().irSamples;
    return map.count (slot) != 0 ? map[slot] : std::vector<float> {};
}

std::vector<int16_t> deviceCurve (sim::KrHarness& h, bool collection, int slot)
{
    const auto lock = h.device->lockState();
    auto& map = collection ? h.profile().collectionCurves : h.profile().irCurves;
    if (map.count (slot) == 0)
        return {};
    // Ten blocks of 64 values carry 640, but a curve has 600. The rest is padding and is left out
    // of the comparison.
    return std::vector<int16_t> (map[slot].begin(), map[slot].begin() + 600);
}

// Values run from 0 to 305 and wrap: with seed 2 the curve starts 2, 7, 12 and reaches 1 at i =
// 61, as 307 mod 306 = 1. Different seeds give different curves, so one left over from another
// case does not pass.
std::vector<int16_t> panelCurve (int seed)
{
    std::vector<int16_t> c (600);
    for (int i = 0; i < 600; ++i)
        c[static_cast<size_t> (i)] = static_cast<int16_t> ((i * 5 + seed) % 306);
    return c;
}

/** F0 43 58 70 cmd 00, the pair-coded address {slot, 0, offset low, offset high}, 00 00, F7. */
Bytes blockRequestBytes (uint8_t command, int slot, int offset)
{
    // The offset goes low byte first: 2016 = 0x07E0 becomes E0 07.
    const uint8_t address[4] = { static_cast<uint8_t> (slot), 0, static_cast<uint8_t> (offset & 0xFF), static_cast<uint8_t> (offset >> 8) };
    Bytes m { 0xF0, 0x43, 0x58, 0x70, command, 0x00 };
    // Makes room for the six coded bytes before they are written at index 6: four address bytes
    // form two pairs, and each pair becomes three 7-bit bytes. With the tail the request is 15
    // bytes long.
    m.resize (12);
    wordsTo7Bit (address, m.data() + 6, 4);
    m.insert (m.end(), { 0x00, 0x00, 0xF7 });
    return m;
}

juce::File audioFile (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-ir-tests");
    folder.createDirectory();
    return folder.getChildFile (name);
}

juce::Array<juce::File> temporaryConversions()
{
    // Looks for files only and does not descend, so the folder made by audioFile, whose name also
    // fits the pattern, is not counted and neither are the files in it.
    return juce::File::getSpecialLocation (juce::File::tempDirectory).findChildFiles (juce::File::findFiles, false, "marovista-ir-*");
}

class ProtocolIR : public ::testing::Test
{
protected:
    // The records lie on disk and would outlive the test. The next one would then find a filled
    // cache and send fewer requests than it expects.
    void TearDown() override { krfiles::cleanStorage(); }
};
} // namespace

//==============================================================================
TEST_F (ProtocolIR, StartUpCachesEveryResponseOnceAndKeepsTheCacheWhileNamesAgree)
{
    // For each model there are two connections. The first starts from empty storage and must
    // download everything the device reports; the second finds the records of the first and must
    // fetch only what differs.
    for (const auto& model : allModels())
    {
        krfiles::cleanStorage();

        // A stale record of a slot the device reports empty is removed.
        const auto stale = krfiles::documents().getChildFile (juce::String ("PEL/") + model.name + "/IR1.bin");
        stale.getParentDirectory().createDirectory();
        // Written before the harness exists, so that start-up meets the file as if an earlier
        // session had left it.
        stale.replaceWithText ("stale");

        // Held by pointer so that the first connection can be taken down completely before the
        // second is made.
        std::unique_ptr<sim::KrHarness> h = std::make_unique<sim::KrHarness> (model);
        ASSERT_TRUE (h->runStartUp()) << model.name;
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        const bool curves = h->state().getModel().hasIRCurveDownload;
        const bool collectionCurves = h->state().getModel().hasCollectionCurveDownload;
        int presetResponses, collectionResponses;
        {
            const auto lock = h->device->lockState();
            presetResponses = responsesIn (h->profile().irEntries);
            collectionResponses = responsesIn (h->profile().collectionEntries);
        }

        // 2048 samples in blocks of 32 make 64 requests for each response. The exact count shows
        // both that no slot was left out and that none was fetched twice.
        EXPECT_EQ (sentWith (*h, CMD_IR_SAMPLES, SUB_GET).size(), static_cast<size_t> (64 * presetResponses)) << model.name;
        // Whether curves can be read back depends on the model. Where they cannot, not a single
        // curve request may go out.
        EXPECT_EQ (sentWith (*h, CMD_IR_CURVE, SUB_GET).size(), static_cast<size_t> (curves ? 10 * presetResponses : 0)) << model.name;
        EXPECT_EQ (sentWith (*h, CMD_COLLECTION_SAMPLES, SUB_GET).size(), static_cast<size_t> (64 * collectionResponses)) << model.name;
        EXPECT_EQ (sentWith (*h, CMD_COLLECTION_CURVE, SUB_GET).size(), static_cast<size_t> (collectionCurves ? 10 * collectionResponses : 0))
            << model.name;
        EXPECT_FALSE (stale.exists()) << model.name;

        // Slot 3 holds a stored response on the device: its record holds the device's samples and curve.
        const auto record = h->state().readPresetIRFile (3);
        // 9476 = 4 bytes for the slot + 36 for the entry + 44 for the header + 8192 for the
        // samples + 1200 for the curve. The size is the same on models that read no curve.
        EXPECT_EQ (h->state().getPresetIRFilePath (3).getSize(), 9476) << model.name;
        EXPECT_EQ (record.getSlot(), 3);
        EXPECT_EQ (record.getEntry().getCrc(), 1u);
        EXPECT_EQ (record.getEntry().getName(), h->profile().irNameOf (3));
        std::vector<float> samples (2048);
        record.getSamples (samples.data());
        EXPECT_EQ (samples, deviceSamples (*h, false, 3)) << model.name;
        std::vector<int16_t> curve (600);
        record.getCurve (curve.data());
        // Without a curve download the record still has the curve's place, filled with 600 zeros.
        EXPECT_EQ (curve, curves ? deviceCurve (*h, false, 3) : std::vector<int16_t> (600, 0)) << model.name;

        const auto collection = h->state().readCollectionIRFile (1);
        // The simulated device numbers these names from one, so slot 1 is Collection 2.
        EXPECT_EQ (collection.getEntry().getName(), "Collection 2") << model.name;
        collection.getSamples (samples.data());
        EXPECT_EQ (samples, deviceSamples (*h, true, 1)) << model.name;

        // Next connection: only the slot whose name changed on the device is fetched again.
        h.reset();
        // Storage is not cleaned in between; the records just downloaded are what this start-up
        // compares with the device.
        h = std::make_unique<sim::KrHarness> (model);
        {
            const auto lock = h->device->lockState();
            // The eight bytes are the name and its terminating zero, written behind the CRC. The
            // CRC stays as it was, so a changed name alone has to be enough for a new download.
            std::memcpy (h->profile().irEntries[6].data() + 4, "Renamed", 8);
        }
        ASSERT_TRUE (h->runStartUp());
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        const auto downloads = sentWith (*h, CMD_IR_SAMPLES, SUB_GET);
        // 64 requests are exactly one response, and the first of them names slot 6.
        ASSERT_EQ (downloads.size(), 64u) << model.name;
        EXPECT_EQ (downloads[0], blockRequestBytes (CMD_IR_SAMPLES, 6, 0));
        EXPECT_TRUE (sentWith (*h, CMD_COLLECTION_SAMPLES, SUB_GET).empty()) << model.name;
        EXPECT_EQ (h->state().readPresetIRFile (6).getEntry().getName(), "Renamed");
    }
}

TEST_F (ProtocolIR, DownloadRequestsCarryTheSlotAndTheOffset)
{
    auto h = krfiles::startDevice (sim::krKr58());

    // The second argument asks for an export; with false the response is only downloaded. Both
    // calls queue their requests, and sentWith sorts them by command afterwards.
    h->protocol().getIR (5, false);
    h->protocol().getCollectionIRCurve (3);
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    const auto samples = sentWith (*h, CMD_IR_SAMPLES, SUB_GET);
    ASSERT_EQ (samples.size(), 64u);
    // Slot 5 and offset 32 traced: the address is 05 00 20 00. The pair 05 00 read as 0x0500 = 10
    // x 128 gives 00 0A 00, and 20 00 read as 0x2000 = 64 x 128 gives 00 40 00.
    EXPECT_EQ (samples[1], (Bytes { 0xF0, 0x43, 0x58, 0x70, 0x10, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xF7 }));
    // The last of 64 blocks starts at 63 x 32 = 2016.
    EXPECT_EQ (samples[63], blockRequestBytes (CMD_IR_SAMPLES, 5, 2016));

    const auto curve = sentWith (*h, CMD_COLLECTION_CURVE, SUB_GET);
    ASSERT_EQ (curve.size(), 10u);
    EXPECT_EQ (curve[0], (Bytes { 0xF0, 0x43, 0x58, 0x70, 0x6B, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7 }));
    // Curve blocks hold 64 values, so the tenth starts at 9 x 64 = 576 and reaches beyond the 600
    // values of the curve.
    EXPECT_EQ (curve[9], blockRequestBytes (CMD_COLLECTION_CURVE, 3, 576));
}

//==============================================================================
TEST_F (ProtocolIR, ImportedFilesAreConvertedLevelledUploadedCachedAndExportedAgain)
{
    struct Case
    {
        sim::KrModelCase model;
        double rate;
        int bits;
        int channels;
        int length;
    };

    // The cases mix sample rates below, at and above 48 kHz, three bit depths, mono and stereo,
    // and lengths shorter and longer than the 2048 samples a slot takes.
    const Case cases[] = { { sim::krKr58(), 48000.0, 24, 1, 3000 }, { sim::krKr58(), 44100.0, 16, 2, 1000 },
                           { sim::krKr58(), 96000.0, 32, 1, 5000 }, { sim::krKr58Mk2(), 48000.0, 16, 2, 2048 },
                           { sim::krKr212(), 22050.0, 24, 1, 900 },   { sim::krKr916(), 48000.0, 24, 1, 2500 },
                           { sim::krKr580Mk2(), 44100.0, 24, 2, 1200 } };

    for (const auto& c : cases)
    {
        // Declared before the harness and therefore destroyed after it, so the dialogs stay
        // available for as long as the protocol can ask for one.
        krfiles::RecordingUi ui;
        auto h = krfiles::startDevice (c.model);
        const juce::String label = juce::String (c.model.name) + " " + juce::String (c.rate) + "/" + juce::String (c.bits) + "/"
                                   + juce::String (c.channels);

        const auto response = krfiles::decayingResponse (c.length, c.length);
        const auto file = audioFile ("import.wav");
        ASSERT_TRUE (krfiles::writeAudio (file, c.rate, c.bits, c.channels, response)) << label;

        constexpr uint8_t slot = 4;
        // An empty string means success, any other is the error text. The notification is counted
        // without waiting, so it must have been posted by the time importIR returns.
        ASSERT_EQ (h->protocol().importIR (slot, file), "") << label;
        ASSERT_EQ (h->bus.count (NOTIFY_IR_IMPORTED), 1) << label;

        // The posted samples are the levelled response in buffer order: the geometric mean
        // of the band's largest and smallest magnitude is 1.
        std::vector<float> posted;
        for (const auto& e : h->bus.entries())
            if (e.id == NOTIFY_IR_IMPORTED)
                posted = krfiles::floatsOf (e.payload);
        ASSERT_EQ (posted.size(), 2048u);
        // The buffer holds the response backwards in time, so it is turned round before its
        // spectrum is measured. A band from 0.5 to 2, for example, has the geometric mean 1 and
        // counts as levelled.
        const auto [lo, hi] = krfiles::bandMagnitudes (krfiles::reversed (posted));
        EXPECT_NEAR (std::sqrt (lo * hi), 1.0, 1e-3) << label;

        // Holds for the cases of 3000 and 2500 samples. No resampling or mixing takes place there,
        // so the result can be predicted sample by sample; both files are longer than a slot and
        // are cut to their first 2048.
        if (c.rate == 48000.0 && c.bits == 24 && c.channels == 1)
        {
            // Copied as it is: the gain is the one a naive DFT gives for the file's samples.
            std::vector<float> quantised (2048, 0.0f);
            // Repeats what storing in 24 bits does to a sample: 2^23 = 8388608 steps for each
            // unit. Without this the rounding error would count as an error of the import.
            for (size_t i = 0; i < 2048; ++i)
                quantised[i] = std::round (response[i] * 8388608.0f) / 8388608.0f;
            const auto [flo, fhi] = krfiles::bandMagnitudes (quantised);
            const double gain = 1.0 / std::sqrt (flo * fhi);
            // Sample i of the file sits at 2047 - i of the buffer. The tolerance grows with the
            // gain, because the gain also multiplies whatever rounding error is left.
            for (size_t i : { size_t { 0 }, size_t { 1 }, size_t { 100 }, size_t { 2047 } })
                EXPECT_NEAR (posted[2047 - i], quantised[i] * gain, 1e-4 * gain) << label << " sample " << i;
        }

        // The cabinet panel's part: name, entry, curve.
        const auto curve = panelCurve (c.length);
        h->state().setPresetIRName (slot, "Imported");
        h->protocol().setIRCrcAndName (slot, "Imported");
        // The samples were queued by importIR; name, entry and curve complete the upload. The
        // uploaded notification waited for next comes only with the curve.
        h->protocol().loadIRCurve (slot, curve.data(), false);
        ASSERT_TRUE (h->bus.waitPosted (NOTIFY_IR_UPLOADED)) << label;
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        EXPECT_EQ (sentWith (*h, CMD_IR_SAMPLES, SUB_SET).size(), 64u) << label;
        // Curves are written on all models in the table, also on the KR212, from which they cannot
        // be read back.
        EXPECT_EQ (sentWith (*h, CMD_IR_CURVE, SUB_SET).size(), 10u) << label;
        EXPECT_EQ (deviceSamples (*h, false, slot), posted) << label;
        EXPECT_EQ (deviceCurve (*h, false, slot), curve) << label;
        {
            const auto lock = h->device->lockState();
            EXPECT_EQ (juce::String (reinterpret_cast<const char*> (h->profile().irEntries[slot].data() + 4)), "Imported");
        }

        // On 29 the panel caches the record; the next entry read then finds it current.
        const auto record = IRFileRecord::make (slot, "Imported", posted.data(), curve.data());
        // There is no panel in this test, so it stores the record itself. Without it the entry
        // read below would find nothing current and download the response again.
        ASSERT_TRUE (h->state().writePresetIRFile (&record));
        // Empties the device's log, so that the check for sample requests covers the entry read
        // alone.
        h->device->clearLogs();
        h->protocol().getIRCrcAndName (slot);
        ASSERT_TRUE (h->engine.waitQueueEmpty());
        EXPECT_TRUE (sentWith (*h, CMD_IR_SAMPLES, SUB_GET).empty()) << label;

        // Exported again: the file's samples are the levelled response in time order.
        const auto exported = krfiles::documents().getChildFile ("exported.wav");
        exported.deleteFile();
        ui.saveAs = exported;
        // Starts at a status that this export cannot end with, so a change of value shows that the
        // callback has run.
        FileStatus result = FileStatus::missing;
        h->protocol().getIR (slot, true, [&result] (FileStatus s) { result = s; });
        ASSERT_TRUE (waits::until ([&] { return result != FileStatus::missing; })) << label;
        EXPECT_EQ (result, FileStatus::ok);
        EXPECT_EQ (ui.dialogTitle, "Save As IR File");
        EXPECT_EQ (ui.dialogPatterns, "*.wav");
        EXPECT_EQ (ui.dialogInitial.getFileName(), "Imported.wav");
        // 6188 = 44 bytes of header + 2048 samples of three bytes, which makes the export a 24-bit
        // mono file.
        EXPECT_EQ (exported.getSize(), 6188);

        juce::MemoryBlock data;
        exported.loadFileAsData (data);
        const auto expected = irdata::makeWavFile (posted.data());
        EXPECT_EQ (data, expected) << label;
        EXPECT_GE (h->bus.count (NOTIFY_CABINET_REFRESH), 1);
    }
}

TEST_F (ProtocolIR, SilentTruncatedAndNonAudioFilesGiveTheFormatErrorAndChangeNothing)
{
    auto h = krfiles::startDevice (sim::krKr58());
    // Storage and temporary files are recorded after start-up, so what start-up itself cached does
    // not count as a change.
    const auto storageBefore = krfiles::snapshotFolder (krfiles::documents());
    const auto conversionsBefore = temporaryConversions().size();

    const auto silent = audioFile ("silent.wav");
    ASSERT_TRUE (krfiles::writeAudio (silent, 48000.0, 24, 1, std::vector<float> (2048, 0.0f)));

    const auto whole = audioFile ("whole.wav");
    ASSERT_TRUE (krfiles::writeAudio (whole, 44100.0, 16, 2, krfiles::decayingResponse (2048, 3)));
    juce::MemoryBlock wav;
    whole.loadFileAsData (wav);
    const auto truncated = audioFile ("truncated.wav");
    // 30 bytes do not even cover the 44 of a plain WAV header, so the name and the first bytes
    // look right but there are no samples to read.
    truncated.replaceWithData (wav.getData(), 30);

    const auto text = audioFile ("notes.wav");
    text.replaceWithText ("This is not audio at all, only text that happens to end in .wav\n");

    const auto missing = audioFile ("missing.wav");
    missing.deleteFile();

    // Headers that claim a huge length: refused, or read only as far as the response needs.
    const auto longClaim = audioFile ("long-claim.flac");
    // FLAC keeps the total number of samples in 36 bits, so this is the largest length a header
    // can claim: over 16 days at 48 kHz. Reserving memory for it would fail.
    const auto flac = hostile::flac (48000, ((juce::uint64) 1 << 36) - 1);
    longClaim.replaceWithData (flac.getData(), flac.getSize());
    const auto hugeRate = audioFile ("huge-rate.wav");
    // 1536000 Hz is 32 times the device's rate, and the header also claims nearly 2 GB of data.
    const auto hugeRateBytes = hostile::wav (1536000, 1, 0x7ffffff0u, 300);
    hugeRate.replaceWithData (hugeRateBytes.getData(), hugeRateBytes.getSize());

    // A format chunk that claims more than the 24-byte file holds.
    const auto cutHeader = audioFile ("cut-header.wav");
    const auto cutBytes = hostile::cutFmt (0xfffe, 40, 4);
    cutHeader.replaceWithData (cutBytes.getData(), cutBytes.getSize());

    // Both import paths have to give the same text for each file, including the silent one: it can
    // be read, but a magnitude of zero leaves no gain that would level it.
    for (const auto& file : { silent, truncated, text, missing, longClaim, hugeRate, cutHeader })
    {
        EXPECT_EQ (h->protocol().importIR (3, file), "file format error") << file.getFileName();
        EXPECT_EQ (h->protocol().importCollectionIR (2, file), "file format error") << file.getFileName();
    }

    // Lets whatever was queued go out first; only then does an empty log show that no import sent
    // anything.
    ASSERT_TRUE (h->engine.sentAndAnswered());
    EXPECT_TRUE (h->device->received().empty());
    EXPECT_EQ (h->bus.count (NOTIFY_IR_IMPORTED), 0);
    EXPECT_EQ (h->bus.count (NOTIFY_COLLECTION_IR_IMPORTED), 0);
    EXPECT_EQ (krfiles::snapshotFolder (krfiles::documents()), storageBefore);
    // A conversion file has to be removed when the import fails as well, not just after a success.
    EXPECT_EQ (temporaryConversions().size(), conversionsBefore);
}

TEST_F (ProtocolIR, AResponseBehindAHugePaddingChunkSendsThePlainFilesSamples)
{
    // The import copies a file already in the device's form; the copy it loads is now the
    // header, format and samples alone, and the device gets what the plain file gives it.
    auto h = krfiles::startDevice (sim::krKr58());
    const auto plain = audioFile ("plain.wav");
    const auto plainBytes = hostile::wavWith ({}, {});
    ASSERT_TRUE (plain.replaceWithData (plainBytes.getData(), plainBytes.getSize()));
    const auto padded = audioFile ("padded.wav");
    // 300 << 20 is 300 MiB of padding. It is written sparsely, so the test does not have to write
    // that much data.
    ASSERT_TRUE (hostile::writeSparselyPadded (padded, (juce::int64) 300 << 20));

    ASSERT_EQ (h->protocol().importIR (3, plain), "");
    ASSERT_EQ (h->protocol().importIR (4, padded), "");
    ASSERT_TRUE (h->engine.sentAndAnswered());
    const auto sent = deviceSamples (*h, false, 3);
    // deviceSamples returns an empty vector for a slot without samples. Without this check, two
    // failed uploads would compare equal below.
    ASSERT_EQ (sent.size(), 2048u);
    EXPECT_EQ (deviceSamples (*h, false, 4), sent);
    padded.deleteFile();
    plain.deleteFile();
}

TEST_F (ProtocolIR, ReadingAWavImageKeepsBufferOrderAndTellsWhatIsWrong)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Filled with 9 so that the zeros checked below must have been written by readIRWav and cannot
    // be left over.
    std::vector<float> out (2048, 9.0f);

    // 1,000 samples at 48 kHz: zeros after the end, which buffer order puts first.
    const auto shortFile = audioFile ("short.wav");
    std::vector<float> ramp (1000);
    // Multiples of 1/1024 below 1 are exact in a float and in a 32-bit file, so the results can be
    // compared for equality.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i + 1) / 1024.0f;
    ASSERT_TRUE (krfiles::writeAudio (shortFile, 48000.0, 32, 1, ramp));
    juce::MemoryBlock data;
    shortFile.loadFileAsData (data);
    // The return value is the length of the filled buffer, not the 1000 samples in the file.
    // Failures are negative: -1 for a rate other than 48 kHz, -2 for data that is no audio file.
    EXPECT_EQ (PelMidiTransmissionBase::readIRWav (data.getData(), data.getSize(), formats, out.data()), 2048);
    EXPECT_EQ (out[2047], ramp[0]);
    EXPECT_EQ (out[2047 - 999], ramp[999]);
    EXPECT_EQ (out[0], 0.0f);
    // The last of the zeros: the file's final sample sits at 2047 - 999 = 1048, so indexes 0 to
    // 1047 are padding.
    EXPECT_EQ (out[1047], 0.0f);

    const auto otherRate = audioFile ("other-rate.wav");
    ASSERT_TRUE (krfiles::writeAudio (otherRate, 44100.0, 24, 1, ramp));
    // loadFileAsData appends to the block, so without the reset the first file would still stand
    // in front and be read again.
    data.reset();
    otherRate.loadFileAsData (data);
    EXPECT_EQ (PelMidiTransmissionBase::readIRWav (data.getData(), data.getSize(), formats, out.data()), -1);

    const char garbage[] = "garbage bytes";
    EXPECT_EQ (PelMidiTransmissionBase::readIRWav (garbage, sizeof (garbage), formats, out.data()), -2);
    EXPECT_EQ (PelMidiTransmissionBase::readIRWav (nullptr, 0, formats, out.data()), -2);
}

//==============================================================================
TEST_F (ProtocolIR, ExportReportsACancelledDialogAndAFailedWrite)
{
    krfiles::RecordingUi ui;
    auto h = krfiles::startDevice (sim::krKr58());
    const auto folderInTheWay = krfiles::documents().getChildFile ("not-a-folder");
    // A plain file where the export expects a folder: nothing can be created beneath it, which
    // makes the write fail on any platform.
    folderInTheWay.replaceWithText ("file");

    struct Case
    {
        juce::File chosen;
        FileStatus result;
        int refreshes;
    };

    // An empty File is what the dialog gives when the user cancels. Both ways of failing still
    // post one refresh, so that the panel does not stay in its waiting state.
    for (const auto& c : { Case { {}, FileStatus::cancelled, 1 },
                           Case { folderInTheWay.getChildFile ("export.wav"), FileStatus::unwritable, 1 } })
    {
        // Cleared for each case, as the refresh of the one before would be counted too.
        h->bus.clear();
        ui.saveAs = c.chosen;
        FileStatus result = FileStatus::missing;
        h->protocol().getIR (3, true, [&result] (FileStatus s) { result = s; });
        ASSERT_TRUE (waits::until ([&] { return result != FileStatus::missing; }));
        // The callback can come before the remaining work is done, so the queue has to settle
        // before the notifications are counted.
        ASSERT_TRUE (h->engine.sentAndAnswered());

        EXPECT_EQ (result, c.result) << c.chosen.getFullPathName();
        EXPECT_EQ (h->bus.count (NOTIFY_CABINET_REFRESH), c.refreshes) << c.chosen.getFullPathName();
        if (c.chosen != juce::File())
        {
            EXPECT_FALSE (c.chosen.existsAsFile());
        }
    }
}

TEST_F (ProtocolIR, ExportTakesWavInAnyCaseAndAddsItWhenMissing)
{
    krfiles::RecordingUi ui;
    auto h = krfiles::startDevice (sim::krKr58());
    const auto docs = krfiles::documents();

    struct Case
    {
        const char* typed;
        const char* written;
    };

    // The ending is compared without regard to case and the typed spelling is kept. A different
    // ending is not replaced: room.v2 becomes room.v2.wav and not room.wav.
    for (const auto& c : { Case { "upper.WAV", "upper.WAV" }, Case { "mixed.Wav", "mixed.Wav" }, Case { "plain.wav", "plain.wav" },
                           Case { "bare", "bare.wav" }, Case { "room.v2", "room.v2.wav" } })
    {
        const auto typed = docs.getChildFile (c.typed);
        const auto written = docs.getChildFile (c.written);
        ui.saveAs = typed;
        FileStatus result = FileStatus::missing;
        h->protocol().getIR (3, true, [&result] (FileStatus s) { result = s; });
        ASSERT_TRUE (waits::until ([&] { return result != FileStatus::missing; }));

        EXPECT_EQ (result, FileStatus::ok) << c.typed;
        ASSERT_TRUE (written.existsAsFile()) << c.typed;
        EXPECT_EQ (written.getSize(), 6188) << c.typed;
        // Where an ending was added, the file must exist under the new name only; no empty file
        // may be left at the typed one.
        if (typed != written)
        {
            EXPECT_FALSE (typed.exists()) << c.typed;
        }
    }
}

TEST_F (ProtocolIR, EveryExportAskedForRunsWhateverDownloadsFollowIt)
{
    krfiles::RecordingUi ui;
    auto h = krfiles::startDevice (sim::krKr212());
    ui.saveAs = krfiles::documents().getChildFile ("first.wav");
    // Start-up has already cached slot 6. Without its record, the check at the end shows that the
    // second download stored a new one.
    h->state().deletePresetIRFile (6);

    FileStatus result = FileStatus::missing;
    h->protocol().getIR (3, true, [&result] (FileStatus s) { result = s; });
    // Queued while the export is still under way. The wish to export and its callback have to stay
    // with slot 3; if the later call replaced them, the dialog would be missing or the file would
    // hold slot 6.
    h->protocol().getIR (6, false);
    ASSERT_TRUE (waits::until ([&] { return result != FileStatus::missing; }));
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    EXPECT_EQ (result, FileStatus::ok);
    EXPECT_EQ (ui.dialogs, 1);
    juce::MemoryBlock data;
    ui.saveAs.loadFileAsData (data);
    // Compared with what the device holds for slot 3, so an export of the wrong slot fails
    // although its size would be right.
    EXPECT_EQ (data, irdata::makeWavFile (deviceSamples (*h, false, 3).data()));

    // The plain download behind it stored its record (KR212 reads no curves).
    const auto record = h->state().readPresetIRFile (6);
    EXPECT_EQ (record.getSlot(), 6);
    std::vector<float> samples (2048);
    record.getSamples (samples.data());
    EXPECT_EQ (samples, deviceSamples (*h, false, 6));
}

TEST_F (ProtocolIR, DeleteEmptiesTheSlotEverywhere)
{
    for (const auto& model : allModels())
    {
        auto h = krfiles::startDevice (model);
        // Makes sure that there is a record to delete, or its absence below would prove nothing.
        ASSERT_TRUE (h->state().getPresetIRFilePath (6).existsAsFile());

        h->protocol().deleteIR (6);
        // The refresh is the last of the three notifications, so once it is posted the list
        // compared below is complete.
        ASSERT_TRUE (h->bus.waitPosted (NOTIFY_CABINET_REFRESH)) << model.name;

        EXPECT_EQ (h->state().getPresetIRName (6), "--------");
        EXPECT_FALSE (h->state().hasPresetIR (6));
        EXPECT_FALSE (h->state().getPresetIRFilePath (6).existsAsFile());
        // The order counts: the new name is announced first, then the deletion, then the refresh.
        EXPECT_EQ (h->bus.ids(), (std::vector<int> { NOTIFY_IR_NAME_CHANGED, NOTIFY_USER_IR_DELETED, NOTIFY_CABINET_REFRESH }));
        const auto lock = h->device->lockState();
        EXPECT_EQ (h->profile().irEntries[6][0], 0) << model.name;
    }
}

TEST_F (ProtocolIR, AnEntryReadOfANumberThatIsNoPresetOfTheModelTellsItsCallerAndStoresNothing)
{
    auto h = krfiles::startDevice (sim::krKr212());
    // Slots are numbered from zero, so the count itself is the first number that is no preset.
    const int count = h->state().getModel().presetCount;
    // The last valid slot is the one a number clamped to the range would overwrite, so its entry
    // is kept for comparison.
    const auto lastEntry = h->state().getPresetIREntryCopy (static_cast<uint8_t> (count - 1));
    {
        // A device that answers for one slot more than the model has.
        const auto lock = h->device->lockState();
        auto extra = h->profile().irEntries.back();
        // A CRC that is not zero makes the extra slot look filled; storing it would normally lead
        // to a download.
        extra[0] = 1;
        h->profile().irEntries.push_back (extra);
    }

    // Atomic, because the callback may run on another thread than the waiting test.
    std::atomic<int> failed { 0 }, done { 0 };
    h->protocol().getIRCrcAndName (static_cast<uint8_t> (count), [&] (int status, void*, unsigned int) {
        ++(status == PelMidiTransmissionBase::statusDone ? done : failed);
    });
    ASSERT_TRUE (waits::until ([&] { return failed.load() + done.load() > 0; })) << "the caller is never told";
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    // Told exactly once, and with a failure. Silence would leave the caller waiting, and
    // statusDone would claim that an entry had been stored.
    EXPECT_EQ (failed.load(), 1);
    EXPECT_EQ (done.load(), 0);
    EXPECT_TRUE (h->state().getPresetIREntryCopy (static_cast<uint8_t> (count - 1)) == lastEntry);
    EXPECT_TRUE (sentWith (*h, CMD_IR_SAMPLES, SUB_GET).empty()) << "nothing downloaded for it";
}

TEST_F (ProtocolIR, PasteCopiesTheEntryAndTheCachedRecord)
{
    auto h = krfiles::startDevice (sim::krKr58());
    const auto source = h->state().readPresetIRFile (3);

    h->protocol().pasteToIR (3, 10);
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_IR_PASTED));

    EXPECT_EQ (h->state().getPresetIREntryCopy (10), h->state().getPresetIREntryCopy (3));
    const auto pasted = h->state().readPresetIRFile (10);
    EXPECT_EQ (pasted.getSlot(), 10);
    // The first four bytes hold the slot number and differ on purpose, 3 and 10; from byte 4 on
    // the two records must be identical.
    EXPECT_EQ (0, std::memcmp (pasted.bytes + 4, source.bytes + 4, IRFileRecord::size - 4));
    EXPECT_EQ (deviceSamples (*h, false, 10), deviceSamples (*h, false, 3));

    // From a slot without a record: no empty record for the target, which takes what the
    // device reports for it (here the source's emptiness).
    ASSERT_FALSE (h->state().getPresetIRFilePath (4).existsAsFile());
    h->protocol().pasteToIR (4, 11);
    // The bus was not cleared after the first paste, so the second notification is the one to wait
    // for.
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_IR_PASTED, 2));
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    EXPECT_FALSE (h->state().getPresetIRFilePath (11).existsAsFile());
    const auto lock = h->device->lockState();
    IREntry reported;
    // Compares with the device's own entry rather than with a fixed empty one, since the program
    // has to adopt what the device reports.
    std::memcpy (reported.bytes, h->profile().irEntries[11].data(), IREntry::size);
    EXPECT_EQ (h->state().getPresetIREntryCopy (11), reported);
}

//==============================================================================
TEST_F (ProtocolIR, CollectionImportDeleteAndApply)
{
    // Slot 2 goes through import, apply and copy, then slot 3 is deleted. Start-up has cached the
    // collection, so slot 3 has a record to lose.
    for (const auto& model : allModels())
    {
        auto h = krfiles::startDevice (model);
        const auto file = audioFile ("collection.wav");
        ASSERT_TRUE (krfiles::writeAudio (file, 48000.0, 24, 1, krfiles::decayingResponse (2048, 11)));

        // Import into collection slot 2: 19 (not 18), 64 sample blocks, then the panel's
        // name, entry and curve; no 29.
        constexpr uint8_t slot = 2;
        ASSERT_EQ (h->protocol().importCollectionIR (slot, file), "") << model.name;
        EXPECT_EQ (h->bus.count (NOTIFY_COLLECTION_IR_IMPORTED), 1);
        EXPECT_EQ (h->bus.count (NOTIFY_IR_IMPORTED), 0);
        std::vector<float> posted;
        for (const auto& e : h->bus.entries())
            if (e.id == NOTIFY_COLLECTION_IR_IMPORTED)
                posted = krfiles::floatsOf (e.payload);

        const auto curve = panelCurve (2);
        // The same three steps as for a preset's response, but with the collection's calls. The
        // name goes into the program's state, the entry and the curve to the device.
        h->state().setCollectionIRName (slot, "Room");
        h->protocol().setCollectionIRCrcAndName (slot, "Room");
        h->protocol().loadCollectionIRCurve (slot, curve.data());
        ASSERT_TRUE (h->engine.sentAndAnswered());

        EXPECT_EQ (sentWith (*h, CMD_COLLECTION_SAMPLES, SUB_SET).size(), 64u);
        EXPECT_EQ (sentWith (*h, CMD_COLLECTION_ENTRY, SUB_SET).size(), 1u);
        EXPECT_EQ (sentWith (*h, CMD_COLLECTION_CURVE, SUB_SET).size(), 10u);
        // The collection has no notification for a finished upload, so the test waits for the
        // queue instead.
        EXPECT_EQ (h->bus.count (NOTIFY_IR_UPLOADED), 0);
        EXPECT_EQ (deviceSamples (*h, true, slot), posted) << model.name;
        EXPECT_EQ (deviceCurve (*h, true, slot), curve) << model.name;

        // The panel caches it on 19; applying it gives the current preset entry and record.
        const auto record = IRFileRecord::make (slot, "Room", posted.data(), curve.data());
        ASSERT_TRUE (h->state().writeCollectionIRFile (&record));
        const auto current = h->state().getCurrentPresetIndex();
        // Applying takes two steps: this call makes the device load the slot into its current
        // preset, and the next copies entry and record on the program's side. With only one of
        // them the two would disagree.
        h->protocol().applyCollectionIR (slot);
        h->state().copyCollectionIRToCurrentPreset (slot);
        ASSERT_TRUE (h->engine.waitQueueEmpty());

        EXPECT_EQ (h->state().getPresetIRName (current), "Room") << model.name;
        const auto applied = h->state().readPresetIRFile (current);
        EXPECT_EQ (applied.getSlot(), current);
        EXPECT_EQ (0, std::memcmp (applied.bytes + 4, record.bytes + 4, IRFileRecord::size - 4));
        EXPECT_EQ (deviceSamples (*h, false, current), posted);

        // Delete slot 3.
        h->bus.clear();
        ASSERT_TRUE (h->state().getCollectionIRFilePath (3).existsAsFile()) << model.name;
        h->protocol().deleteCollectionIR (3);
        ASSERT_TRUE (h->bus.waitPosted (NOTIFY_COLLECTION_IR_DELETED));
        const auto deleted = h->state().getCollectionIREntryCopy (3);
        EXPECT_EQ (deleted.getCrc(), 0u);
        EXPECT_EQ (deleted.getName(), "--------");
        EXPECT_FALSE (h->state().getCollectionIRFilePath (3).existsAsFile());
        for (const auto& e : h->bus.entries())
            if (e.id == NOTIFY_COLLECTION_IR_DELETED)
            {
                // The payload is the slot number in a single byte, which is how a listener learns
                // which slot was emptied.
                EXPECT_EQ (e.payload, std::vector<juce::uint8> { 3 });
            }
    }
}

TEST_F (ProtocolIR, DeviceReportOfAnAppliedCollectionCopiesEntryAndRecord)
{
    auto h = krfiles::startDevice (sim::krKr58());
    const auto current = h->state().getCurrentPresetIndex();
    const auto collection = h->state().readCollectionIRFile (5);
    ASSERT_TRUE (collection.getEntry().hasResponse());

    // The device reports by itself that it has loaded collection slot 5 into its current preset.
    // The program has the slot cached, so it can copy entry and record without a download.
    h->device->sendUnsolicited (sim::KrFamilyProfile::notification (CMD_COLLECTION_ENTRY, SUB_GET, { 5 }));
    ASSERT_TRUE (waits::until ([&] { return h->state().getPresetIRName (current) == "Collection 6"; }));
    ASSERT_TRUE (h->engine.sentAndAnswered());

    const auto record = h->state().readPresetIRFile (current);
    EXPECT_EQ (record.getSlot(), current);
    // Everything behind the slot number is taken over unchanged; the number becomes that of the
    // current preset.
    EXPECT_EQ (0, std::memcmp (record.bytes + 4, collection.bytes + 4, IRFileRecord::size - 4));
}

TEST_F (ProtocolIR, DeviceReportOfAnAppliedEmptyCollectionSlotKeepsThePresetsResponseAndAsksTheDevice)
{
    for (const auto& model : allModels())
    {
        SCOPED_TRACE (model.name);
        // The current preset holds a response; the reported slot was never filled.
        constexpr uint8_t presetWithResponse = 3;
        auto h = krfiles::startDevice (model, false,
                                       [] (sim::KrFamilyProfile& p) { p.deviceState[0] = presetWithResponse; });
        int empty = -1;
        // Which slots were never filled depends on the model, so the first one is looked up; the
        // loop stops as soon as empty is set.
        for (int s = 0; s < h->state().getModel().collectionSlots && empty < 0; ++s)
            if (h->profile().isNeverFilledCollectionSlot (s))
                empty = s;
        ASSERT_GE (empty, 0);
        ASSERT_FALSE (h->state().getCollectionIREntryCopy ((uint8_t) empty).hasResponse());
        const auto current = h->state().getCurrentPresetIndex();
        ASSERT_EQ (current, presetWithResponse);
        const auto entryBefore = h->state().getPresetIREntryCopy (current);
        const auto recordBefore = h->state().readPresetIRFile (current);
        // The preset must have something to lose, or keeping it could not be told from emptying
        // it.
        ASSERT_TRUE (recordBefore.getEntry().hasResponse());

        const auto report = sim::KrFamilyProfile::notification (CMD_COLLECTION_ENTRY, SUB_GET, { (uint8_t) empty });
        h->device->sendUnsolicited (report);
        ASSERT_TRUE (waits::until ([&] { return ! sentWith (*h, CMD_IR_ENTRY, SUB_GET).empty(); }));
        ASSERT_TRUE (h->engine.sentAndAnswered());

        // The device's answer about the preset is what the preset keeps: here its response.
        const auto reads = sentWith (*h, CMD_IR_ENTRY, SUB_GET);
        ASSERT_EQ (reads.size(), 1u);
        // Byte 6 follows F0 43 58 70, command and sub-command and holds the slot asked for: the
        // current preset, not the reported collection slot.
        EXPECT_EQ (reads[0][6], current);
        // The entry read is the only request. As the answer agrees with the cached record, no
        // download follows.
        EXPECT_EQ (sim::requestsWithoutResends (*h->device).size(), 1u);
        EXPECT_TRUE (h->state().getPresetIREntryCopy (current) == entryBefore);
        EXPECT_TRUE (h->state().readPresetIRFile (current) == recordBefore);
    }
}

TEST_F (ProtocolIR, DeviceReportOfAnAppliedSlotWhoseSamplesTheProgramLacksFetchesThePresetsResponse)
{
    for (const auto& model : allModels())
    {
        SCOPED_TRACE (model.name);
        auto h = krfiles::startDevice (model);
        const auto current = h->state().getCurrentPresetIndex();
        constexpr uint8_t slot = 5;
        // The entry is still known although its record is about to go. That is the difference from
        // the empty slot above: the program knows the name but has no samples to copy.
        ASSERT_TRUE (h->state().getCollectionIREntryCopy (slot).hasResponse());
        const auto name = h->state().getCollectionIRName (slot);

        // The slot's record is gone (a download cut short); the device loads the slot into its
        // current preset and says so.
        h->state().deleteCollectionIRFile (slot);
        {
            const auto lock = h->device->lockState();
            auto& p = h->profile();
            // Brings the device into the state it would be in after loading the slot, since the
            // notification below only reports this and does not cause it.
            p.irEntries[current] = p.collectionEntries[slot];
            p.irSamples[current] = p.collectionSamples[slot];
        }
        h->device->sendUnsolicited (sim::KrFamilyProfile::notification (CMD_COLLECTION_ENTRY, SUB_GET, { slot }));
        // The entry read shows that the program went to the device; the downloads follow from the
        // answer, so the queue has to settle after it.
        ASSERT_TRUE (waits::until ([&] { return ! sentWith (*h, CMD_IR_ENTRY, SUB_GET).empty(); }));
        ASSERT_TRUE (h->engine.sentAndAnswered());

        // The preset's record holds what the device holds, never an empty response.
        EXPECT_EQ (h->state().getPresetIRName (current), name);
        const auto record = h->state().readPresetIRFile (current);
        ASSERT_TRUE (record.getEntry().hasResponse());
        EXPECT_EQ (record.getSlot(), current);
        EXPECT_EQ (record.getEntry().getName(), name);
        std::vector<float> samples (2048);
        record.getSamples (samples.data());
        // Taken from the device's preset slot and not from the collection, because that is where
        // the program has to fetch them.
        EXPECT_EQ (samples, deviceSamples (*h, false, current));
    }
}

TEST_F (ProtocolIR, SavedPresetNotificationGivesTheTargetACopyOfTheRecord)
{
    auto h = krfiles::startDevice (sim::krKr58());
    {
        const auto lock = h->device->lockState();
        h->profile().deviceState[0] = 3;
        // A save on the device copies the entry along with the preset. With equal entries the
        // program's copy agrees with what the device reports for preset 20.
        h->profile().irEntries[20] = h->profile().irEntries[3];
    }
    // The program takes the source of the save from its own current preset, so it has to be 3 here
    // as on the device.
    h->state().setCurrentPresetIndex (3);
    // Without this, a record left by start-up would end the wait below before the notification had
    // any effect.
    h->state().deletePresetIRFile (20);

    h->device->sendUnsolicited (sim::KrFamilyProfile::notification (CMD_PRESET, SUB_GET, { 20 }));
    ASSERT_TRUE (waits::until ([&] { return h->state().getPresetIRFilePath (20).existsAsFile(); }));
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    const auto copy = h->state().readPresetIRFile (20);
    EXPECT_EQ (copy.getSlot(), 20);
    EXPECT_EQ (copy.getEntry().getName(), h->profile().irNameOf (3));
    // The source keeps its record: the file is copied, not moved.
    EXPECT_TRUE (h->state().getPresetIRFilePath (3).existsAsFile());
}
