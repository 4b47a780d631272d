/*
 * Turns an input audio file into a WAV file through a chain of checks in which each step relies on
 * the ones before it. convert opens the input through AudioSamplesView, lets a registered JUCE
 * format read that view, and compares what the reader claims with what the view measured. It then
 * either copies the view byte for byte or pulls the reader through a resampler into a WAV writer.
 * Both ways write to a temporary file that replaces the output as the last step. Failures go
 * through fail, which keeps the reason in lastError.
 */
#include "transport/WavConverter.h"

#include "transport/AudioSamplesView.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

using namespace juce;

namespace
{
constexpr int outputBufferBytes = 16 * 1024;
constexpr int resampleChannels = 2;
constexpr const char* wavFormatName = "WAV file";
// The smallest WAV header: 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data chunk
// header. It serves as a lower bound when the finished file is measured.
constexpr int wavHeaderBytes = 44;
constexpr int bitsPerByte = 8;

// Rates and channel counts beyond these are no recording anyone would use as a response.
constexpr double lowestInputRate = 1000.0;
constexpr double highestInputRate = 768000.0;
constexpr unsigned int mostInputChannels = 64;

// Compares with the names JUCE's own WAV and AIFF formats report, so the strings must match those
// exactly. A reader that matches has its length checked against the samples chunk.
bool isPcmFormat (const String& formatName)
{
    return formatName == wavFormatName || formatName == "AIFF file";
}

/** Why the converter refuses a file whose walk found this; empty otherwise. */
String refusal (AudioSamplesView::Found found, const File& input)
{
    const auto name = input.getFileName().quoted();
    switch (found)
    {
        case AudioSamplesView::Found::malformedFormat: return "The file " + name + " has a malformed header.";
        case AudioSamplesView::Found::claimPastEnd: return "The file " + name + " has a chunk that claims more than the file holds.";
        case AudioSamplesView::Found::noFormatOrSamples: return "The file " + name + " has no format or no samples chunk.";
        // An empty answer means "go on". A file in another container is left for the registered
        // formats to recognise.
        case AudioSamplesView::Found::otherFormat:
        case AudioSamplesView::Found::formatAndSamples: break;
    }
    return {};
}

/** Writes what a reader is shown of `input` to `target`; false unless all of it was written. */
bool writeViewOf (const File& input, const File& target)
{
    // Opens the input anew, so what was found has to be tested again here.
    auto view = AudioSamplesView::open (input.createInputStream());
    if (view.found != AudioSamplesView::Found::formatAndSamples || view.stream == nullptr)
        return false;
    const auto length = view.stream->getTotalLength();
    FileOutputStream out (target, outputBufferBytes);
    // FileOutputStream opens an existing file at its end. Without the rewind and the truncation,
    // old bytes would stay in front of the copy or behind it.
    if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk())
        return false;
    const auto written = out.writeFromInputStream (*view.stream, -1);
    // Flushed before the status is read, because a write error on buffered bytes shows only once
    // they go out. The length comparison catches a read that stopped early.
    out.flush();
    return written == length && out.getStatus().wasOk();
}

} // namespace

WavConverter::WavConverter()
{
    formatManager.registerBasicFormats();
}

WavConverter::~WavConverter() = default;

// Returns false so that a check can record its reason and leave in one statement.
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

    // The input is opened twice and read where its chunks lie: a pipe or a device cannot be,
    // and the opening of a named pipe would wait for a writer.
    std::error_code notRegular;
    if (! std::filesystem::is_regular_file (std::filesystem::path (inputPath.toStdString()), notRegular))
        return fail ("The file " + inputFile.getFileName().quoted() + " could not be read.");

    // sampleRate is a divisor further down and the other two size the output, so zero must stop
    // here.
    if (sampleRate <= 0.0f || bitsPerSample <= 0 || numChannels <= 0)
        return fail ("Invalid output format.");

    // Has to come before the deletion below, which would otherwise remove the input itself.
    if (outputFile == inputFile)
        return fail ("The output would overwrite the input.");

    // Removes an earlier result, so that a check failing further down does not leave it to be
    // taken for this conversion's output.
    outputFile.deleteFile();

    if (! outputFile.getParentDirectory().createDirectory())
        return fail ("Cannot create the folder of " + outputPath.quoted() + ".");

    // The reader sees only the container, format and samples of a WAV or AIFF file.
    auto file = inputFile.createInputStream();
    if (file == nullptr)
        return fail ("The file " + inputFile.getFileName().quoted() + " could not be read.");
    auto opened = AudioSamplesView::open (std::move (file));
    if (const auto why = refusal (opened.found, inputFile); why.isNotEmpty())
        return fail (why);
    // True only for a WAV or AIFF whose format and samples were both found. The figures in held
    // are consulted only then.
    const bool viewed = opened.found == AudioSamplesView::Found::formatAndSamples;
    const auto held = opened.held;

    std::unique_ptr<AudioFormatReader> reader (opened.stream != nullptr ? formatManager.createReaderFor (std::move (opened.stream))
                                                                        : nullptr);

    if (reader == nullptr)
        return fail ("The file " + inputFile.getFileName().quoted() + " is not a readable audio file.");

    // The reader was chosen by content, not by name. WAV data in a file called x.flac gets the WAV
    // reader while the extension gives FLAC, so the names differ and the file is refused.
    auto* registered = formatManager.findFormatForFileExtension (inputFile.getFileExtension());
    if (registered == nullptr || registered->getFormatName() != reader->getFormatName())
        return fail ("The file " + inputFile.getFileName().quoted() + " is not what its extension says.");

    if (reader->lengthInSamples <= 0 || reader->sampleRate <= 0.0 || reader->numChannels == 0 || (viewed && held.noWholeFrame()))
        return fail ("The file " + inputFile.getFileName().quoted() + " holds no audio.");

    // The limits themselves still pass: 768000 Hz and 64 channels are accepted, 65 channels are
    // not.
    if (reader->sampleRate < lowestInputRate || reader->sampleRate > highestInputRate
        || reader->numChannels > mostInputChannels)
        return fail ("The file " + inputFile.getFileName().quoted() + " has an impossible rate or channel count.");

    // Uncompressed audio cannot claim more frames than its samples chunk holds (the rest of the
    // file is no audio, and would be read as zeros); compressed audio is bounded by the output
    // limit below.
    if (isPcmFormat (reader->getFormatName()) && (! viewed || reader->lengthInSamples > held.frames))
        return fail ("The file " + inputFile.getFileName().quoted() + " claims more audio than it holds.");
    if (viewed && held.endsInsideAFrame)
        return fail ("The file " + inputFile.getFileName().quoted() + " ends inside a sample frame: it was cut short.");

    // Written beside the output and moved into place only when complete.
    TemporaryFile temp (outputFile, TemporaryFile::useHiddenFile);

    // Input frames used per output sample. From 96000 Hz to 48000 Hz the ratio is 2, so 96000
    // frames become 48000 samples. The fraction is cut off, and maxOutputSamples caps the result.
    const double ratio = reader->sampleRate / (double) sampleRate;
    const auto samplesToWrite = jmin (maxOutputSamples, (int64) ((double) reader->lengthInSamples / ratio));

    // A WAV already in the wanted form but longer than the limit does not qualify: it takes the
    // resampling path with ratio 1, which cuts it at the limit.
    if (reader->getFormatName() == wavFormatName && reader->sampleRate == (double) sampleRate
        && (int) reader->numChannels == numChannels && (int) reader->bitsPerSample == bitsPerSample
        && reader->lengthInSamples <= maxOutputSamples)
    {
        reader.reset();

        // Copied as the reader saw it: header, format and samples, none of the file's metadata,
        // so that whoever loads the copy holds no more than that.
        if (! writeViewOf (inputFile, temp.getFile()) || ! temp.overwriteTargetFileWithTemporary())
        {
            outputFile.deleteFile();
            return fail ("Cannot write " + outputPath.quoted() + ".");
        }
        return true;
    }

    // Reached when the length rounds down to nothing: a single frame at 96000 Hz gives 0.5 samples
    // at 48000 Hz, hence 0.
    if (samplesToWrite <= 0)
        return fail ("The file " + inputFile.getFileName().quoted() + " is too short.");

    // The source takes over the reader and deletes it. The resampler only borrows the source, so
    // it is declared after it and destroyed before it.
    AudioFormatReaderSource readerSource (reader.release(), true);
    ResamplingAudioSource resampler (&readerSource, false, resampleChannels);
    resampler.setResamplingRatio (ratio);
    resampler.prepareToPlay (blockSize, (double) sampleRate);

    // Declared outside the block because the writer and its stream must be closed before the file
    // is measured and moved.
    bool written = false;

    {
        auto stream = std::make_unique<FileOutputStream> (temp.getFile(), outputBufferBytes);
        if (! stream->openedOk())
            return fail ("Cannot write " + outputPath.quoted() + ".");

        // Kept to ask for the stream's status after the writer has taken ownership.
        auto* rawStream = stream.get();
        WavAudioFormat wav;
        std::unique_ptr<AudioFormatWriter> writer (wav.createWriterFor (rawStream, (double) sampleRate,
                                                                        (unsigned int) numChannels, bitsPerSample, {}, 0));
        // On null the stream still belongs to the unique_ptr, which deletes it. Releasing it
        // before this check would leak it.
        if (writer == nullptr)
            return fail ("Cannot write a WAV file of this format.");

        stream.release();   // the writer owns it now

        AudioBuffer<float> buffer (resampleChannels, blockSize);
        bool ok = true;

        for (int64 done = 0; done < samplesToWrite && ok;)
        {
            // The last block is usually shorter: 48000 samples are 23 blocks of 2048 and one of
            // 896.
            const int n = (int) jmin<int64> (blockSize, samplesToWrite - done);
            buffer.clear();
            AudioSourceChannelInfo info (&buffer, 0, n);
            resampler.getNextAudioBlock (info);
            ok = writer->writeFromAudioSampleBuffer (buffer, 0, n);
            done += n;
        }

        // The status must be read before the reset, since deleting the writer deletes the stream
        // too.
        ok = ok && writer->flush() && rawStream->getStatus().wasOk();
        writer.reset();
        written = ok;
    }

    resampler.releaseResources();

    // For 48000 mono samples of 24 bits this is 44 + 48000 * 1 * 3 = 144044 bytes. A larger file
    // passes, as a header may be longer than the minimum.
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
    // mkstemp writes the chosen name over the X characters, so it needs a writable buffer with a
    // closing zero.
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
        // mkstemp has already created an empty file, and convert can fail before it reaches its
        // own deletion, for example when the input is missing.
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
    // The extensions carry their dot, so ".wav" becomes "*.wav".
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
        for (const auto& ext : formatManager.getKnownFormat (i)->getFileExtensions())
            patterns.add ("*" + ext);
    return patterns.joinIntoString (",");
}
