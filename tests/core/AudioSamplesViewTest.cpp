// What the framework's audio readers are shown of a WAV or AIFF file: its container header, its
// format and its samples, read in place from the file; anything else passes unchanged.

#include <gtest/gtest.h>

#include "transport/AudioSamplesView.h"

#include "HostileAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>

using namespace juce;

namespace
{
/** A source that counts what is read from it. */
class CountingStream final : public InputStream
{
public:
    explicit CountingStream (const MemoryBlock& b) : in (b, false) {}
    int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return in.isExhausted(); }
    int read (void* dest, int n) override
    {
        const auto got = in.read (dest, n);
        bytesRead += got;
        ++reads;
        return got;
    }
    int64 getPosition() override { return in.getPosition(); }
    bool setPosition (int64 p) override { return in.setPosition (p); }

    MemoryInputStream in;
    int64 bytesRead = 0;
    int reads = 0;
};

MemoryBlock everything (InputStream& s)
{
    MemoryBlock all;
    s.setPosition (0);
    s.readIntoMemoryBlock (all);
    return all;
}

AudioSamplesView::ForReader viewOf (const MemoryBlock& bytes)
{
    return AudioSamplesView::open (std::make_unique<MemoryInputStream> (bytes.getData(), bytes.getSize(), false));
}

/** Every metadata chunk the AIFF reader reads, and two it does not. */
std::vector<hostile::Chunk> aiffMetadata()
{
    using namespace hostile;
    return { chunk ("MARK", markBody (2, 2)), chunk ("COMT", comtBody (2, 2)), chunk ("INST", instBody()),
             chunk ("basc", MemoryBlock (84, true)), chunk ("cate", categoriesEvery50Bytes (400)), chunk ("ANNO", text ("note")),
             chunk ("APPL", text ("room")) };
}
} // namespace

TEST (AudioSamplesView, ReadersGetExactlyTheHeaderTheFormatAndTheSamples)
{
    // The plain file is the header, the format and the samples alone: with every metadata kind
    // before the samples and after them, the view holds the same bytes, and a reader of it finds
    // no metadata at all.
    struct Case
    {
        const char* name;
        MemoryBlock withEverything, plain;
    };
    const Case cases[] = {
        { "WAV", hostile::wavWith (hostile::truthfulChunks(), hostile::truthfulChunks()), hostile::wavWith ({}, {}) },
        { "WAV rewritten", hostile::wavWith (hostile::truthfulChunks(), hostile::truthfulChunks(), hostile::cdForm),
          hostile::wavWith ({}, {}, hostile::cdForm) },
        { "AIFF", hostile::aiffWith (aiffMetadata(), aiffMetadata()), hostile::aiffWith ({}, {}) },
    };
    WavAudioFormat wav;
    AiffAudioFormat aiff;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto source = std::make_unique<CountingStream> (c.withEverything);
        auto* counted = source.get();
        auto view = AudioSamplesView::open (std::move (source));
        ASSERT_EQ (view.found, AudioSamplesView::Found::formatAndSamples);
        ASSERT_NE (view.stream, nullptr);
        EXPECT_EQ (view.stream->getTotalLength(), (int64) c.plain.getSize());
        EXPECT_TRUE (everything (*view.stream) == c.plain);

        AudioFormat& format = String (c.name).startsWith ("AIFF") ? static_cast<AudioFormat&> (aiff) : wav;
        const auto before = counted->bytesRead;
        view.stream->setPosition (0);
        std::unique_ptr<AudioFormatReader> reader (format.createReaderFor (view.stream.release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, hostile::responseLength);
        AudioBuffer<float> buffer ((int) reader->numChannels, hostile::responseLength);
        reader->read (&buffer, 0, hostile::responseLength, 0, true, true);
        EXPECT_EQ (reader->metadataValues.size(), 0) << reader->metadataValues.getDescription();
        EXPECT_LE (counted->bytesRead - before, (int64) c.plain.getSize()) << "nothing but the view's bytes, each once";

        // The file itself, read whole, shows the reader its metadata.
        std::unique_ptr<AudioFormatReader> direct (format.createReaderFor (new MemoryInputStream (c.withEverything, false), true));
        ASSERT_NE (direct, nullptr);
        EXPECT_GT (direct->metadataValues.size(), 0);
    }
}

TEST (AudioSamplesView, KeepsWhatTheReadersTakeFromTheFormatAndSamples)
{
    using namespace hostile;
    // Each case: the file, and the view's bytes (empty when there is no view).
    const auto plain = wavWith ({}, {});
    // A second format chunk, of odd length and of two channels: the last counts.
    MemoryOutputStream stereo;
    for (const int field : { 1, 2 })
        le16 (stereo, field);
    le32 (stereo, 48000);
    le32 (stereo, 48000 * 4);
    le16 (stereo, 4);
    le16 (stereo, 16);
    stereo.writeByte (0);
    const auto odd = wavWith ({ chunk ("fmt ", stereo.getMemoryBlock()) }, {});
    struct Case
    {
        const char* name;
        MemoryBlock bytes;
        AudioSamplesView::Found found;
    };
    const Case cases[] = {
        { "the plain file", plain, AudioSamplesView::Found::formatAndSamples },
        { "a claim past the end before the samples", wavWith ({ claiming (chunk ("JUNK", text ("x")), sixteenMegabytes) }, {}),
          AudioSamplesView::Found::claimPastEnd },
        { "no samples chunk", withoutLast (plain, plain.getSize() - 36), AudioSamplesView::Found::noFormatOrSamples },
        { "a format chunk shorter than its fields", cutFmt (1, 12, 12), AudioSamplesView::Found::malformedFormat },
        { "an extensible format chunk cut by the end", cutFmt (0xfffe, 40, 4), AudioSamplesView::Found::malformedFormat },
        { "a channel mask of bits no speaker uses", wav (48000, 2, 800, 800, 0xffffffffu, true), AudioSamplesView::Found::formatAndSamples },
        { "a second, odd-length format chunk", odd, AudioSamplesView::Found::formatAndSamples },
        { "an AIFF whose samples a claim hides", aiffWith ({ claiming (chunk ("APPL", text ("x")), sixteenMegabytes) }, {}),
          AudioSamplesView::Found::claimPastEnd },
        { "text", text ("not audio at all", false), AudioSamplesView::Found::otherFormat },
        { "FLAC", flac (48000, 4096), AudioSamplesView::Found::otherFormat },
        { "nothing", MemoryBlock(), AudioSamplesView::Found::otherFormat },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto view = viewOf (c.bytes);
        EXPECT_EQ (view.found, c.found);
        EXPECT_EQ (view.stream != nullptr, c.found == AudioSamplesView::Found::formatAndSamples || c.found == AudioSamplesView::Found::otherFormat);
        if (c.found == AudioSamplesView::Found::otherFormat)
        {
            const auto passed = everything (*view.stream);
            EXPECT_TRUE (passed.getSize() == c.bytes.getSize() && (passed.isEmpty() || passed == c.bytes)) << "anything else passes unchanged";
        }
    }

    // The last format chunk is the one shown, as its 16 fields, so the reader steps onto the
    // samples.
    auto view = viewOf (odd);
    ASSERT_NE (view.stream, nullptr);
    const auto shown = everything (*view.stream);
    EXPECT_EQ (shown.getSize(), 12u + 8 + 16 + 8 + (size_t) responseLength * 3);
    EXPECT_EQ (shown[12 + 8 + 2], 2);
    EXPECT_EQ (String::fromUTF8 (static_cast<const char*> (shown.getData()) + 12 + 8 + 16, 4), "data");
}

TEST (AudioSamplesView, SamplesClaimingMoreThanTheFileHoldsAreShownAsFarAsItGoes)
{
    // The reader's length then comes from the claim, which the converter checks against what the
    // chunk holds.
    const auto bytes = hostile::wav (48000, 1, 0x7ffffff0u, 300);
    auto view = viewOf (bytes);
    ASSERT_NE (view.stream, nullptr);
    EXPECT_EQ (view.stream->getTotalLength(), (int64) bytes.getSize());
    WavAudioFormat wav;
    std::unique_ptr<AudioFormatReader> reader (wav.createReaderFor (view.stream.release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 0x7ffffff0 / 2);
}

TEST (AudioSamplesView, TwentyMegabytesOfSmallChunksAreWalkedInOnePassOfBufferedReads)
{
    // 1.3 million chunks of 8 bytes: the walk reads the headers in large blocks, not a read for
    // each field, and goes through the file once.
    const auto plain = hostile::wavWith ({}, {});
    MemoryOutputStream out;
    out.write (plain.getData(), 36); // the header and the format chunk
    const int chunks = 20 * 1024 * 1024 / 16;
    for (int i = 0; i < chunks; ++i)
    {
        out.write ("JUNK", 4);
        out.writeInt (8);
        out.writeInt64 (0);
    }
    out.write (static_cast<const char*> (plain.getData()) + 36, plain.getSize() - 36);
    auto bytes = out.getMemoryBlock();
    bytes.copyFrom (std::array<uint32, 1> { (uint32) bytes.getSize() - 8 }.data(), 4, 4);

    auto source = std::make_unique<CountingStream> (bytes);
    auto* counted = source.get();
    const auto view = AudioSamplesView::open (std::move (source));
    EXPECT_EQ (view.found, AudioSamplesView::Found::formatAndSamples);
    EXPECT_LE (counted->bytesRead, (int64) bytes.getSize() * 21 / 20);
    EXPECT_LT (counted->reads, (int) (bytes.getSize() / 4096));
}

TEST (AudioSamplesView, ReadersTakeTheMadeFormatChunkAsTheFilesOwn)
{
    // The view makes the format chunk of the fields the readers take: 16 bytes, 40 after the
    // extensible tag, 18 for AIFF and 24 for AIFF-C (its compression type and an empty name).
    // Each reader reads it as the file's own longer one, and the same samples.
    using namespace hostile;
    auto lengthened = [] (MemoryBlock bytes, uint32 extra) {
        // A WAV format chunk (first after the header) with zeros after its fields.
        const auto fields = sizeAt (bytes, 16, false);
        setSize (bytes, 4, sizeAt (bytes, 4, false) + extra, false);
        setSize (bytes, 16, fields + extra, false);
        bytes.insert (MemoryBlock (extra, true).getData(), extra, 20 + fields);
        return bytes;
    };
    auto floats = lengthened (wavWith ({}, {}), 2);
    floats[20] = 3; // the float tag, over samples that read as floats all the same
    floats[34] = 32;
    struct Case
    {
        const char* name;
        MemoryBlock bytes;
        int64 formatShown;
    };
    const Case cases[] = {
        { "PCM with an empty extension", lengthened (wavWith ({}, {}), 2), 16 },
        { "floats with an empty extension", floats, 16 },
        { "extensible with 8 bytes more", lengthened (extensibleWith (0x4), 8), 40 },
        { "AIFF-C with a compression name", aifcWith(), 24 },
    };
    AudioFormatManager formats;
    formats.registerBasicFormats();
    auto fixture = [] (const char* name) {
        MemoryBlock b;
        File (MAROVISTA_TESTDATA_DIR).getChildFile ("audio").getChildFile (name).loadFileAsData (b);
        return b;
    };
    std::vector<Case> all (std::begin (cases), std::end (cases));
    all.push_back ({ "AIFF-C of floats, as ffmpeg writes it", fixture ("ffmpeg-aifc-float.aif"), 24 });
    for (const auto& c : all)
    {
        SCOPED_TRACE (c.name);
        ASSERT_GT (c.bytes.getSize(), 0u);
        auto view = viewOf (c.bytes);
        ASSERT_NE (view.stream, nullptr);
        const auto shown = everything (*view.stream);
        EXPECT_EQ (sizeAt (shown, 16, String::fromUTF8 (static_cast<const char*> (shown.getData()), 4) == "FORM"), (uint32) c.formatShown);

        view.stream->setPosition (0);
        std::unique_ptr<AudioFormatReader> fromView (formats.createReaderFor (std::move (view.stream)));
        std::unique_ptr<AudioFormatReader> direct (formats.createReaderFor (std::make_unique<MemoryInputStream> (c.bytes, false)));
        ASSERT_NE (fromView, nullptr);
        ASSERT_NE (direct, nullptr);
        EXPECT_EQ (fromView->getFormatName(), direct->getFormatName());
        EXPECT_EQ (fromView->sampleRate, direct->sampleRate);
        EXPECT_EQ (fromView->numChannels, direct->numChannels);
        EXPECT_EQ (fromView->bitsPerSample, direct->bitsPerSample);
        EXPECT_EQ (fromView->usesFloatingPointData, direct->usesFloatingPointData);
        ASSERT_EQ (fromView->lengthInSamples, direct->lengthInSamples);
        const auto frames = (int) jmin<int64> (direct->lengthInSamples, 4096);
        AudioBuffer<float> a ((int) direct->numChannels, frames), b ((int) direct->numChannels, frames);
        fromView->read (&a, 0, frames, 0, true, true);
        direct->read (&b, 0, frames, 0, true, true);
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            EXPECT_EQ (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) frames), 0) << ch;
    }
}
