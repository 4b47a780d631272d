#include "transport/WavConverter.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace juce;

namespace
{
constexpr int outputBufferBytes = 16 * 1024;
constexpr int resampleChannels = 2;
constexpr const char* wavFormatName = "WAV file";
constexpr int wavHeaderBytes = 44;
constexpr int bitsPerByte = 8;

// Rates and channel counts beyond these are no recording anyone would use as a response.
constexpr double lowestInputRate = 1000.0;
constexpr double highestInputRate = 768000.0;
constexpr unsigned int mostInputChannels = 64;

// The speaker positions a WAV channel mask can name; other bits are malformed.
constexpr uint32 knownSpeakerBits = 0x3ffff;
constexpr uint16 extensibleFormatTag = 0xfffe;
constexpr int64 pcmFmtBytes = 16;        // tag, channels, rate, byte rate, block align, bits
constexpr int64 extensibleFmtBytes = 40; // and the extension the extensible tag announces
constexpr int channelMaskOffset = 20;

bool isPcmFormat (const String& formatName)
{
    return formatName == wavFormatName || formatName == "AIFF file";
}

/** What the chunk walk found. */
enum class Header
{
    sound,
    malformedFormat, ///< a `fmt ` chunk the reader would build a format from what lies past it
    lyingChunk       ///< a chunk or count the reader would follow past what the file holds
};

bool is (const char* id, const char* name) { return memcmp (id, name, 4) == 0; }

uint32 littleEndian32 (const uint8* at) { return ByteOrder::littleEndianInt (at); }

/** The chunks of a marker list (`adtl`) or an information list (`INFO`): each inside the list,
    and the fixed fields of labels, notes and region texts inside their chunk. A few bytes left
    over after the last are no chunk, and the reader gets past them. */
bool listEntriesFit (const uint8* list, size_t size)
{
    constexpr size_t headerBytes = 8;
    const char* type = reinterpret_cast<const char*> (list);
    const bool markers = size >= 4 && is (type, "adtl");
    if (size < 4 || (! markers && ! is (type, "INFO") && ! is (type, "info")))
        return true;

    for (size_t at = 4; size - at >= headerBytes;)
    {
        const char* id = reinterpret_cast<const char*> (list + at);
        const size_t length = littleEndian32 (list + at + 4);
        if (length > size - at - headerBytes)
            return false;
        if (markers && (is (id, "labl") || is (id, "note")) && length < 4)
            return false;
        if (markers && is (id, "ltxt") && length < 20)
            return false;
        at += jmin (size - at, headerBytes + length + (length & 1));
    }
    return true;
}

/** Whether a metadata chunk the WAV reader reads holds what its counts claim. */
bool wavChunkHoldsItsCounts (const char* id, const MemoryBlock& body)
{
    const auto* bytes = static_cast<const uint8*> (body.getData());
    const auto size = (uint64) body.getSize();
    constexpr uint64 cuePointBytes = 24, sampleLoopBytes = 24, samplerHeaderBytes = 36;

    if (is (id, "cue ") && size >= 4)
        return 4 + littleEndian32 (bytes) * cuePointBytes <= size;
    if (is (id, "smpl") && size >= samplerHeaderBytes)
        return samplerHeaderBytes + littleEndian32 (bytes + 28) * sampleLoopBytes <= size;
    if (is (id, "LIST"))
        return listEntriesFit (bytes, body.getSize());
    return true;
}

/** The chunks whose contents the WAV reader reads, beyond the format and the samples. */
bool wavReaderReads (const char* id)
{
    for (auto* name : { "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
        if (is (id, name))
            return true;
    return false;
}

bool fmtIsSound (InputStream& in, int64 start, int64 size)
{
    if (size < pcmFmtBytes || start + size > in.getTotalLength())
        return false;
    in.setPosition (start);
    const auto formatTag = (uint16) in.readShort();
    if (formatTag != extensibleFormatTag)
        return true;
    if (size < extensibleFmtBytes)
        return false;
    in.setPosition (start + channelMaskOffset);
    const auto mask = (uint32) in.readInt();
    return (mask & ~knownSpeakerBits) == 0;
}

/** Whether an AIFF marker (`MARK`) or comment (`COMT`) chunk holds the entries its count claims.
    The AIFF reader reads that many entries whatever the chunk holds: 65,535 markers from a chunk
    of a few bytes take it over a second. */
bool aiffChunkHoldsItsCounts (const char* id, const MemoryBlock& body)
{
    const auto* bytes = static_cast<const uint8*> (body.getData());
    const size_t size = body.getSize();
    const bool markers = is (id, "MARK");
    if ((! markers && ! is (id, "COMT")) || size < 2)
        return true;

    size_t at = 2;
    for (int i = 0, count = ByteOrder::bigEndianShort (bytes); i < count; ++i)
    {
        // A marker: its id, position and a name of one length byte and even size in all; a
        // comment: its time, marker and text length, and the text, padded to an even size.
        const size_t fixed = markers ? 7 : 8;
        if (size - at < fixed)
            return false;
        const size_t text = markers ? bytes[at + 6] : ByteOrder::bigEndianShort (bytes + at + 6);
        const size_t entry = markers ? fixed + text + ((text & 1) == 0 ? 1 : 0) : fixed + text + (text & 1);
        if (size - at < entry)
            return false;
        at += entry;
    }
    return true;
}

/** The chunks whose contents the AIFF reader reads, beyond the format and the samples. */
bool aiffReaderReads (const char* id)
{
    for (auto* name : { "MARK", "COMT", "INST", "basc", "cate" })
        if (is (id, name))
            return true;
    return false;
}

/** Walks the chunks of an AIFF or AIFF-C file as the framework's reader will: every chunk it
    reads must lie inside the file and hold what its counts claim. */
Header aiffHeader (InputStream& in)
{
    const auto fileBytes = in.getTotalLength();
    const auto end = (int64) in.readIntBigEndian() + 8;
    char tag[4];
    if (in.read (tag, 4) != 4 || (! is (tag, "AIFF") && ! is (tag, "AIFC")))
        return Header::sound;

    bool version = false, format = false, samples = false;
    while (in.getPosition() < jmin (end, fileBytes))
    {
        char id[4];
        if (in.read (id, 4) != 4)
            break;
        const auto size = (int64) (uint32) in.readIntBigEndian();
        const auto start = in.getPosition();
        version = version || is (id, "FVER");
        format = format || is (id, "COMM");
        samples = samples || is (id, "SSND");

        if (aiffReaderReads (id))
        {
            if (size > fileBytes - start)
                return Header::lyingChunk;
            MemoryBlock body;
            if (is (id, "MARK") || is (id, "COMT"))
                in.readIntoMemoryBlock (body, (ssize_t) size);
            if (! aiffChunkHoldsItsCounts (id, body))
                return Header::lyingChunk;
        }
        else if (! is (id, "FVER") && ! is (id, "COMM") && ! is (id, "SSND") && version && format && samples)
        {
            break; // the reader stops at the first other chunk once it has all three
        }
        const auto chunkEnd = start + size;
        if (! in.setPosition (chunkEnd + (chunkEnd & 1)))
            break;
    }
    return Header::sound;
}

/** Walks the chunks of a RIFF WAVE file as the framework's reader will, ahead of it. The reader
    follows the lengths and counts a chunk states: a marker list running past the end of the
    file keeps it looping for good, and a cue or loop list claiming megabytes costs that memory
    and more. So every chunk the reader reads must lie inside the file and hold what its counts
    claim, and the `fmt ` chunk must hold the fields its format tag announces and a channel mask
    of real speaker positions. Chunks the reader only skips are not judged, nor is the samples'
    length (the reader's own length is checked afterwards). */
Header wavHeader (InputStream& in, bool rf64)
{
    char tag[4];
    auto end = (int64) (uint32) in.readInt() + 8;
    if (in.read (tag, 4) != 4 || ! is (tag, "WAVE"))
        return Header::sound;

    const auto fileBytes = in.getTotalLength();
    int64 rf64DataBytes = 0;
    if (rf64)
    {
        // The sizes of an RF64 file are in its `ds64` chunk, which the reader expects first.
        if (in.read (tag, 4) != 4 || ! is (tag, "ds64"))
            return Header::sound;
        const auto size = (int64) (uint32) in.readInt();
        const auto start = in.getPosition();
        end = (int64) jmin ((uint64) in.readInt64(), (uint64) fileBytes) + 8;
        rf64DataBytes = in.readInt64();
        in.setPosition (start + size + (size & 1));
    }

    while (in.getPosition() < jmin (end, fileBytes))
    {
        char id[4];
        if (in.read (id, 4) != 4)
            break;
        auto size = (int64) (uint32) in.readInt();
        const auto start = in.getPosition();
        if (start > fileBytes)
            break;
        if (rf64 && is (id, "data") && rf64DataBytes > 0)
            size = rf64DataBytes;

        if (is (id, "fmt ") && ! fmtIsSound (in, start, size))
            return Header::malformedFormat;

        if (wavReaderReads (id) && size > fileBytes - start)
            return Header::lyingChunk;
        if (is (id, "cue ") || is (id, "smpl") || is (id, "LIST"))
        {
            MemoryBlock body;
            in.setPosition (start);
            in.readIntoMemoryBlock (body, (ssize_t) size);
            if (! wavChunkHoldsItsCounts (id, body))
                return Header::lyingChunk;
        }
        if (! in.setPosition (start + size + (size & 1)))
            break;
    }
    return Header::sound;
}

/** Judges the chunks of a WAV or AIFF image before any reader sees it. Anything else passes: the
    readers judge it. */
Header headerOf (InputStream& in)
{
    char tag[4];
    if (in.read (tag, 4) != 4)
        return Header::sound;
    if (is (tag, "RIFF") || is (tag, "RF64"))
        return wavHeader (in, is (tag, "RF64"));
    if (is (tag, "FORM"))
        return aiffHeader (in);
    return Header::sound;
}
} // namespace

WavConverter::WavConverter()
{
    formatManager.registerBasicFormats();
}

WavConverter::~WavConverter() = default;

bool WavConverter::fail (const String& reason)
{
    lastError = reason;
    return false;
}

bool WavConverter::convert (String inputPath, String outputPath, float sampleRate, int bitsPerSample, int numChannels)
{
    lastError.clear();

    const File inputFile (inputPath);
    const File outputFile (outputPath);

    if (! inputFile.existsAsFile())
        return fail ("The file " + inputPath.quoted() + " does not exist.");

    if (sampleRate <= 0.0f || bitsPerSample <= 0 || numChannels <= 0)
        return fail ("Invalid output format.");

    if (outputFile == inputFile)
        return fail ("The output would overwrite the input.");

    outputFile.deleteFile();

    if (! outputFile.getParentDirectory().createDirectory())
        return fail ("Cannot create the folder of " + outputPath.quoted() + ".");

    FileInputStream header (inputFile);
    switch (header.openedOk() ? headerOf (header) : Header::sound)
    {
        case Header::malformedFormat:
            return fail ("The file " + inputFile.getFileName().quoted() + " has a malformed header.");
        case Header::lyingChunk:
            return fail ("The file " + inputFile.getFileName().quoted() + " has a chunk that claims more than the file holds.");
        case Header::sound:
            break;
    }

    std::unique_ptr<AudioFormatReader> reader (formatManager.createReaderFor (inputFile));

    if (reader == nullptr)
        return fail ("The file " + inputFile.getFileName().quoted() + " is not a readable audio file.");

    auto* registered = formatManager.findFormatForFileExtension (inputFile.getFileExtension());
    if (registered == nullptr || registered->getFormatName() != reader->getFormatName())
        return fail ("The file " + inputFile.getFileName().quoted() + " is not what its extension says.");

    if (reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0 || reader->numChannels == 0)
        return fail ("The file " + inputFile.getFileName().quoted() + " holds no audio.");

    if (reader->sampleRate < lowestInputRate || reader->sampleRate > highestInputRate
        || reader->numChannels > mostInputChannels)
        return fail ("The file " + inputFile.getFileName().quoted() + " has an impossible rate or channel count.");

    // Uncompressed audio cannot claim more samples than its bytes hold; compressed audio is
    // bounded by the output limit below.
    const auto bytesPerFrame = (int64) reader->numChannels * (int64) jmax (1u, reader->bitsPerSample / bitsPerByte);
    if (isPcmFormat (reader->getFormatName()) && reader->lengthInSamples > inputFile.getSize() / bytesPerFrame)
        return fail ("The file " + inputFile.getFileName().quoted() + " claims more audio than it holds.");

    // Written beside the output and moved into place only when complete.
    TemporaryFile temp (outputFile, TemporaryFile::useHiddenFile);

    const double ratio = reader->sampleRate / (double) sampleRate;
    const auto samplesToWrite = jmin (maxOutputSamples, (int64) ((double) reader->lengthInSamples / ratio));

    if (reader->getFormatName() == wavFormatName && reader->sampleRate == (double) sampleRate
        && (int) reader->numChannels == numChannels && (int) reader->bitsPerSample == bitsPerSample
        && reader->lengthInSamples <= maxOutputSamples)
    {
        reader.reset();

        if (! inputFile.copyFileTo (temp.getFile()) || ! temp.overwriteTargetFileWithTemporary())
        {
            outputFile.deleteFile();
            return fail ("Cannot write " + outputPath.quoted() + ".");
        }
        return true;
    }

    if (samplesToWrite <= 0)
        return fail ("The file " + inputFile.getFileName().quoted() + " is too short.");

    AudioFormatReaderSource readerSource (reader.release(), true);
    ResamplingAudioSource resampler (&readerSource, false, resampleChannels);
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (blockSize, (double) sampleRate);

    bool written = false;

    {
        auto stream = std::make_unique<FileOutputStream> (temp.getFile(), outputBufferBytes);
        if (! stream->openedOk())
            return fail ("Cannot write " + outputPath.quoted() + ".");

        auto* rawStream = stream.get();
        WavAudioFormat wav;
        std::unique_ptr<AudioFormatWriter> writer (wav.createWriterFor (rawStream, (double) sampleRate,
                                                                        (unsigned int) numChannels, bitsPerSample, {}, 0));
        if (writer == nullptr)
            return fail ("Cannot write a WAV file of this format.");

        stream.release();   // the writer owns it now

        AudioBuffer<float> buffer (resampleChannels, blockSize);
        bool ok = true;

        for (int64 done = 0; done < samplesToWrite && ok;)
        {
            const int n = (int) jmin<int64> (blockSize, samplesToWrite - done);
            buffer.clear();
            AudioSourceChannelInfo info (&buffer, 0, n);
            resampler.getNextAudioBlock (info);
            ok = writer->writeFromAudioSampleBuffer (buffer, 0, n);
            done += n;
        }

        ok = ok && writer->flush() && rawStream->getStatus().wasOk();
        writer.reset();
        written = ok;
    }

    resampler.releaseResources();

    const int64 expectedBytes = wavHeaderBytes + samplesToWrite * numChannels * (bitsPerSample / bitsPerByte);

    if (! written || temp.getFile().getSize() < expectedBytes || ! temp.overwriteTargetFileWithTemporary())
    {
        outputFile.deleteFile();
        return fail ("Cannot write " + outputPath.quoted() + " completely.");
    }

    return true;
}

bool WavConverter::chunksAreSound (InputStream& in)
{
    return headerOf (in) == Header::sound;
}

File WavConverter::convertToTemporaryFile (const String& inputPath, float sampleRate, int bitsPerSample, int numChannels)
{
    auto pattern = File::getSpecialLocation (File::tempDirectory).getChildFile ("marovista-ir-XXXXXX").getFullPathName().toStdString();
    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back ('\0');

    const int fd = ::mkstemp (name.data());
    if (fd < 0)
    {
        fail ("Cannot create a temporary file.");
        return {};
    }
    ::close (fd);

    const File target (String (name.data()));

    if (! convert (inputPath, target.getFullPathName(), sampleRate, bitsPerSample, numChannels))
    {
        target.deleteFile();
        return {};
    }

    return target;
}

String WavConverter::getWildcardForAllFormats() const
{
    return formatManager.getWildcardForAllFormats();
}

String WavConverter::getFormatPatternsCommaSeparated() const
{
    StringArray patterns;
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
        for (const auto& ext : formatManager.getKnownFormat (i)->getFileExtensions())
            patterns.add ("*" + ext);
    return patterns.joinIntoString (",");
}
