#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

#include "protocol/IREntry.h"

/** Impulse-response sizes shared by the records, the transfers and the exported WAV. */
namespace irdata
{
/** Samples of one impulse response. */
inline constexpr int sampleCount = 2048;

/** Bytes of the samples as float32. */
inline constexpr int sampleBytes = sampleCount * 4;

/** Values of the display curve. */
inline constexpr int curveCount = 600;

/** Bytes of the curve as int16. */
inline constexpr int curveBytes = curveCount * 2;

/** Bytes of the WAV header of a stored or exported response. */
inline constexpr int wavHeaderSize = 44;

/** Bytes of an exported WAV file: the header and 2,048 samples of 3 bytes. */
inline constexpr int wavFileSize = wavHeaderSize + sampleCount * 3;

/** Writes the 44-byte header of 2,048 samples of 24-bit mono audio at 48 kHz: the constant
    fields ("RIFF", "WAVE", "fmt ", 16, 1, "data") and the variable ones. */
void fillWavHeader (uint8_t* header) noexcept;

/** Writes only the constant fields of the header (empty record places of preset files). */
void fillWavHeaderConstants (uint8_t* header) noexcept;

/** A sample as a 24-bit value: v x 8388608 in single precision, truncated toward zero and
    held to -8,388,608..8,388,607 (not-a-number gives 0). */
int32_t toPcm24 (float sample) noexcept;

/** The exported WAV file of samples in buffer order (the last sample first): the header,
    then the samples from element 2047 down to 0 as 3 bytes each, least significant first.
    A response whose peak is above full scale (1.0) is written divided by its peak, so its
    shape is kept rather than clipped; any other is written as it stands. */
juce::MemoryBlock makeWavFile (const float* bufferOrderSamples);

/** Float32 values from little-endian bytes, and back. */
void readFloats (const uint8_t* bytes, float* out, int count) noexcept;
void writeFloats (const float* values, uint8_t* bytes, int count) noexcept;

/** Int16 values from little-endian bytes, and back. */
void readInt16s (const uint8_t* bytes, int16_t* out, int count) noexcept;
void writeInt16s (const int16_t* values, uint8_t* bytes, int count) noexcept;
} // namespace irdata

/** The cached impulse response of one preset or collection slot, as stored in its file
    ("IR<n>.bin"), 9,476 bytes, little-endian:

        0     slot number, int32
        4     IREntry (presence word, 32-byte name)
        40    WAV header (describes 24-bit PCM; the samples that follow are float32)
        84    2,048 float32 samples in buffer order
        8276  600 int16 curve values
*/
struct IRFileRecord
{
    static constexpr int size = 9476;
    static constexpr int entryOffset = 4;
    static constexpr int headerOffset = entryOffset + IREntry::size;
    static constexpr int samplesOffset = headerOffset + irdata::wavHeaderSize;
    static constexpr int curveOffset = samplesOffset + irdata::sampleBytes;

    uint8_t bytes[size] {};

    /** The slot number stored in the record. */
    int32_t getSlot() const noexcept;
    void setSlot (int32_t slot) noexcept;

    /** The entry (presence word and name). */
    IREntry getEntry() const noexcept;
    void setEntry (const IREntry& entry) noexcept;

    /** The 44 header bytes. */
    uint8_t* header() noexcept { return bytes + headerOffset; }
    const uint8_t* header() const noexcept { return bytes + headerOffset; }

    /** The 2,048 samples in buffer order. */
    void getSamples (float* out) const noexcept;
    void setSamples (const float* samples) noexcept;

    /** The 600 curve values. */
    void getCurve (int16_t* out) const noexcept;
    void setCurve (const int16_t* curve) noexcept;

    /** A record as the program builds it: slot, an entry of presence word 1 and the name,
        the header, the samples and the curve (zeros when curve is null). */
    static IRFileRecord make (int slot, const juce::String& name, const float* samples, const int16_t* curve);

    bool operator== (const IRFileRecord& other) const noexcept { return std::memcmp (bytes, other.bytes, size) == 0; }
};

static_assert (sizeof (IRFileRecord) == IRFileRecord::size, "records are stored byte for byte");
static_assert (IRFileRecord::curveOffset + irdata::curveBytes == IRFileRecord::size, "record layout");
