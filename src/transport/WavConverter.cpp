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
constexpr int64 headerScanBytes = 1 << 20;

bool isPcmFormat (const String& formatName)
{
    return formatName == wavFormatName || formatName == "AIFF file";
}

/** Walks the chunks of a RIFF WAVE file ahead of the reader and refuses a `fmt ` chunk the
    file cannot hold or too short for the fields its format tag announces (the reader would
    read past it and build the format from whatever lies there), and a channel mask with bits
    no speaker position has, which the reader would turn into an invalid channel layout.
    Anything that is no RIFF WAVE file passes: the readers judge it. */
bool wavHeaderIsSound (const File& file)
{
    FileInputStream in (file);
    if (! in.openedOk())
        return true;

    char tag[4];
    if (in.read (tag, 4) != 4 || (memcmp (tag, "RIFF", 4) != 0 && memcmp (tag, "RF64", 4) != 0))
        return true;
    in.readInt();
    if (in.read (tag, 4) != 4 || memcmp (tag, "WAVE", 4) != 0)
        return true;

    while (! in.isExhausted() && in.getPosition() < headerScanBytes)
    {
        char chunk[4];
        if (in.read (chunk, 4) != 4)
            break;
        const auto size = (int64) (uint32) in.readInt();
        const auto start = in.getPosition();

        if (memcmp (chunk, "fmt ", 4) == 0)
        {
            if (size < pcmFmtBytes || start + size > in.getTotalLength())
                return false;
            const auto formatTag = (uint16) in.readShort();
            if (formatTag != extensibleFormatTag)
                return true;
            if (size < extensibleFmtBytes)
                return false;
            in.setPosition (start + channelMaskOffset);
            const auto mask = (uint32) in.readInt();
            return (mask & ~knownSpeakerBits) == 0;
        }
        if (memcmp (chunk, "data", 4) == 0)
            return true;
        if (! in.setPosition (start + size + (size & 1)))
            break;
    }
    return true;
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

    if (! wavHeaderIsSound (inputFile))
        return fail ("The file " + inputFile.getFileName().quoted() + " has a malformed header.");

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
