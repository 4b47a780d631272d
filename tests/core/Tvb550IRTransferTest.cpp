// TVB-550 impulse responses: the packet layout, uploads of WAV files and of preset-file
// blocks, downloads and their WAV export, and hostile packets from the device.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>

#include "HostileAudio.h"
#include "protocol/IRFileRecord.h"
#include "protocol/IRWavFile.h"
#include "spectrum/IRNormalizer.h"
#include "support/sim/Tvb550Harness.h"

namespace
{
using Bytes = std::vector<uint8_t>;
using Packet = Bytes;

// A tail shorter than 128 bytes is dropped, so a packet count alone does not show stray bytes at
// the end of a transfer. The bound is written as a sum because the size is unsigned: with an empty
// transfer, subtracting 128 from it would wrap to a huge number.
std::vector<Packet> split (const Bytes& transfer)
{
    std::vector<Packet> packets;
    for (size_t at = 0; at + 128 <= transfer.size(); at += 128)
        packets.emplace_back (transfer.begin() + (long) at, transfer.begin() + (long) at + 128);
    return packets;
}

// The element count is fixed at 2048 and not taken from the vector, so callers must pass 2048
// floats. The raw output is cut up at once, so the tests index packets: 0 is the start packet, 1
// to 84 carry data, 85 is the summary and 86 the end.
std::vector<Packet> build (const std::vector<float>& samples, int slot)
{
    Bytes out;
    IRPacketBuilder::getInstance()->buildTransfer (out, "name", samples.data(), slot, 2048);
    return split (out);
}

Bytes blockOf (const std::vector<float>& samples)
{
    Bytes b (8192);
    // The copy length comes from the block, 2048 floats of 4 bytes, so a shorter vector would be
    // read past its end.
    std::memcpy (b.data(), samples.data(), b.size());
    return b;
}

// The same seed gives the same samples, so a failing run can be repeated. The values lie from
// -scale up to just below +scale: nextFloat() gives 0 to just under 1, which becomes -1 to just
// under 1 before the scaling.
std::vector<float> randomSamples (int seed, float scale = 0.5f)
{
    juce::Random r (seed);
    std::vector<float> s (2048);
    for (auto& v : s)
        v = (r.nextFloat() * 2.0f - 1.0f) * scale;
    return s;
}

/** Writes a mono WAV file of the given samples (time order). */
juce::File writeWav (const juce::String& name, const std::vector<float>& samples, double rate = 48000.0, int bits = 24)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // A juce::FileOutputStream opened on an existing file continues at its end, so a file left by
    // an earlier run has to go first.
    file.deleteFile();

    juce::WavAudioFormat wav;
    // The writer takes over the stream. It is destroyed when the function returns, which completes
    // the header and closes the file, so callers always get a finished file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, bits, {}, 0));
    const float* channels[] = { samples.data() };
    writer->writeFromFloatArrays (channels, 1, (int) samples.size());
    return file;
}

//==============================================================================
TEST (Tvb550IRPackets, SilenceMakesEightySevenPacketsWithZeroSums)
{
    const auto packets = build (std::vector<float> (2048, 0.0f), 5);
    ASSERT_EQ (packets.size(), 87u);

    EXPECT_EQ (packets.front()[7], 0x50);
    EXPECT_EQ (packets.front()[11], 5);
    EXPECT_EQ (Bytes (packets.front().begin() + 8, packets.front().begin() + 11), (Bytes { 0, 0, 0 }));

    // 84 data packets are needed because 83 * 98 = 8134 bytes fall short of the 8192-byte block,
    // while 84 * 98 = 8232 cover it. With the start, summary and end packets that makes 87.
    for (int k = 0; k < 84; ++k)
    {
        const auto& p = packets[(size_t) (1 + k)];
        EXPECT_EQ (p[7], 0x58);
        EXPECT_EQ (p[123], 0);
        EXPECT_EQ (p[124], 0);
        EXPECT_EQ ((p[125] << 7) | p[126], k);
        // The offset is spread over three 7-bit bytes, highest first. For k = 83 it is 8134 = 63 *
        // 128 + 70, sent as 0x00, 0x3F, 0x46.
        EXPECT_EQ ((p[8] << 14) | (p[9] << 7) | p[10], k * 98);
    }

    const auto& summary = packets[85];
    // The summary has the same type byte 0x58 as a data packet. Only its offset of three 0x7F
    // bytes tells them apart, a value that no data packet of a transfer reaches.
    EXPECT_EQ (Bytes (summary.begin() + 7, summary.begin() + 15), (Bytes { 0x58, 0x7F, 0x7F, 0x7F, 0, 0, 0, 0 }));
    EXPECT_EQ (summary[25], 5);
    EXPECT_EQ (summary[125], 0x00);
    // 0x54 is 84: the summary stands at the index after the last data packet's 83.
    EXPECT_EQ (summary[126], 0x54);

    EXPECT_EQ (Bytes (packets[86].begin() + 7, packets[86].begin() + 11), (Bytes { 0x50, 0x7F, 0x7F, 0x7F }));

    for (const auto& p : packets)
    {
        EXPECT_EQ (Bytes (p.begin(), p.begin() + 7), (Bytes { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x70 }));
        EXPECT_EQ (p[127], 0xF7);
        // Between 0xF0 and 0xF7 a system-exclusive message may hold only bytes below 0x80, which
        // is why offsets, sums and sample bytes are all split into 7-bit parts.
        for (size_t i = 1; i < 127; ++i)
            ASSERT_LT (p[i], 0x80);
    }
}

TEST (Tvb550IRPackets, LastDataPacketCarriesTheBlocksEndAndFortyZeros)
{
    std::vector<float> samples (2048);
    // As a float this pattern is not a number, so the test passes only if the builder moves bytes
    // and does no arithmetic on the samples.
    std::memset (samples.data(), 0xFF, samples.size() * sizeof (float));   // every byte 0xFF

    const auto packets = build (samples, 0);
    const auto& last = packets[84];
    EXPECT_EQ (Bytes (last.begin() + 8, last.begin() + 11), (Bytes { 0x00, 0x3F, 0x46 }));

    const auto decoded = IRPacketBuilder::decodeDataPacket (last.data());
    // The sum here is 58 * 255 = 14,790, which still fits in the two 7-bit sum bytes.
    EXPECT_TRUE (decoded.sumMatches);
    // The last packet starts at byte 8134, so 8192 - 8134 = 58 of its 98 bytes belong to the block
    // and the other 40 are padding.
    for (int i = 0; i < 98; ++i)
        EXPECT_EQ (decoded.bytes[(size_t) i], i < 58 ? 0xFF : 0x00) << i;
}

TEST (Tvb550IRPackets, ATopBitTravelsInTheHighBitByte)
{
    std::vector<float> samples (2048, 0.0f);
    auto* bytes = reinterpret_cast<uint8_t*> (samples.data());
    bytes[0] = 0x80;   // first byte of group 0
    bytes[13] = 0x81;  // seventh byte of group 1

    const auto packets = build (samples, 0);
    const auto& p = packets[1];
    // The 98 bytes travel as 14 groups of seven. Bytes 11 to 24 hold one high-bit byte for each
    // group, and bytes 25 to 122 hold the low seven bits. A group's first byte has its top bit in
    // bit 6 and its seventh in bit 0, so 0x80 in group 0 gives 0x40, and 0x81 in group 1 gives
    // 0x01 in both places.
    EXPECT_EQ (p[25], 0x00);
    EXPECT_EQ (p[11], 0x40);
    EXPECT_EQ (p[25 + 13], 0x01);
    EXPECT_EQ (p[12], 0x01);
    // The sum is taken over the full 8-bit values, not over the split ones: 0x80 + 0x81 = 257,
    // sent as 2 and 1.
    EXPECT_EQ ((p[123] << 7) | p[124], 0x80 + 0x81);
}

TEST (Tvb550IRPackets, BuilderAgreesWithTheDevicesOwnPacking)
{
    for (int seed : { 1, 2, 3 })
    {
        // Seed 3 reaches far beyond full scale. The simulated device packs the raw block, so the
        // two agree only if the builder neither clips nor scales.
        const auto samples = randomSamples (seed, seed == 3 ? 1e6f : 0.7f);
        EXPECT_EQ (build (samples, 17), sim::Tvb550Profile::transferPackets (blockOf (samples), 17)) << seed;
    }
}

TEST (Tvb550IRPackets, DataPacketsDecodeToTheirBytes)
{
    const auto samples = randomSamples (4);
    const auto block = blockOf (samples);
    const auto packets = build (samples, 1);

    // The buffer holds 8232 bytes, more than the block, because the last packet's 40 padding bytes
    // are copied as well. The comparison below stops at the block's 8192 bytes.
    Bytes rebuilt (84 * 98, 0);
    for (int k = 0; k < 84; ++k)
    {
        // The kind is checked before decoding because the summary also carries type 0x58, and its
        // offset would send the copy below far outside the buffer.
        ASSERT_EQ (IRPacketBuilder::classify (packets[(size_t) (1 + k)].data(), 128), IRPacketBuilder::PacketKind::data);
        const auto d = IRPacketBuilder::decodeDataPacket (packets[(size_t) (1 + k)].data());
        ASSERT_TRUE (d.sumMatches);
        std::copy (d.bytes.begin(), d.bytes.end(), rebuilt.begin() + d.offset);
    }

    EXPECT_TRUE (std::equal (block.begin(), block.end(), rebuilt.begin()));
    EXPECT_EQ (IRPacketBuilder::classify (packets[0].data(), 128), IRPacketBuilder::PacketKind::start);
    EXPECT_EQ (IRPacketBuilder::classify (packets[85].data(), 128), IRPacketBuilder::PacketKind::summary);
    EXPECT_EQ (IRPacketBuilder::classify (packets[86].data(), 128), IRPacketBuilder::PacketKind::end);
    // The content is a good end packet; only the stated length is one short. The length alone is
    // enough to make it invalid.
    EXPECT_EQ (IRPacketBuilder::classify (packets[86].data(), 127), IRPacketBuilder::PacketKind::invalid);
}

//==============================================================================
class Tvb550IRTransfers : public ::testing::Test
{
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works with a device
    // that has not settled.
    void SetUp() override { ASSERT_TRUE (h.startAndSettle()); }

    /** The slot's block as the device holds it, as floats. */
    std::vector<float> deviceBlock (int slot)
    {
        // The lock covers both the lookup and the copy, so the entry that was found cannot change
        // in between. A slot without a block comes back as zeros, which a caller cannot tell from
        // stored silence.
        const auto lock = h.device->lockState();
        std::vector<float> s (2048, 0.0f);
        auto found = h.profile().irBlocks.find (slot);
        if (found != h.profile().irBlocks.end())
            std::memcpy (s.data(), found->second.data(), 8192);
        return s;
    }

    /** Downloads a slot and saves it to `target` (the save dialog's answer). */
    bool download (int slot, const juce::File& target)
    {
        // The answer must be in place before the request, since the save dialog is asked during
        // the download. Clearing the bus first keeps a refresh from an earlier download from
        // ending the wait too soon.
        ui.answer = target;
        h.bus.clear();
        h.protocol().getIR ({}, slot);
        return h.bus.waitPosted (NOTIFY_CABINET_REFRESH);
    }

    static juce::File outFile (const juce::String& name)
    {
        // The folder is created and any old file removed, so a file found there later was written
        // by the test itself.
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tvb550-ir-tests").getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.deleteFile();
        return f;
    }

    sim::Tvb550Harness h;
    sim::Tvb550RecordingUi ui;
};

TEST_F (Tvb550IRTransfers, WavFileIsUploadedInPacketsAndStoredOnce)
{
    // 100 samples: the block's first 1,948 elements (the end of the response) stay 0.
    std::vector<float> wav (100);
    for (int i = 0; i < 100; ++i)
        wav[(size_t) i] = std::sin ((float) i * 0.3f) * std::exp (-(float) i * 0.03f) * 0.5f;
    const auto file = writeWav ("tvb550-import.wav", wav);

    // A successful import has to clear this text. Starting from an empty string would not show
    // whether the result was set at all.
    juce::String result = "unset";
    h.protocol().importIR (result, {}, 4, file);
    EXPECT_EQ (result, "");
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_IR_UPLOADED));
    // The wait runs until the traffic is finished, so that a second upload notice or further
    // packets would be there to be counted.
    ASSERT_TRUE (h.engine.sentAndAnswered());

    EXPECT_EQ (h.bus.count (NOTIFY_IR_UPLOADED), 1);
    // Repeated packets are left out, because a resend after a slow answer would make the exact
    // count of 87 fail at random.
    const auto sent = h.sentWithoutResends();
    ASSERT_EQ (sent.size(), 87u);
    for (const auto& p : sent)
        EXPECT_EQ (p.size(), 128u);

    {
        // The lock lives only in this block, so it is released before deviceBlock() takes it
        // again.
        const auto lock = h.device->lockState();
        EXPECT_EQ (h.profile().uploadsStored, 1);
        EXPECT_EQ (h.profile().lastUploadSlot, 4);
    }

    // The expected block: the file last sample first, at the import level.
    std::vector<float> expected (2048, 0.0f);
    // Sample 0 goes to element 2047 and sample 99 to element 1948, which leaves elements 0 to 1947
    // at zero.
    for (int i = 0; i < 100; ++i)
        expected[(size_t) (2047 - i)] = wav[(size_t) i];
    FFTHelper fft (2048, 16384);
    ASSERT_TRUE (normalizeImpulseResponse (fft, expected.data(), 2048));

    const auto stored = deviceBlock (4);
    for (int i = 0; i < 2048; ++i)
    {
        // Scaling keeps a zero at exactly zero, so the unused part is compared without tolerance.
        // The rest gets a relative tolerance, plus 1e-6 for elements near zero: the first file
        // sample is sin (0) = 0, where a relative tolerance alone would allow nothing.
        if (i < 1948)
            ASSERT_EQ (stored[(size_t) i], 0.0f) << i;
        else
            ASSERT_NEAR (stored[(size_t) i], expected[(size_t) i], 1e-4f * std::abs (expected[(size_t) i]) + 1e-6f) << i;
    }
}

TEST_F (Tvb550IRTransfers, AResponseBehindAHugePaddingChunkStoresThePlainFilesSamples)
{
    // The copy the import loads holds the file's header, format and samples, not its 300 MB of
    // padding; the device stores what the plain file gives it.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto plain = folder.getNonexistentChildFile ("tvb550-plain", ".wav");
    const auto plainBytes = hostile::wavWith ({}, {});
    ASSERT_TRUE (plain.replaceWithData (plainBytes.getData(), plainBytes.getSize()));
    const auto padded = folder.getNonexistentChildFile ("tvb550-padded", ".wav");
    ASSERT_TRUE (hostile::writeSparselyPadded (padded, (juce::int64) 300 << 20));

    juce::String result = "unset";
    h.protocol().importIR (result, {}, 4, plain);
    ASSERT_EQ (result, "");
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_IR_UPLOADED));
    ASSERT_TRUE (h.engine.sentAndAnswered());
    // The first result is copied before the second import starts, and the padded file goes to slot
    // 5, so the two cannot overwrite each other.
    const auto fromPlain = deviceBlock (4);

    result = "unset";
    h.protocol().importIR (result, {}, 5, padded);
    ASSERT_EQ (result, "");
    // The bus was not cleared, so the first upload's notice is still counted and the wait has to
    // ask for two.
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_IR_UPLOADED, 2));
    ASSERT_TRUE (h.engine.sentAndAnswered());
    EXPECT_EQ (deviceBlock (5), fromPlain);
    // deviceBlock() gives zeros for an empty slot, so two missing uploads would also compare
    // equal. A positive sample shows that something was stored.
    EXPECT_GT (*std::max_element (fromPlain.begin(), fromPlain.end()), 0.0f);
    padded.deleteFile();
    plain.deleteFile();
}

TEST_F (Tvb550IRTransfers, FilesThatAreNoAudioSendNothing)
{
    auto text = outFile ("not-audio.wav");
    text.replaceWithText ("this is no audio");
    // This file is well-formed audio, but silence has no level to normalise, and it is refused
    // with the same text as a file that is no audio.
    auto silent = writeWav ("tvb550-silent.wav", std::vector<float> (300, 0.0f));
    auto longClaim = outFile ("long-claim.flac");
    // The header claims 2^36 - 1 samples, the largest number FLAC's 36-bit length field can hold,
    // so an import must not size a buffer by it.
    const auto flac = hostile::flac (48000, ((juce::uint64) 1 << 36) - 1);
    longClaim.replaceWithData (flac.getData(), flac.getSize());
    auto cutHeader = outFile ("cut-header.wav");
    const auto cutBytes = hostile::cutFmt (0xfffe, 40, 4);
    cutHeader.replaceWithData (cutBytes.getData(), cutBytes.getSize());

    for (const auto& f : { text, silent, longClaim, cutHeader, juce::File ("/no/such/file.wav") })
    {
        juce::String result;
        h.protocol().importIR (result, {}, 4, f);
        EXPECT_EQ (result, "file format error") << f.getFullPathName();
    }

    juce::String result;
    // The file itself is good, so only slot 200 can be the reason for the refusal. The wording is
    // left open here.
    h.protocol().importIR (result, {}, 200, writeWav ("tvb550-fine.wav", randomSamples (3)));
    EXPECT_TRUE (result.isNotEmpty());

    // The queue has to run dry before the count, or a packet still waiting to be sent would go
    // unnoticed.
    ASSERT_TRUE (h.engine.sentAndAnswered());
    EXPECT_EQ (h.device->receivedCount(), 0);
}

TEST_F (Tvb550IRTransfers, ExportTakesWavInAnyCaseAndAddsItWhenMissing)
{
    const std::pair<const char*, const char*> cases[] = { { "Upper.WAV", "Upper.WAV" }, { "bare", "bare.wav" }, { "room.v2", "room.v2.wav" } };
    for (const auto& [typed, written] : cases)
    {
        // Both names are cleared before the download, so the file checked below must come from
        // this export. In "room.v2" the ".v2" looks like an extension, yet ".wav" is added to it
        // and does not replace it.
        const auto target = outFile (written);
        ASSERT_TRUE (download (1, outFile (typed))) << typed;
        ASSERT_TRUE (target.existsAsFile()) << typed;
        // 44 header bytes and 2048 samples of 3 bytes make 6188.
        EXPECT_EQ (target.getSize(), 6188) << typed;
    }
}

TEST_F (Tvb550IRTransfers, DownloadIsExportedAsAWavFileInItsOwnOrder)
{
    const auto target = outFile ("downloaded.wav");
    ASSERT_TRUE (download (1, target));

    EXPECT_TRUE (ui.calls.contains ("choose Save As IR File"));
    EXPECT_EQ (ui.proposed.getFileName(), sim::Tvb550Profile::irNameOf (1) + ".wav");
    EXPECT_EQ (ui.askedPatterns, "");

    juce::MemoryBlock file;
    ASSERT_TRUE (target.loadFileAsData (file));
    ASSERT_EQ (file.getSize(), 6188u);

    EXPECT_EQ (std::memcmp (file.getData(), "RIFF", 4), 0);

    // The device's samples, written as every exported response is; read back, they are the
    // device's to within one step of 24 bits.
    const auto block = deviceBlock (1);
    EXPECT_EQ (file, irdata::makeWavFile (block.data()));
    std::vector<float> readBack (2048);
    // readIRWav() returns the samples in the block's order, last sample first, so no index is
    // turned round below. The round-trip test reads its file with the plain JUCE reader and has to
    // turn it.
    ASSERT_EQ (irwav::readIRWav (file.getData(), file.getSize(), readBack.data()), 2048);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (readBack[(size_t) i], block[(size_t) i], 1.0f / 8388608.0f) << i;

    std::array<uint8_t, 8192> expectedBlock {};
    // The block is compared as bytes, so this checks the exact floats received, before the export
    // rounds them to 24 bits.
    std::memcpy (expectedBlock.data(), block.data(), expectedBlock.size());
    EXPECT_EQ (h.protocol().getDownloadedBlock(), expectedBlock);
}

TEST_F (Tvb550IRTransfers, UploadThenDownloadGivesTheFileBack)
{
    const auto samples = randomSamples (12, 0.25f);
    const auto file = writeWav ("tvb550-roundtrip.wav", samples);

    juce::String result;
    h.protocol().importIR (result, {}, 2, file);
    ASSERT_EQ (result, "");
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_IR_UPLOADED));
    // The upload has to leave the queue before the download asks for the same slot.
    ASSERT_TRUE (h.engine.waitQueueEmpty());

    const auto target = outFile ("roundtrip.wav");
    ASSERT_TRUE (download (2, target));

    juce::WavAudioFormat wav;
    // The reader owns the stream, and the true makes JUCE delete it as well if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (target), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 2048);

    juce::AudioBuffer<float> back (1, 2048);
    reader->read (&back, 0, 2048, 0, true, false);

    // The normalised import of the same file, in its own order.
    std::vector<float> expected (2048);
    for (int i = 0; i < 2048; ++i)
        expected[(size_t) (2047 - i)] = samples[(size_t) i];
    FFTHelper fft (2048, 16384);
    ASSERT_TRUE (normalizeImpulseResponse (fft, expected.data(), 2048));

    // The file runs in time order, so its sample i is element 2047 - i of the block. Normalising
    // can lift a peak above 1, which a 24-bit file cannot hold, hence the limit on the expected
    // value.
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (back.getSample (0, i), juce::jlimit (-1.0f, 1.0f, expected[(size_t) (2047 - i)]), 1e-4f) << i;
}

TEST_F (Tvb550IRTransfers, CancelledSaveWritesNothingAndAnotherExtensionGetsWav)
{
    ASSERT_TRUE (download (1, {}));   // cancelled: 17 all the same

    const auto otherExtension = outFile ("downloaded.bin");
    const auto written = outFile ("downloaded.bin.wav");
    ASSERT_TRUE (download (1, otherExtension));
    // ".wav" is appended to the whole name, so "downloaded.bin" is never created.
    EXPECT_FALSE (otherExtension.exists());
    EXPECT_EQ (written.getSize(), 6188);
}

TEST_F (Tvb550IRTransfers, AFailedWriteIsReportedAndLeavesTheOldFile)
{
    const auto folder = outFile ("a-folder.wav");
    // A folder under the target's name makes the write fail. The name already ends in ".wav", so
    // nothing is appended and the export meets this very folder.
    folder.createDirectory();
    // The refresh is posted although the write failed, so the download counts as finished and only
    // the error list tells of the failure.
    ASSERT_TRUE (download (1, folder));
    EXPECT_EQ (ui.writeErrors, juce::StringArray (folder.getFullPathName()));
    EXPECT_TRUE (folder.isDirectory());
    folder.deleteRecursively();
}

TEST_F (Tvb550IRTransfers, HostilePacketsNeverWriteOutsideTheBuffer)
{
    h.protocol().getIR ({}, 60);   // a slot without a stored block: the device sends silence
    ASSERT_TRUE (h.engine.sentAndAnswered());

    // Arm a download by hand and feed packets as the device would send them.
    ui.answer = outFile ("hostile.wav");
    // The refresh from slot 60 is dropped here; it would otherwise end the final wait before the
    // packets below were handled.
    h.bus.clear();
    {
        const auto lock = h.device->lockState();
        // With requests ignored, the device sends no data for slot 3, and the buffer receives just
        // what this test feeds it.
        h.device->setIgnoreRequests (true);
    }
    h.protocol().getIR ({}, 3);

    uint8_t ones[98];
    std::memset (ones, 0xAB, sizeof (ones));

    // Each packet writes 98 bytes into a 16,384-byte buffer: from 16,287 the last would land on
    // index 16,384, one too far, while from 16,286 it lands on 16,383. All carry 0xAB, so a
    // wrongly accepted one shows up in the final check if it touches the first 8192 bytes.
    const std::vector<Bytes> packets = {
        sim::Tvb550Profile::dataPacket (16384 - 97, 0, ones),     // one byte past the end
        sim::Tvb550Profile::dataPacket (2097150, 1, ones),        // the largest offset the format carries
        sim::Tvb550Profile::dataPacket (16384 - 98, 2, ones),     // ends exactly at the buffer's end: fine
        sim::Tvb550Profile::dataPacket (0, 3, ones, true),        // wrong sum
        sim::Tvb550Profile::dataPacket (98, 4, ones),             // good
    };
    for (const auto& p : packets)
        h.device->sendUnsolicited (sim::makeMessage (p));

    // Offset bytes with their top bit set cannot be sent in a system-exclusive message;
    // handled directly they must still stay inside.
    auto topBits = sim::Tvb550Profile::dataPacket (0, 5, ones);
    // Taken as they stand the three bytes give 4,194,302, and cut to seven bits each they give
    // 2,097,150. Both lie beyond the buffer. The last byte is 0xFE so that even the cut form is
    // not the summary's 0x7F, 0x7F, 0x7F.
    topBits[8] = 0xFF;
    topBits[9] = 0xFF;
    topBits[10] = 0xFE;
    h.protocol().handleIRPacket (sim::makeMessage (topBits));

    // Packets of the wrong length or without their end byte are ignored.
    auto shortPacket = sim::Tvb550Profile::dataPacket (196, 6, ones);
    // Removing one byte from the middle leaves 127 bytes that still end in 0xF7, so only the
    // length is wrong.
    shortPacket.erase (shortPacket.begin() + 100);
    h.protocol().handleIRPacket (sim::makeMessage (shortPacket));
    auto noEnd = sim::Tvb550Profile::dataPacket (196, 6, ones);
    noEnd[127] = 0x00;
    h.protocol().handleIRPacket (juce::MidiMessage (noEnd.data(), (int) noEnd.size()));

    h.device->sendUnsolicited (sim::makeMessage (sim::Tvb550Profile::endPacket()));
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_CABINET_REFRESH));

    const auto& block = h.protocol().getDownloadedBlock();
    // Only the good packet at offset 98 shows, in bytes 98 to 195. Offset 0 stays zero because of
    // the wrong sum, and offset 196 because both malformed packets were dropped.
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ (block[(size_t) i], (i >= 98 && i < 196) ? 0xAB : 0x00) << i;

    h.device->setIgnoreRequests (false);
}

TEST_F (Tvb550IRTransfers, EndPacketWithoutDataExportsSilence)
{
    // Requests are switched off before getIR(), or the device would answer with slot 1's stored
    // response in place of silence.
    h.device->setIgnoreRequests (true);
    const auto target = outFile ("silence.wav");
    ui.answer = target;
    h.protocol().getIR ({}, 1);
    h.device->sendUnsolicited (sim::makeMessage (sim::Tvb550Profile::endPacket()));
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_CABINET_REFRESH));
    h.device->setIgnoreRequests (false);

    juce::MemoryBlock file;
    ASSERT_TRUE (target.loadFileAsData (file));
    ASSERT_EQ (file.getSize(), 6188u);
    const auto* bytes = static_cast<const uint8_t*> (file.getData());
    // The samples start after the 44-byte header, and silence is all zero bytes in 24-bit PCM.
    for (size_t i = 44; i < file.getSize(); ++i)
        ASSERT_EQ (bytes[i], 0) << i;
}

TEST_F (Tvb550IRTransfers, EndPacketWithNothingPendingDoesNothing)
{
    h.device->sendUnsolicited (sim::makeMessage (sim::Tvb550Profile::endPacket()));
    // A test that nothing happens needs proof that the packet arrived: first the program takes it
    // in, then the work it handed over runs. Checking the count straight away would pass even if
    // the packet came later.
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h.device, 1));
    ASSERT_TRUE (h.engine.sentAndAnswered());   // the packet's hand-over ran
    EXPECT_EQ (h.bus.count (NOTIFY_CABINET_REFRESH), 0);
    EXPECT_FALSE (h.protocol().hasPendingStep());
}
} // namespace
