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

// The walk below does, ahead of the framework's WAV and AIFF readers, what they will do with a
// file's chunks, on a stream of the kind they read (a file stream seeks past the end of its
// data and reads nothing there; a memory stream stops at the end). It refuses exactly what
// would keep a reader looping for good, make it take memory for what the file only claims, or
// bring the program down; what a reader skips, clamps or reads safely passes, however odd.

/** What the chunk walk found. */
enum class Header
{
    sound,
    malformedFormat, ///< a `fmt ` chunk the reader would build a format from what lies past it
    lyingChunk,      ///< a chunk or count the reader would follow past what the file holds
    harmfulChunk     ///< a chunk whose contents the reader would spend without bound on
};

bool is (const char* id, const char* name) { return memcmp (id, name, 4) == 0; }

/** Reads a chunk id as the readers do: a partial one at the end of the data reads as none. */
bool readId (InputStream& in, char (&id)[4])
{
    if (in.read (id, 4) == 4)
        return true;
    memset (id, 0, 4);
    return false;
}

/** The WAV reader's marker-list loop (the `adtl` branch of WavAudioFormatReader): it reads
    entries until its position reaches the list's end, pad byte included. Where the data ends
    first, the position stops moving and the loop never ends; so it is run here, and a pass that
    does not move on is refused. A label or note shorter than its identifier, or a region text
    shorter than its fields, gives a negative text length, for which the reader reads the rest
    of the stream, once for each such entry. Entries of other types, and entries the reader
    reads out of step after an entry left without its pad byte, it only steps over. */
Header markerList (InputStream& in, int64 listEnd)
{
    while (in.getPosition() < listEnd)
    {
        const auto at = in.getPosition();
        char id[4];
        readId (in, id);
        const auto length = (uint32) in.readInt();
        const auto entryEnd = in.getPosition() + (int64) (uint32) (length + (length & 1));

        const bool labelOrNote = is (id, "labl") || is (id, "note");
        if (labelOrNote || is (id, "ltxt"))
        {
            const uint32 fields = labelOrNote ? 4 : 20;
            if ((int32) (length - fields) < 0)
                return Header::harmfulChunk;
        }
        in.setPosition (entryEnd);
        if (in.getPosition() <= at)
            return Header::lyingChunk;
    }
    return Header::sound;
}

/** Far deeper than any document a recorder writes, and far shallower than the parser's calls
    can go on a thread's stack (it fails near 30,000 on the main thread's 8 MB). */
constexpr int deepestXml = 1000;

/** Whether the framework's XML parser, which the WAV reader hands `iXML` and `axml` chunks to,
    reads the text safely. It goes one call deeper for each element that opens inside another,
    and expands entities a document type declares through one another, without bound. */
bool xmlIsSafe (const MemoryBlock& body)
{
    const auto text = body.toString(); // what the reader parses: up to the first zero byte
    if (text.containsIgnoreCase ("<!ENTITY"))
        return false;

    const auto* s = text.toRawUTF8();
    const auto n = strlen (s);
    auto skipPast = [s, n] (size_t from, const char* end) {
        const auto* found = strstr (s + from, end);
        return found == nullptr ? n : (size_t) (found - s) + strlen (end);
    };
    int depth = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (s[i] != '<')
            continue;
        if (strncmp (s + i, "<!--", 4) == 0)
            i = skipPast (i + 4, "-->") - 1;
        else if (strncmp (s + i, "<![CDATA[", 9) == 0)
            i = skipPast (i + 9, "]]>") - 1;
        else if (s[i + 1] == '?' || s[i + 1] == '!')
            i = skipPast (i + 2, ">") - 1;
        else if (s[i + 1] == '/')
        {
            depth = jmax (0, depth - 1);
            i = skipPast (i + 2, ">") - 1;
        }
        else
        {
            // An element opens: its tag runs to the first '>' outside a quoted value.
            size_t end = i + 1;
            for (char quote = 0; end < n && (quote != 0 || s[end] != '>'); ++end)
                if (quote != 0 ? s[end] == quote : (s[end] == '"' || s[end] == '\''))
                    quote = quote != 0 ? 0 : s[end];
            if (end >= n || s[end - 1] != '/')
                if (++depth > deepestXml)
                    return false;
            i = end;
        }
    }
    return true;
}

/** Whether the WAV reader takes memory for the whole length a chunk claims (it allocates the
    chunk and reads into it; its cue and loop lists then end at the chunk's end, whatever their
    counts say). Other chunks it reads as far as the data goes, or skips. */
bool wavReaderAllocates (const char* id)
{
    for (auto* name : { "bext", "smpl", "inst", "INST", "cue " })
        if (is (id, name))
            return true;
    return false;
}

/** The chunks the WAV reader knows; it stops at an empty chunk of any other kind. */
bool wavReaderKnows (const char* id)
{
    for (auto* name : { "fmt ", "data", "bext", "smpl", "inst", "INST", "cue ", "axml", "iXML", "LIST", "acid", "Trkn" })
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

/** The AIFF reader's category loop (`cate`): at each tag it finds, it takes the text from there
    to the next zero byte or the chunk's end, then steps 50 bytes, or 118 past one of Apple's
    genres. Text with no zero byte to end it is taken again at every step, and that work grows
    with the square of the chunk: refused once what it takes comes to more than twice the chunk. */
bool categoriesAreSafe (const MemoryBlock& tags)
{
    const auto* d = static_cast<const char*> (tags.getData());
    const size_t n = tags.getSize();
    auto at = [d, n] (size_t i) { return i < n ? d[i] : (char) 0; };
    auto isTag = [&at] (size_t i) {
        return at (i) >= 'A' && at (i) <= 'Z' && at (i + 1) >= 'a' && at (i + 1) <= 'z' && at (i + 2) >= 'a' && at (i + 2) <= 'z';
    };
    static const StringArray genres { "Rock/Blues",        "Electronic/Dance", "Jazz",         "Urban",        "World/Ethnic",
                                      "Cinematic/New Age", "Orchestral",       "Country/Folk", "Experimental", "Other Genre" };
    uint64 taken = 0;
    size_t zero = 0;
    for (size_t p = 0; p < n;)
    {
        bool genre = false;
        if (isTag (p))
        {
            for (zero = jmax (zero, p); zero < n && d[zero] != 0;)
                ++zero;
            taken += zero - p;
            if (taken > 2 * (uint64) n)
                return false;
            genre = genres.contains (String::fromUTF8 (d + p, (int) (zero - p)));
        }
        p += genre ? 118 : 50;
        if (p < n && d[p] == 0)
        {
            if (p + 52 < n && isTag (p + 50))
                p += 50;
            else if (p + 120 < n && isTag (p + 118))
                p += 118;
            else if (p + 170 < n && isTag (p + 168))
                p += 168;
        }
    }
    return true;
}

/** Walks the chunks of an AIFF or AIFF-C file as the framework's reader will: an instrument
    chunk (which it allocates) must lie inside the file, marker and comment chunks must hold the
    entries their counts claim, category text must end, and the samples must be reached (a
    chunk that runs past the end before them hides them, and the reader would then read from a
    position it never set). */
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

        if (is (id, "INST") && size > fileBytes - start)
            return Header::lyingChunk;
        if (is (id, "MARK") || is (id, "COMT"))
        {
            MemoryBlock body;
            in.readIntoMemoryBlock (body, (ssize_t) size);
            if (! aiffChunkHoldsItsCounts (id, body))
                return Header::lyingChunk;
        }
        if (is (id, "cate"))
        {
            // The reader skips four bytes and reads the length less those, or to the end.
            MemoryBlock body;
            in.setPosition (start + 4);
            in.readIntoMemoryBlock (body, (ssize_t) size - 4);
            if (! categoriesAreSafe (body))
                return Header::harmfulChunk;
        }
        const bool readerReads = is (id, "FVER") || is (id, "COMM") || is (id, "SSND") || is (id, "MARK") || is (id, "COMT")
                          || is (id, "INST") || is (id, "basc") || is (id, "cate");
        if (! readerReads && version && format && samples)
            break; // the reader stops at the first other chunk once it has all three
        const auto chunkEnd = start + size;
        if (! in.setPosition (chunkEnd + (chunkEnd & 1)))
            break;
    }
    return format && ! samples ? Header::lyingChunk : Header::sound;
}

/** Walks the chunks of a RIFF WAVE file as the framework's reader will, ahead of it: the chunks
    it allocates must lie inside the file, a marker list must let its loop end, and XML must not
    take the parser down; the `fmt ` chunk must hold the fields its format tag announces and a
    channel mask of real speaker positions. What the reader reads only as far as the data goes
    (text lists, XML, the acid and Tracktion chunks) or skips is not judged by its length, nor
    is the samples' length (the reader's own length is checked afterwards). */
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
        readId (in, id);
        const auto length = (uint32) in.readInt();
        const auto start = in.getPosition();
        auto chunkEnd = start + length + (length & 1);

        if (is (id, "fmt ") && ! fmtIsSound (in, start, length))
            return Header::malformedFormat;
        if (is (id, "data") && rf64 && rf64DataBytes > 0)
            chunkEnd = rf64DataBytes > fileBytes - start ? fileBytes + 1 : start + rf64DataBytes + (rf64DataBytes & 1);
        if (wavReaderAllocates (id) && length > fileBytes - start)
            return Header::lyingChunk;
        if (is (id, "iXML") || is (id, "axml"))
        {
            MemoryBlock body;
            in.readIntoMemoryBlock (body, (ssize_t) length);
            if (! xmlIsSafe (body))
                return Header::harmfulChunk;
        }
        if (is (id, "LIST"))
        {
            char type[4];
            readId (in, type);
            if (is (type, "adtl"))
                if (const auto list = markerList (in, chunkEnd); list != Header::sound)
                    return list;
            // A text list (`INFO`) the reader clamps to the list, entry by entry, and it stops at
            // the end of the data: nothing there can keep it.
        }
        if (! wavReaderKnows (id) && chunkEnd <= start)
            break; // the reader stops at an empty chunk it does not know
        in.setPosition (chunkEnd);
    }
    return Header::sound;
}

/** Why the converter refuses a file whose walk found this; empty for a sound one. */
String refusal (Header header, const File& input)
{
    const auto name = input.getFileName().quoted();
    switch (header)
    {
        case Header::malformedFormat: return "The file " + name + " has a malformed header.";
        case Header::lyingChunk: return "The file " + name + " has a chunk that claims more than the file holds.";
        case Header::harmfulChunk: return "The file " + name + " has a metadata chunk that cannot be read safely.";
        case Header::sound: break;
    }
    return {};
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

    // The reader below reads the file through a file stream, as the walk does here.
    FileInputStream header (inputFile);
    if (const auto why = refusal (header.openedOk() ? headerOf (header) : Header::sound, inputFile); why.isNotEmpty())
        return fail (why);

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

        // The copy is read from memory, where a reader's position stops at the end of the data:
        // a marker list whose end lies past it, which a file stream seeks to, is never done there.
        MemoryBlock copy;
        if (! inputFile.loadFileAsData (copy))
            return fail ("The file " + inputFile.getFileName().quoted() + " could not be read.");
        MemoryInputStream copied (copy, false);
        if (const auto why = refusal (headerOf (copied), inputFile); why.isNotEmpty())
            return fail (why);

        if (! temp.getFile().replaceWithData (copy.getData(), copy.getSize()) || ! temp.overwriteTargetFileWithTemporary())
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
