// Impulse-response WAV converter: generated WAV, AIFF, FLAC and Ogg files of many rates,
// depths and channel counts become 48 kHz 24-bit mono WAV of the right length; bad
// input fails clearly and leaves nothing behind.

#include <gtest/gtest.h>

#include "protocol/IRWavFile.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "transport/AudioSamplesView.h"
#include "transport/WavConverter.h"

#include "HostileAudio.h"
#include "support/ChildRun.h"
#include "support/Pipes.h"

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <optional>

using namespace juce;

namespace
{
constexpr double targetRate = 48000.0;
constexpr int targetBits = 24;
constexpr double durationSeconds = 0.1;
constexpr float amplitude = 0.5f;
constexpr double toneHz = 1000.0;

struct Format
{
    const char* name;
    std::function<std::unique_ptr<AudioFormat>()> make;
    const char* extension;
};

const Format wav { "WAV", [] { return std::make_unique<WavAudioFormat>(); }, ".wav" };
const Format aiff { "AIFF", [] { return std::make_unique<AiffAudioFormat>(); }, ".aiff" };
const Format flac { "FLAC", [] { return std::make_unique<FlacAudioFormat>(); }, ".flac" };
const Format ogg { "Ogg", [] { return std::make_unique<OggVorbisAudioFormat>(); }, ".ogg" };

/** JUCE writes no 32-bit AIFF: a minimal writer (FORM AIFF, COMM, SSND, big-endian). */
void writeAiff32 (const File& file, double rate, int channels, const AudioBuffer<float>& buffer, int numSamples)
{
    MemoryOutputStream out;
    auto be32 = [&] (uint32 v) { out.writeIntBigEndian ((int) v); };
    auto be16 = [&] (int v) { out.writeShortBigEndian ((short) v); };

    const uint32 dataBytes = (uint32) (numSamples * channels * 4);
    out.write ("FORM", 4);
    be32 (4 + 8 + 18 + 8 + 8 + dataBytes);
    out.write ("AIFF", 4);

    out.write ("COMM", 4);
    be32 (18);
    be16 (channels);
    be32 ((uint32) numSamples);
    be16 (32);

    // Sample rate as an 80-bit extended float.
    int exponent = 0;
    auto r = (uint64) rate;
    while (r >= ((uint64) 1 << 32)) { r >>= 1; ++exponent; }
    int shift = 0;
    auto mantissa = (uint64) rate;
    while ((mantissa & ((uint64) 1 << 63)) == 0) { mantissa <<= 1; ++shift; }
    be16 (16383 + 63 - shift);
    be32 ((uint32) (mantissa >> 32));
    be32 ((uint32) mantissa);

    out.write ("SSND", 4);
    be32 (8 + dataBytes);
    be32 (0);
    be32 (0);
    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < channels; ++c)
            be32 ((uint32) (int32) std::lround (buffer.getSample (c, i) * 2147483647.0));

    file.replaceWithData (out.getData(), out.getDataSize());
}

class WavConverterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("wavconv", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    /** Writes a tone on the first channel and silence on the others. */
    File writeTone (const Format& format, double rate, int bits, int channels, const String& name = "input",
                    int64 numSamples = -1, int quality = 0, float offset = 0.0f)
    {
        const auto file = folder.getChildFile (name + format.extension);
        const auto samples = numSamples >= 0 ? numSamples : (int64) std::llround (rate * durationSeconds);

        AudioBuffer<float> buffer (channels, (int) jmax<int64> (1, samples));
        buffer.clear();
        for (int i = 0; i < samples; ++i)
            buffer.setSample (0, i, offset + amplitude * (float) std::sin (MathConstants<double>::twoPi * toneHz * i / rate));

        if (&format == &aiff && bits == 32)
        {
            writeAiff32 (file, rate, channels, buffer, (int) samples);
            return file;
        }

        auto af = format.make();
        auto stream = file.createOutputStream();
        EXPECT_NE (stream, nullptr);
        std::unique_ptr<AudioFormatWriter> writer (af->createWriterFor (stream.get(), rate, (unsigned int) channels,
                                                                        bits, {}, quality));
        EXPECT_NE (writer, nullptr) << format.name << " " << bits;
        if (writer == nullptr)
            return file;
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, (int) samples);
        return file;
    }

    /** Reads a converted file: its format must be 48 kHz 24-bit mono WAV. */
    AudioBuffer<float> readOutput (const File& file)
    {
        WavAudioFormat wavFormat;
        std::unique_ptr<AudioFormatReader> reader (wavFormat.createReaderFor (file.createInputStream().release(), true));
        EXPECT_NE (reader, nullptr);
        if (reader == nullptr)
            return {};

        EXPECT_EQ (reader->sampleRate, targetRate);
        EXPECT_EQ ((int) reader->bitsPerSample, targetBits);
        EXPECT_EQ ((int) reader->numChannels, 1);

        AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, false);
        return buffer;
    }

    /** Files left in the work folder besides the named ones. */
    StringArray strayFiles (const StringArray& expected)
    {
        StringArray stray;
        for (const auto& f : folder.findChildFiles (File::findFiles, false, "*", File::FollowSymlinks::no))
            if (! expected.contains (f.getFileName()))
                stray.add (f.getFileName());
        return stray;
    }

    File folder;
    WavConverter converter;
};
} // namespace

TEST_F (WavConverterTest, EveryRateDepthAndChannelCountBecomes48kHz24BitMonoOfTheRightLength)
{
    for (const auto* format : { &wav, &aiff })
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int bits : { 16, 24, 32 })
                for (const int channels : { 1, 2 })
                {
                    SCOPED_TRACE (String (format->name) + " " + String (rate) + " Hz " + String (bits) + " bit "
                                  + String (channels) + " ch");

                    const auto input = writeTone (*format, rate, bits, channels);
                    const auto output = folder.getChildFile ("out");
                    ASSERT_TRUE (converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1))
                        << converter.getLastError();

                    const auto inputSamples = (int64) std::llround (rate * durationSeconds);
                    const auto expected = (int) (inputSamples / (rate / targetRate));
                    const auto got = readOutput (output);
                    EXPECT_EQ (got.getNumSamples(), expected);

                    // The first (left) channel, not a mix and not silence.
                    EXPECT_NEAR (got.getRMSLevel (0, got.getNumSamples() / 4, got.getNumSamples() / 2),
                                 amplitude / std::sqrt (2.0f), 0.05f);

                    EXPECT_TRUE (strayFiles ({ input.getFileName(), "out" }).isEmpty());
                    input.deleteFile();
                    output.deleteFile();
                }
}

TEST_F (WavConverterTest, FileAlreadyInTheTargetFormIsCopiedAsItsReaderSeesIt)
{
    // The framework's writer adds a padding chunk; the copy is the header, format and samples
    // alone, byte for byte as the reader was shown them.
    const auto input = writeTone (wav, 48000.0, 24, 1);
    const auto output = folder.getChildFile ("out");
    ASSERT_TRUE (converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1));

    MemoryBlock shown, copied;
    auto view = AudioSamplesView::open (input.createInputStream());
    ASSERT_NE (view.stream, nullptr);
    view.stream->readIntoMemoryBlock (shown);
    output.loadFileAsData (copied);
    EXPECT_EQ (copied, shown);
    EXPECT_LT (copied.getSize(), (size_t) input.getSize());
    const auto got = readOutput (output), sent = readOutput (input);
    ASSERT_EQ (got.getNumSamples(), sent.getNumSamples());
    for (int i = 0; i < got.getNumSamples(); ++i)
        ASSERT_EQ (got.getSample (0, i), sent.getSample (0, i)) << i;
}

TEST_F (WavConverterTest, AiffInTheTargetFormIsRewrittenAsWav)
{
    const auto input = writeTone (aiff, 48000.0, 24, 1);
    const auto output = folder.getChildFile ("out");
    ASSERT_TRUE (converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1));

    EXPECT_EQ (readOutput (output).getNumSamples(), 4800);
    MemoryBlock head;
    output.loadFileAsData (head);
    EXPECT_EQ (String::fromUTF8 (static_cast<const char*> (head.getData()), 4), "RIFF");
}

TEST_F (WavConverterTest, FlacAndOggAreReadToo)
{
    // JUCE 7.0.5's FLAC reader shifts sample values left, which the undefined-behaviour
    // sanitizer reports for negative samples (harmless with this compiler): the tone is
    // kept above zero so the sanitizer run stays clean.
    const auto flacInput = writeTone (flac, 44100.0, 16, 2, "flac", -1, 0, amplitude);
    const auto oggInput = writeTone (ogg, 44100.0, 16, 2, "ogg", -1, 4);

    for (const auto& input : { flacInput, oggInput })
    {
        SCOPED_TRACE (input.getFileName());
        const auto output = folder.getChildFile ("out");
        ASSERT_TRUE (converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1))
            << converter.getLastError();
        EXPECT_EQ (readOutput (output).getNumSamples(), 4800);
        output.deleteFile();
    }
}

TEST_F (WavConverterTest, BadInputFailsClearlyAndLeavesNothingBehind)
{
    const auto output = folder.getChildFile ("out");

    const auto garbage = folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("this is not audio at all, only text in a file called .wav");
    const auto empty = folder.getChildFile ("empty.wav");
    empty.create();
    const auto noSamples = writeTone (wav, 48000.0, 16, 1, "nosamples", 0);
    const auto missing = folder.getChildFile ("missing.wav");
    const auto wrongExtension = folder.getChildFile ("tone.aiff");
    writeTone (wav, 44100.0, 16, 1, "wavdata").moveFileTo (wrongExtension);

    for (const auto& input : { garbage, empty, noSamples, missing, wrongExtension })
    {
        SCOPED_TRACE (input.getFileName());
        EXPECT_FALSE (converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1));
        EXPECT_TRUE (converter.getLastError().isNotEmpty());
        EXPECT_FALSE (output.exists());
    }

    EXPECT_TRUE (strayFiles ({ "garbage.wav", "empty.wav", "nosamples.wav", "tone.aiff" }).isEmpty());
}

TEST_F (WavConverterTest, PipesAndDevicesAreRefusedAtOnce)
{
    // The response is read where its chunks lie, twice: only a file can be. A named pipe's
    // opening waits for a writer, and its reading for bytes that may never come; were the
    // converter to wait, the watch lets the pipe go after its time and the test fails.
    const auto output = folder.getChildFile ("out");
    const auto tone = writeTone (wav, 48000.0, 24, 1, "piped");
    MemoryBlock toneBytes;
    ASSERT_TRUE (tone.loadFileAsData (toneBytes));
    const auto expectRefused = [&] (const File& input) {
        EXPECT_FALSE (converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1));
        EXPECT_EQ (converter.getLastError(), "The file " + input.getFileName().quoted() + " could not be read.");
        EXPECT_FALSE (output.exists());
    };
    {
        SCOPED_TRACE ("a pipe without writer");
        testsupport::PipeWithoutWriter pipe ("no-writer.wav");
        ASSERT_TRUE (pipe.isReady());
        expectRefused (pipe.getFile());
        EXPECT_FALSE (pipe.wentByItself()) << "the converter waited for the pipe's writer";
    }
    {
        SCOPED_TRACE ("a pipe fed a WAV, then held open");
        testsupport::FedPipe pipe ("held-open.wav", toneBytes, testsupport::FedPipe::Then::holdOpen);
        testsupport::MessageThreadWatch watch ([&pipe] { pipe.close(); });
        ASSERT_TRUE (pipe.isReady());
        expectRefused (pipe.getFile());
        EXPECT_FALSE (watch.fired()) << "the converter waited for the pipe";
    }
    {
        SCOPED_TRACE ("/dev/zero");
        expectRefused (File ("/dev/zero"));
    }
    EXPECT_TRUE (strayFiles ({ "piped.wav" }).isEmpty());
}

TEST_F (WavConverterTest, TemporaryOutputGetsAUniqueNameOfItsOwn)
{
    const auto input = writeTone (wav, 44100.0, 16, 2, "My Cabinet");

    const auto first = converter.convertToTemporaryFile (input.getFullPathName(), 48000, 24, 1);
    const auto second = converter.convertToTemporaryFile (input.getFullPathName(), 48000, 24, 1);

    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_NE (first, second);
    EXPECT_FALSE (first.getFileName().contains ("My Cabinet"));
    EXPECT_EQ (first.getParentDirectory(), File::getSpecialLocation (File::tempDirectory));
    EXPECT_EQ (readOutput (first).getNumSamples(), 4800);

    first.deleteFile();
    second.deleteFile();

    const auto garbage = folder.getChildFile ("garbage.wav");
    garbage.replaceWithText ("not audio");
    const auto tempFolder = File::getSpecialLocation (File::tempDirectory);
    const auto before = tempFolder.getNumberOfChildFiles (File::findFilesAndDirectories | File::ignoreHiddenFiles);
    EXPECT_EQ (converter.convertToTemporaryFile (garbage.getFullPathName(), 48000, 24, 1), File());
    EXPECT_EQ (tempFolder.getNumberOfChildFiles (File::findFilesAndDirectories | File::ignoreHiddenFiles), before);
}

TEST_F (WavConverterTest, FormatsAreRegisteredInOrderWithWavFirst)
{
    const auto patterns = converter.getFormatPatternsCommaSeparated();
    EXPECT_TRUE (patterns.startsWith ("*.wav"));
    EXPECT_LT (patterns.indexOf ("*.aif"), patterns.indexOf ("*.flac"));
    EXPECT_LT (patterns.indexOf ("*.flac"), patterns.indexOf ("*.ogg"));
}

//==============================================================================
// Hostile headers: files a user might be sent that claim far more than they hold.

TEST_F (WavConverterTest, HostileHeadersAreRefusedOrBoundedAndLeaveNothingBehind)
{
    struct Case
    {
        const char* name;
        MemoryBlock bytes;
        bool refused;
        const char* why = ""; ///< part of the error text
    };

    const Case cases[] = {
        { "long-claim.wav", hostile::wav (48000, 1, 0x7ffffff0u, 300), true, "claims more audio" },
        { "megahertz.wav", hostile::wav (1536000, 1, 0x7ffffff0u, 300), true, "impossible rate" },
        { "many-channels.wav", hostile::wav (48000, 1000, 4000, 4000), true },
        // Mask bits no speaker position uses: read as the plain file.
        { "all-speakers-mask.wav", hostile::wav (48000, 2, 800, 800, 0xffffffffu, true), false },
        // A format chunk the file cannot hold (24 bytes in all), or shorter than its fields.
        { "cut-extensible.wav", hostile::cutFmt (0xfffe, 40, 4), true, "malformed header" },
        { "cut-pcm.wav", hostile::cutFmt (1, 16, 4), true, "malformed header" },
        { "short-extensible.wav", hostile::cutFmt (0xfffe, 24, 24), true, "malformed header" },
        { "short-pcm.wav", hostile::cutFmt (1, 12, 12), true, "malformed header" },
        { "megahertz.flac", hostile::flac (1048575, (uint64) 1 << 36), true },
        // A rate that is plausible and a length of 2^36 samples: the claim cannot be checked
        // against compressed data, so the work is bounded instead.
        { "long-claim.flac", hostile::flac (48000, ((uint64) 1 << 36) - 1), false },
    };

    converter.setMaxOutputSamples (2048);
    const auto output = folder.getChildFile ("out.wav");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = folder.getChildFile (c.name);
        ASSERT_TRUE (input.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        const bool converted = converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1);
        if (c.refused)
        {
            EXPECT_FALSE (converted);
            EXPECT_TRUE (converter.getLastError().isNotEmpty());
            EXPECT_TRUE (converter.getLastError().contains (c.why)) << converter.getLastError();
            EXPECT_FALSE (output.exists());
        }
        else if (converted)
        {
            EXPECT_LE (output.getSize(), 44 + 2048 * 3 + 64);
        }

        EXPECT_TRUE (strayFiles ({ c.name, "out.wav" }).isEmpty());
        output.deleteFile();
        input.deleteFile();
    }
}

TEST_F (WavConverterTest, OutputLimitCutsALongFileToItsFirstSamples)
{
    const auto input = writeTone (wav, 44100.0, 16, 2, "long", 44100);
    const auto output = folder.getChildFile ("out");

    converter.setMaxOutputSamples (2048);
    ASSERT_TRUE (converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1)) << converter.getLastError();
    EXPECT_EQ (readOutput (output).getNumSamples(), 2048);

    // Already in the target form but longer than the limit: rewritten, not copied whole.
    const auto target = writeTone (wav, 48000.0, 24, 1, "target", 48000);
    ASSERT_TRUE (converter.convert (target.getFullPathName(), output.getFullPathName(), 48000, 24, 1)) << converter.getLastError();
    EXPECT_EQ (readOutput (output).getNumSamples(), 2048);
}

namespace
{
/** The import's whole work on a file: the conversion, then the reading of what it wrote from
    memory by both readers of converted responses (the KR models' and the TVB-550's). The
    samples both read, in the device's order, or nothing when a step refuses the file; `why`
    tells which step. */
std::optional<std::vector<float>> importWhole (const File& input, const File& output, String& why)
{
    WavConverter converter;
    converter.setMaxOutputSamples (hostile::responseLength);
    MemoryBlock converted;
    if (! converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1))
    {
        EXPECT_FALSE (output.exists()) << "a refused file leaves nothing at the output path";
        why = converter.getLastError();
        return {};
    }
    const bool read = output.loadFileAsData (converted);
    output.deleteFile();
    if (! read)
    {
        why = "the converted file could not be read";
        return {};
    }
    AudioFormatManager formats;
    formats.registerBasicFormats();
    std::vector<float> kr ((size_t) hostile::responseLength), tvb ((size_t) irwav::sampleCount);
    const int krRead = PelMidiTransmissionBase::readIRWav (converted.getData(), converted.getSize(), formats, kr.data());
    const int tvbRead = irwav::readIRWav (converted.getData(), converted.getSize(), tvb.data());
    if (krRead <= 0 || tvbRead <= 0)
    {
        why = "the readers of the converted file gave " + String (krRead) + " and " + String (tvbRead);
        return {};
    }
    EXPECT_TRUE (kr == tvb) << "the two readers read the same file alike";
    return kr;
}

/** What the import makes of the plain file of each form: the samples every sound file of that
    form must give. */
std::vector<float> plainSamples (const File& folder, const hostile::NamedFile& like)
{
    const bool aiff = String (like.name).endsWith (".aiff");
    const auto bytes = aiff ? hostile::aiffWith ({}, {}) : hostile::wavWith ({}, {}, like.form);
    const auto input = folder.getChildFile (aiff ? "plain.aiff" : "plain.wav");
    EXPECT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));
    String why;
    const auto samples = importWhole (input, folder.getChildFile ("plain-out.wav"), why);
    EXPECT_TRUE (samples.has_value()) << why;
    input.deleteFile();
    return samples.value_or (std::vector<float> {});
}

/** Counts the samples that differ from the plain file's. */
int differingSamples (const std::vector<float>& got, const std::vector<float>& plain)
{
    int differing = std::abs ((int) got.size() - (int) plain.size());
    for (size_t i = 0; i < std::min (got.size(), plain.size()); ++i)
        differing += got[i] != plain[i] ? 1 : 0;
    return differing;
}
} // namespace

namespace
{
/** Runs the whole import of a file in a process of its own, stopped if it is still at work after
    a bound far beyond what the work takes; then, once it is known to end, here, for its result:
    refused by the converter for the reason given, or the plain file's samples. */
void expectImportEndsAsDescribed (const File& folder, const hostile::NamedFile& file)
{
    constexpr int stopAfterMs = 20000;
    constexpr double mostProcessorSeconds = 1.0;
    constexpr long mostGrowthKilobytes = 100 * 1024;
    const auto input = folder.getChildFile (file.name);
    const auto output = folder.getChildFile ("out.wav");
    ASSERT_TRUE (input.replaceWithData (file.bytes.getData(), file.bytes.getSize()));

    const auto child = testsupport::runInChild ([&] {
        String why;
        return importWhole (input, output, why).has_value();
    }, stopAfterMs);
    EXPECT_TRUE (child.ended) << child.howItEnded();
    EXPECT_LT (child.processorSeconds, mostProcessorSeconds);
    EXPECT_LT (child.grownKilobytes, mostGrowthKilobytes);
    if (child.ended)
    {
        EXPECT_EQ (child.answer, ! file.refused);
        String why;
        const auto samples = importWhole (input, output, why);
        EXPECT_EQ (samples.has_value(), ! file.refused) << why;
        if (file.refused)
        {
            EXPECT_TRUE (why.contains (file.why)) << "refused by the converter for its reason, not " << why;
        }
        else if (samples.has_value())
        {
            EXPECT_EQ (differingSamples (*samples, plainSamples (folder, file)), 0);
        }
    }
    input.deleteFile();
}
} // namespace

TEST_F (WavConverterTest, CraftedChunksEndAtOnceRefusedOrAsThePlainFile)
{
    // A marker list running past the end of the file kept the reader looping for good, a cue
    // list claiming 16 MB made it take gigabytes, XML looped or crashed it, and labels and
    // category text were copied again and again. The readers see none of it now.
    for (const auto& file : hostile::lyingChunkFiles())
    {
        SCOPED_TRACE (file.name);
        expectImportEndsAsDescribed (folder, file);
    }
}

TEST_F (WavConverterTest, TruthfulChunksImportSampleForSampleAsThePlainFile)
{
    for (const auto& file : hostile::truthfulChunkFiles())
    {
        SCOPED_TRACE (file.name);
        expectImportEndsAsDescribed (folder, file);
    }
}

TEST_F (WavConverterTest, FilesOtherProgramsWroteImportSampleForSampleAsThePlainFile)
{
    // Written by sox, ffmpeg (text list and broadcast chunk, RF64, to a pipe, AIFF-C of floats) and
    // libsndfile (cue and sampler chunks); tests/data/audio/README.md says how.
    const auto fixtures = File (MAROVISTA_TESTDATA_DIR).getChildFile ("audio");
    auto importOf = [this, &fixtures] (const String& name) {
        String why;
        const auto samples = importWhole (fixtures.getChildFile (name), folder.getChildFile ("out.wav"), why);
        EXPECT_TRUE (samples.has_value()) << name << ": " << why;
        return samples.value_or (std::vector<float> {});
    };
    const auto plainWav = importOf ("sox-plain.wav");
    const auto plainAiff = importOf ("sox-plain.aiff");
    ASSERT_EQ (plainWav.size(), (size_t) hostile::responseLength);
    EXPECT_GT (*std::max_element (plainWav.begin(), plainWav.end()), 0.1f) << "a tone, not silence";
    ASSERT_EQ (plainAiff.size(), (size_t) hostile::responseLength); // rewritten, so not bit for bit the WAV's

    for (const auto* name : { "ffmpeg-text-bext.wav", "ffmpeg-rf64.wav", "ffmpeg-pipe.wav", "libsndfile-cue-instrument.wav", "ffmpeg-aifc-float.aif" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (fixtures.getChildFile (name).existsAsFile());
        EXPECT_EQ (differingSamples (importOf (name), String (name).endsWith (".aif") ? plainAiff : plainWav), 0);
    }
}

TEST_F (WavConverterTest, EachReaderOfACopyRefusesWhatTheConverterRefuses)
{
    // The converter refuses these first (the table above pins its reason); the readers of a
    // converted response check again, as the bytes they read are a file's all the same.
    AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& file : hostile::lyingChunkFiles())
    {
        if (! file.refused)
            continue;
        SCOPED_TRACE (file.name);
        const auto child = testsupport::runInChild ([&] {
            std::vector<float> kr ((size_t) hostile::responseLength), tvb ((size_t) irwav::sampleCount);
            const int krRead = PelMidiTransmissionBase::readIRWav (file.bytes.getData(), file.bytes.getSize(), formats, kr.data());
            const int tvbRead = irwav::readIRWav (file.bytes.getData(), file.bytes.getSize(), tvb.data());
            return krRead == -2 && tvbRead == irwav::readNoReader;
        }, 20000);
        EXPECT_TRUE (child.ended) << child.howItEnded();
        EXPECT_TRUE (child.answer) << "both readers refuse it";
    }
}

namespace
{
/** What the import makes of a file in the table of extreme sizes: the plain file's samples,
    other samples (a file that now holds fewer frames), or a refusal for the reason given. */
constexpr const char* asPlain = "plain";
constexpr const char* asOther = "other";
constexpr const char* noChunks = "no format or no samples";
constexpr const char* badFormat = "malformed header";
constexpr const char* pastTheEnd = "claims more than the file holds";
constexpr const char* moreAudio = "claims more audio than it holds";
constexpr const char* noAudio = "holds no audio";

/** What the whole import of a file made of it, and what both readers of a converted copy made
    of its bytes fed to them directly. */
struct ImportAndDirectReads
{
    bool ended = false;
    String why;
    std::optional<std::vector<float>> samples;
    int krRead = 0, tvbRead = 0;
};

/** The bytes of a file the readers of a copy are fed directly, up to this: they are given copies
    of a response, held in memory, never files of hundreds of megabytes. */
constexpr int64 mostReadDirectly = 64 << 20;

ImportAndDirectReads importAndReadDirectly (const File& input, const File& output)
{
    ImportAndDirectReads done;
    done.samples = importWhole (input, output, done.why);
    MemoryBlock bytes;
    if (input.getSize() <= mostReadDirectly && input.loadFileAsData (bytes))
    {
        AudioFormatManager formats;
        formats.registerBasicFormats();
        std::vector<float> kr ((size_t) hostile::responseLength), tvb ((size_t) irwav::sampleCount);
        done.krRead = PelMidiTransmissionBase::readIRWav (bytes.getData(), bytes.getSize(), formats, kr.data());
        done.tvbRead = irwav::readIRWav (bytes.getData(), bytes.getSize(), tvb.data());
    }
    done.ended = true;
    return done;
}

/** The same, first in a forked copy stopped after a bound far beyond the work, which must end
    within a second of processor time and 100 MB; then, once known to end, here for the results. */
ImportAndDirectReads importAndReadFileAtOnce (const File& input, const File& output)
{
    const auto child = testsupport::runInChild ([&] { return importAndReadDirectly (input, output).ended; }, 20000);
    EXPECT_TRUE (child.ended) << child.howItEnded();
    EXPECT_LT (child.processorSeconds, 1.0);
    EXPECT_LT (child.grownKilobytes, 100 * 1024);
    return child.ended ? importAndReadDirectly (input, output) : ImportAndDirectReads {};
}

ImportAndDirectReads importAndReadDirectlyAtOnce (const File& input, const File& output, const MemoryBlock& bytes)
{
    EXPECT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));
    return importAndReadFileAtOnce (input, output);
}

/** Writes a table row's file into the folder, imports it as importAndReadFileAtOnce does and
    deletes it again; a row to be refused must be, for its reason. The result, when the import
    ended. */
template <typename Row>
std::optional<ImportAndDirectReads> importRowAtOnce (const File& folder, const File& output, const Row& row)
{
    const auto input = folder.getChildFile (row.name);
    EXPECT_TRUE (row.write (input));
    auto done = importAndReadFileAtOnce (input, output);
    input.deleteFile();
    if (! done.ended)
        return {};
    if (row.refused)
    {
        EXPECT_FALSE (done.samples.has_value());
        EXPECT_TRUE (done.why.contains (row.why)) << done.why;
    }
    return done;
}
} // namespace

TEST_F (WavConverterTest, EverySizeFieldAtItsExtremesEndsAtOnceAsTheTableSays)
{
    // Each size a file states, from nothing to 2^64 - 1: the whole import and both readers of a
    // copy end at once with little memory. An RF64 data size near 2^63 overflowed the walk's
    // sums and kept it stepping for good; one of -2^63 took the readers past their buffers.
    using hostile::SizeField;
    using hostile::SizedContainer;
    struct Row
    {
        const char* name;
        SizedContainer container;
        SizeField field;
        // One outcome for each of hostile::extremeSizes(): 0, 1, 3, 2^31 - 1, 2^31, 2^32 - 1,
        // 2^62, 2^63 - 1, 2^63, 2^64 - 1.
        std::array<const char*, 10> outcomes;
    };
    const auto P = asPlain, O = asOther, N = noChunks, M = badFormat, C = pastTheEnd, A = moreAudio, H = noAudio;
    const Row rows[] = {
        // A container that ends before its chunks holds none; a larger one than the file is read to the file's end.
        { "RIFF size", SizedContainer::riff, SizeField::container, { N, N, N, P, P, P, P, P, P, P } },
        { "RIFF format length", SizedContainer::riff, SizeField::format, { M, M, M, M, M, M, M, M, M, M } },
        // 0xffffffff (what a 32-bit field holds of the larger values) is a pipe writer's "to the
        // end of the file": the samples and the metadata after them make 2,056 frames, more
        // than the import takes, so it rewrites them.
        { "RIFF samples length", SizedContainer::riff, SizeField::samples, { H, H, O, A, A, O, O, O, O, O } },
        { "RIFF metadata before the samples", SizedContainer::riff, SizeField::metadataBefore, { P, C, C, C, C, C, C, C, C, C } },
        { "RIFF metadata after the samples", SizedContainer::riff, SizeField::metadataAfter, { P, P, P, P, P, P, P, P, P, P } },
        // The RF64 header's own size is never read; the ds64 sizes are.
        { "RF64 header size", SizedContainer::rf64, SizeField::container, { P, P, P, P, P, P, P, P, P, P } },
        { "RF64 ds64 container size", SizedContainer::rf64, SizeField::ds64Container, { N, N, N, P, P, P, P, P, P, P } },
        // A size past 2^63 reads as negative: no samples, as with zero. The readers counted
        // their frames from -2^63 and wrote far past their buffer.
        { "RF64 ds64 samples size", SizedContainer::rf64, SizeField::ds64Samples, { H, H, O, A, A, A, A, A, H, H } },
        { "RF64 ds64 frame count", SizedContainer::rf64, SizeField::ds64Frames, { P, P, P, P, P, P, P, P, P, P } },
        { "RF64 format length", SizedContainer::rf64, SizeField::format, { M, M, M, M, M, M, M, M, M, M } },
        { "RF64 samples length", SizedContainer::rf64, SizeField::samples, { P, P, P, P, P, P, P, P, P, P } },
        { "RF64 metadata before the samples", SizedContainer::rf64, SizeField::metadataBefore, { P, C, C, C, C, C, C, C, C, C } },
        { "RF64 metadata after the samples", SizedContainer::rf64, SizeField::metadataAfter, { P, P, P, P, P, P, P, P, P, P } },
        { "FORM size", SizedContainer::aiff, SizeField::container, { N, N, N, P, P, P, P, P, P, P } },
        { "AIFF format length", SizedContainer::aiff, SizeField::format, { M, M, M, M, M, M, M, M, M, M } },
        // The frame count of the format chunk bounds what a longer samples chunk gives; one of 3
        // bytes holds no frame after the offset and block size the reader takes from it.
        { "AIFF samples length", SizedContainer::aiff, SizeField::samples, { H, H, H, P, P, P, P, P, P, P } },
        { "AIFF metadata before the samples", SizedContainer::aiff, SizeField::metadataBefore, { P, C, C, C, C, C, C, C, C, C } },
        { "AIFF metadata after the samples", SizedContainer::aiff, SizeField::metadataAfter, { P, P, P, P, P, P, P, P, P, P } },
    };

    const auto output = folder.getChildFile ("out.wav");
    std::map<SizedContainer, std::vector<float>> plain;
    for (const auto& row : rows)
    {
        const bool aiffFile = row.container == SizedContainer::aiff;
        if (plain.count (row.container) == 0)
            plain[row.container] = plainSamples (folder, { aiffFile ? "plain.aiff" : "plain.wav", {} });

        for (size_t v = 0; v < hostile::extremeSizes().size(); ++v)
        {
            const auto value = hostile::extremeSizes()[v];
            const std::string expected = row.outcomes[v];
            SCOPED_TRACE (std::string (row.name) + " = " + std::to_string (value) + ", expected " + expected);
            const auto input = folder.getChildFile (aiffFile ? "sized.aiff" : "sized.wav");
            const auto done = importAndReadDirectlyAtOnce (input, output, hostile::withSize (row.container, row.field, value));
            ASSERT_TRUE (done.ended);
            if (expected == asPlain || expected == asOther)
            {
                EXPECT_TRUE (done.samples.has_value()) << done.why;
                if (done.samples.has_value())
                {
                    EXPECT_EQ (differingSamples (*done.samples, plain[row.container]) == 0, expected == asPlain);
                }
            }
            else
            {
                EXPECT_FALSE (done.samples.has_value());
                EXPECT_TRUE (done.why.contains (expected)) << done.why;
            }
            // What the view refuses, the readers of a copy refuse too.
            if (expected == badFormat || expected == pastTheEnd || expected == noChunks)
            {
                EXPECT_EQ (done.krRead, -2);
                EXPECT_EQ (done.tvbRead, irwav::readNoReader);
            }
            input.deleteFile();
        }
    }
}

TEST_F (WavConverterTest, FramesWiderThanTheReadersBlockAreRefusedAtOnce)
{
    // Two channels of 23,048 bits make a frame larger than the block the readers read at a
    // time, and their loops stood still; 0xfffc channels made a reader of a copy write past a
    // buffer. The view shows 1 to 64 channels of 1 to 32 bits, for WAV and AIFF alike.
    struct Case
    {
        const char* name;
        uint32 channels, bits;
    };
    const Case cases[] = {
        { "65 channels", 65, 24 }, { "33 bits", 1, 33 }, { "2 channels of 23,048 bits", 2, 23048 },
        { "0xfffc channels", 0xfffc, 24 }, { "no channels", 0, 24 }, { "no bits", 1, 0 },
    };
    const auto output = folder.getChildFile ("out.wav");
    for (const bool aiffFile : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (aiffFile ? "AIFF, " : "WAV, ") + c.name);
            const auto input = folder.getChildFile (aiffFile ? "wide.aiff" : "wide.wav");
            const auto done = importAndReadDirectlyAtOnce (input, output, hostile::withFormat (aiffFile, c.channels, c.bits));
            ASSERT_TRUE (done.ended);
            EXPECT_FALSE (done.samples.has_value());
            EXPECT_TRUE (done.why.contains (badFormat)) << done.why;
            EXPECT_EQ (done.krRead, -2);
            EXPECT_EQ (done.tvbRead, irwav::readNoReader);
            input.deleteFile();
        }

    // The widest the view shows still imports: 64 channels of 32 bits.
    const auto widest = writeTone (wav, 48000.0, 32, 64, "widest", 2048);
    String why;
    EXPECT_TRUE (importWhole (widest, output, why).has_value()) << why;
}

TEST_F (WavConverterTest, TheImportHoldsNoMoreThanTheFilesFormatAndSamples)
{
    // A response in the device's form behind a padding chunk of 300 MB or 3 GB (sparse files, so
    // the disk holds little): the copy the import loads was as large as the file.
    for (const int64 padding : { (int64) 300 << 20, (int64) 3 << 30 })
    {
        SCOPED_TRACE (padding);
        const auto input = folder.getChildFile ("padded.wav");
        ASSERT_TRUE (hostile::writeSparselyPadded (input, padding));
        ASSERT_GT (input.getSize(), padding);

        const auto output = folder.getChildFile ("out.wav");
        const auto child = testsupport::runInChild ([&] {
            String why;
            return importWhole (input, output, why).has_value();
        }, 20000);
        ASSERT_TRUE (child.ended) << child.howItEnded();
        EXPECT_TRUE (child.answer);
        EXPECT_LT (child.grownKilobytes, 100 * 1024);

        String why;
        const auto samples = importWhole (input, output, why);
        ASSERT_TRUE (samples.has_value()) << why;
        EXPECT_EQ (differingSamples (*samples, plainSamples (folder, { "plain.wav", {} })), 0);
        input.deleteFile();
    }
}

TEST_F (WavConverterTest, FormatChunksMasksSamplesOffsetsAndPipeSizesImportAsTheTableSays)
{
    // A format chunk of 300 MB or 3 GB was copied and loaded whole, and an AIFF one kept the FLAC
    // reader scanning it for seconds; masks with bits no speaker position uses were refused; an
    // SSND offset of 2^31 had the reader take the view's own header for samples; a WAV written
    // to a pipe was refused as claiming more audio than it holds.
    const auto output = folder.getChildFile ("out.wav");
    const std::map<bool, std::vector<float>> plain { { false, plainSamples (folder, { "plain.wav", {} }) },
                                                     { true, plainSamples (folder, { "plain.aiff", {} }) } };
    for (const auto& file : hostile::formatMaskOffsetAndPipeFiles())
    {
        SCOPED_TRACE (file.name);
        const auto done = importRowAtOnce (folder, output, file);
        if (! done.has_value())
            continue;
        if (! file.refused)
        {
            EXPECT_TRUE (done->samples.has_value()) << done->why;
            if (done->samples.has_value())
            {
                EXPECT_EQ (differingSamples (*done->samples, plain.at (file.aiff)), 0);
            }
        }
        if (file.why == badFormat)
        {
            EXPECT_EQ (done->krRead, -2);
            EXPECT_EQ (done->tvbRead, irwav::readNoReader);
        }
    }
}

TEST_F (WavConverterTest, SamplesCutShortOrHoldingNoFrameImportAsTheTableSays)
{
    // Samples cut short behind 60 KB of metadata imported as silence, or as their first frames
    // and zeros: the claim was checked against the whole file. A pipe writer's file cut inside a
    // frame imported the frames before the cut; AIFF samples chunks holding no frame after their
    // offset imported silence, and a COMM claiming more frames than the SSND holds had the
    // reader read past the samples.
    const auto output = folder.getChildFile ("out.wav");
    const auto fixtures = File (MAROVISTA_TESTDATA_DIR).getChildFile ("audio");
    for (const auto& file : hostile::cutShortFiles (fixtures))
    {
        SCOPED_TRACE (file.name);
        const auto done = importRowAtOnce (folder, output, file);
        if (! done.has_value() || file.refused)
            continue;
        // The plain file's first frames, in the device's order (last frame first), and silence.
        String why;
        auto expected = file.plainFixture.empty() ? plainSamples (folder, { file.aiff ? "plain.aiff" : "plain.wav", {} })
                                                  : importWhole (fixtures.getChildFile (file.plainFixture), output, why).value_or (std::vector<float> {});
        ASSERT_EQ (expected.size(), (size_t) hostile::responseLength) << why;
        std::fill (expected.begin(), expected.end() - file.frames, 0.0f);
        ASSERT_TRUE (done->samples.has_value()) << done->why;
        EXPECT_EQ (differingSamples (*done->samples, expected), 0);
    }
}
