/*
 * Turns impulse responses in device order into WAV files and back, and packs their floats as
 * little-endian bytes. Export builds the whole file in memory and then puts it on disk by way of a
 * temporary file. Import runs the bytes through a WAV reader, insists on the expected sample rate
 * and reverses the first channel into device order.
 */
#include "protocol/IRWavFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>

#include "protocol/IRFileRecord.h"
#include "transport/AudioSamplesView.h"

namespace irwav
{
namespace
{
constexpr uint32_t fmtChunkSize = 16;
constexpr uint16_t pcmFormat = 1;

void putText (uint8_t* at, const char* text) noexcept { std::memcpy (at, text, 4); }

void putLE32 (uint8_t* at, uint32_t v) noexcept
{
    v = juce::ByteOrder::swapIfBigEndian (v);
    std::memcpy (at, &v, sizeof (v));
}

void putLE16 (uint8_t* at, uint16_t v) noexcept
{
    v = juce::ByteOrder::swapIfBigEndian (v);
    std::memcpy (at, &v, sizeof (v));
}
} // namespace

// Each value travels as a 32-bit integer through memcpy, so the byte side needs no alignment and
// the float's bits arrive unchanged.
void samplesFromBytes (const uint8_t* bytes, float* samples) noexcept
{
    for (int i = 0; i < sampleCount; ++i)
    {
        uint32_t v = 0;
        std::memcpy (&v, bytes + static_cast<size_t> (i) * sizeof (v), sizeof (v));
        v = juce::ByteOrder::swapIfBigEndian (v);
        std::memcpy (samples + i, &v, sizeof (v));
    }
}

void samplesToBytes (const float* samples, uint8_t* bytes) noexcept
{
    for (int i = 0; i < sampleCount; ++i)
    {
        uint32_t v = 0;
        std::memcpy (&v, samples + i, sizeof (v));
        v = juce::ByteOrder::swapIfBigEndian (v);
        std::memcpy (bytes + static_cast<size_t> (i) * sizeof (v), &v, sizeof (v));
    }
}

void writeFixedHeaderFields (uint8_t* header) noexcept
{
    constexpr int riffAt = 0, waveAt = 8, fmtAt = 12, fmtSizeAt = 16, formatAt = 20, dataTextAt = 36;

    putText (header + riffAt, "RIFF");
    putText (header + waveAt, "WAVE");
    putText (header + fmtAt, "fmt ");
    putLE32 (header + fmtSizeAt, fmtChunkSize);
    putLE16 (header + formatAt, pcmFormat);
    putText (header + dataTextAt, "data");
}

juce::MemoryBlock buildUserIRWav (const float* deviceOrderSamples)
{
    // One writer for every exported response, so each gets the same handling of levels
    // above full scale.
    return irdata::makeWavFile (deviceOrderSamples);
}

bool writeUserIRWavFile (const juce::File& target, const float* deviceOrderSamples)
{
    if (target == juce::File() || target.isDirectory() || deviceOrderSamples == nullptr)
        return false;

    if (! target.getParentDirectory().createDirectory())
        return false;

    // The content is complete before the disk is touched. The TemporaryFile object tries to delete
    // its file when it goes out of scope, which cleans up after the early returns below.
    const auto content = buildUserIRWav (deviceOrderSamples);
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        // The inner block closes the stream before the size is checked and the file is renamed;
        // Windows does not replace a file with one that is still open.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (content.getData(), content.getSize()))
            return false;
        // The stream buffers what it is given, so a full disk may show only after the flush.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    if (temp.getFile().getSize() != static_cast<juce::int64> (content.getSize()))
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

int readIRWav (const void* data, size_t size, float* deviceOrderOut)
{
    if (data == nullptr || size == 0 || deviceOrderOut == nullptr)
        return readNoReader;

    // The reader sees only the file's format and samples, none of its metadata.
    auto opened = AudioSamplesView::open (std::make_unique<juce::MemoryInputStream> (data, size, false));
    if (opened.stream == nullptr)
        return readNoReader;

    juce::WavAudioFormat wav;
    // Ownership of the stream passes to the reader; the true argument has the stream deleted as
    // well when no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (opened.stream.release(), true));

    if (reader == nullptr)
        return readNoReader;

    // Nothing is resampled: a 44.1 kHz file ends here, with the output array untouched.
    if (reader->sampleRate != static_cast<double> (sampleRate))
        return readWrongRate;

    juce::AudioBuffer<float> buffer (1, sampleCount);
    buffer.clear();
    reader->read (&buffer, 0, sampleCount, 0, true, false);

    // The first sample in time goes to element 2047, and the one at index 2047 goes to element 0.
    const float* in = buffer.getReadPointer (0);
    for (int i = 0; i < sampleCount; ++i)
        deviceOrderOut[sampleCount - 1 - i] = in[i];

    return sampleCount;
}
} // namespace irwav
