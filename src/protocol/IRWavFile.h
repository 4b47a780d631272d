#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** Impulse responses as the devices keep them and as WAV files hold them.

    The devices keep 2,048 float32 samples last sample first ("device order": element 0 is
    the last sample in time). A user impulse-response WAV file is the 44-byte header ("RIFF",
    6180, "WAVE", "fmt ", 16, PCM, mono, 48 kHz, 144,000 bytes per second, block align 3,
    24 bits, "data", 6144) and the 2,048 samples in time order as 24-bit integers: 6,188 bytes.

    Pure helpers and one file writer; any thread.
*/
namespace irwav
{
inline constexpr int sampleCount = 2048;
inline constexpr int sampleBlockBytes = sampleCount * 4;
inline constexpr int sampleRate = 48000;
inline constexpr int bitsPerSample = 24;
inline constexpr int bytesPerSample = 3;
inline constexpr int headerSize = 44;
inline constexpr int fileSize = headerSize + sampleCount * bytesPerSample;

/** Reads 8,192 little-endian bytes as 2,048 floats. */
void samplesFromBytes (const uint8_t* bytes, float* samples) noexcept;

/** Writes 2,048 floats as 8,192 little-endian bytes. */
void samplesToBytes (const float* samples, uint8_t* bytes) noexcept;

/** Writes the texts "RIFF", "WAVE", "fmt ", "data" and the format fields (16, PCM) of the
    header and leaves its other bytes alone. */
void writeFixedHeaderFields (uint8_t* header) noexcept;

/** The 6,188 bytes of the WAV file of samples in device order (element 2047 written first);
    a response above full scale is scaled down whole (irdata::makeWavFile). */
juce::MemoryBlock buildUserIRWav (const float* deviceOrderSamples);

/** Writes that file to target: a temporary file beside it, renamed over it once complete,
    so a failure leaves any earlier file as it was. False when nothing was written. */
bool writeUserIRWavFile (const juce::File& target, const float* deviceOrderSamples);

/** Result codes of readIRWav. */
enum ReadResult : int
{
    readNoReader = -2,        ///< not a WAV file
    readWrongRate = -1        ///< not 48 kHz
};

/** Decodes a WAV file held in memory: the first 2,048 samples of its first channel (zeros
    past a shorter file) into `deviceOrderOut`, last sample first. Returns 2,048, or a
    ReadResult when nothing was read. */
int readIRWav (const void* data, size_t size, float* deviceOrderOut);
} // namespace irwav
