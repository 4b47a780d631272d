// Impulse responses as WAV files: the header, 24-bit samples in time order, the reader.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "protocol/IRWavFile.h"

namespace
{
// Truncation goes towards zero: -1.5e-7 * 8388608 is about -1.26 and gives -1, where rounding down
// would give -2. Infinities land on the end codes and a not-a-number becomes 0; 3.0e38 is still
// finite, so it is scaled by its own size like 2.0.
TEST (IRWavFile, SamplesBecomeTruncatedClampedInt24)
{
    // Each sample alone in a response, as the file holds it: a response above full scale is
    // scaled down whole, so a lone peak above it lands on full scale too.
    const std::pair<float, int> cases[] = {
        { 0.0f, 0 },          { 0.5f, 4194304 },     { -0.5f, -4194304 },   { 1.0f, 8388607 },
        { -1.0f, -8388608 },  { 2.0f, 8388607 },     { -7.0f, -8388608 },   { 1.5e-7f, 1 },
        { -1.5e-7f, -1 },     { std::numeric_limits<float>::infinity(), 8388607 },
        { -std::numeric_limits<float>::infinity(), -8388608 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },   { 3.0e38f, 8388607 },
    };

    // Time position 100 is element 1947 in device order and starts at byte 344 of the file, 44 + 3
    // * 100.
    constexpr int at = 100;   // time order
    for (const auto& [sample, expected] : cases)
    {
        std::vector<float> deviceOrder (2048, 0.0f);
        deviceOrder[(size_t) (2047 - at)] = sample;
        const auto file = irwav::buildUserIRWav (deviceOrder.data());
        ASSERT_EQ (file.getSize(), 6188u);
        const auto* s = static_cast<const uint8_t*> (file.getData()) + 44 + 3 * at;
        int value = s[0] | (s[1] << 8) | (s[2] << 16);
        // Bit 23 is the sign of a 24-bit sample. 00 00 80 reads as 8388608, and taking away
        // 16777216 gives -8388608.
        if ((value & 0x800000) != 0)
            value -= 0x1000000;
        EXPECT_EQ (value, expected) << sample;
    }
}

TEST (IRWavFile, FileHoldsTheHeaderAndTheSamplesInTheirOwnOrder)
{
    std::vector<float> deviceOrder (2048, 0.0f);
    deviceOrder[2047] = 0.5f;   // the first sample in time
    deviceOrder[0] = -1.0f;     // the last

    const auto file = irwav::buildUserIRWav (deviceOrder.data());
    ASSERT_EQ (file.getSize(), 6188u);
    const auto* b = static_cast<const uint8_t*> (file.getData());

    // The bytes are written out by hand, so the check does not lean on the code that fills the
    // header. Numbers are lowest byte first: 80 BB is 48000, 80 32 02 is 144000 bytes per second,
    // and 00 18 is 6144 bytes of samples.
    const uint8_t header[44] = { 'R', 'I', 'F', 'F', 0x24, 0x18, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                 16, 0, 0, 0, 1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0x80, 0x32, 0x02, 0,
                                 3, 0, 24, 0, 'd', 'a', 't', 'a', 0, 0x18, 0, 0 };
    EXPECT_EQ (std::memcmp (b, header, 44), 0);
    EXPECT_EQ (b[44], 0x00);
    EXPECT_EQ (b[45], 0x00);
    EXPECT_EQ (b[46], 0x40);
    // The last sample starts at 44 + 3 * 2047 = 6185, and -1.0 is 0x800000.
    EXPECT_EQ (b[6185], 0x00);
    EXPECT_EQ (b[6186], 0x00);
    EXPECT_EQ (b[6187], 0x80);
}

TEST (IRWavFile, ReaderTakesTheFirstChannelLastSampleFirst)
{
    juce::MemoryBlock wavBytes;
    {
        // The writer takes over the stream. Both must be gone before wavBytes is read, because the
        // header and the block's size are final only then; the inner scope sees to that.
        auto* stream = new juce::MemoryOutputStream (wavBytes, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 48000.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> buffer (2, 10);
        for (int i = 0; i < 10; ++i)
        {
            // Sixteenths are exact in 24 bits, and the second channel differs throughout, so
            // taking the wrong channel or a mix would show.
            buffer.setSample (0, i, (float) (i + 1) / 16.0f);
            buffer.setSample (1, i, -0.25f);
        }
        writer->writeFromAudioSampleBuffer (buffer, 0, 10);
    }

    // The filler of 9.0 shows that the reader clears what the ten frames do not reach. Its result
    // is still 2048, the length of the block and not of the file.
    std::vector<float> block (2048, 9.0f);
    EXPECT_EQ (irwav::readIRWav (wavBytes.getData(), wavBytes.getSize(), block.data()), 2048);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (block[(size_t) (2047 - i)], (float) (i + 1) / 16.0f, 1e-6f);
    for (int i = 0; i < 2038; ++i)
        ASSERT_EQ (block[(size_t) i], 0.0f) << i;

    // Bytes that are no WAV file and an empty input give the same code.
    EXPECT_EQ (irwav::readIRWav ("not a wav", 9, block.data()), irwav::readNoReader);
    EXPECT_EQ (irwav::readIRWav (nullptr, 0, block.data()), irwav::readNoReader);
}

TEST (IRWavFile, ReaderRefusesOtherRates)
{
    juce::MemoryBlock wavBytes;
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (wavBytes, false), 44100.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> buffer (1, 4);
        buffer.clear();
        writer->writeFromAudioSampleBuffer (buffer, 0, 4);
    }

    // The file is valid apart from its rate, so the result tells a wrong rate from an unreadable
    // file; no resampling takes place.
    std::vector<float> block (2048);
    EXPECT_EQ (irwav::readIRWav (wavBytes.getData(), wavBytes.getSize(), block.data()), irwav::readWrongRate);
}

TEST (IRWavFile, WritingOverAFolderFailsAndLeavesIt)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("irwav-folder.wav");
    folder.createDirectory();
    std::vector<float> block (2048, 0.1f);
    // A folder already has the target's name. The write has to report failure without removing or
    // replacing it.
    EXPECT_FALSE (irwav::writeUserIRWavFile (folder, block.data()));
    EXPECT_TRUE (folder.isDirectory());
    folder.deleteRecursively();

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("irwav-sub").getChildFile ("x.wav");
    // The parent folder is not made here, so the writer has to create it.
    EXPECT_TRUE (irwav::writeUserIRWavFile (file, block.data()));
    EXPECT_EQ (file.getSize(), 6188);
    // This count includes folders but skips hidden entries; the next one takes files only, hidden
    // ones too. Together they show that no temporary file stays beside x.wav.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                 | juce::File::ignoreHiddenFiles), 1);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
    file.getParentDirectory().deleteRecursively();
}
} // namespace
