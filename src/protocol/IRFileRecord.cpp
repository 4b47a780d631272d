/*
 * Converts impulse responses between floats in memory and little-endian bytes, for the
 * fixed-layout cache record and for exported 24-bit WAV files. The record's accessors hand their
 * offsets to the irdata readers and writers, so stored samples and curve values do not depend on
 * the byte order of the host. Export turns the time order round: makeWavFile() writes the header,
 * looks for the peak, then passes the samples from last to first through toPcm24().
 */
#include "protocol/IRFileRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/core/CommonText.h"

namespace irdata
{
namespace
{
constexpr int fmtChunkSize = 16;
constexpr int pcmFormat = 1;
constexpr int fmtChunkSizeOffset = 16;
constexpr int formatOffset = 20;
constexpr int waveOffset = 8;
constexpr int fmtOffset = 12;
constexpr int dataOffset = 36;

constexpr float pcm24Scale = 8388608.0f;
constexpr int32_t pcm24Max = 8388607;
constexpr int32_t pcm24Min = -8388608;
constexpr int pcm24Bytes = 3;

// Shifts give the same bytes on every host: 6144 (0x1800) becomes 00 18 00 00.
void put32 (uint8_t* p, uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t> (v >> (8 * i));
}

uint32_t get32 (const uint8_t* p) noexcept
{
    return static_cast<uint32_t> (p[0]) | (static_cast<uint32_t> (p[1]) << 8) | (static_cast<uint32_t> (p[2]) << 16)
           | (static_cast<uint32_t> (p[3]) << 24);
}

// Gives 0 for a silent response. The caller divides only when the peak is above 1.0, so a peak of
// 0 never becomes a divisor.
double exportPeak (const float* samples) noexcept
{
    // Values that are not finite keep their own conversion; they must not set the scale.
    double peak = 0.0;
    for (int i = 0; i < sampleCount; ++i)
        if (std::isfinite (samples[i]))
            peak = std::max (peak, std::abs (static_cast<double> (samples[i])));
    return peak;
}
} // namespace

// Leaves bytes 4 to 7, 22 to 35 and 40 to 43 as they were, so the caller decides what stands
// there.
void fillWavHeaderConstants (uint8_t* h) noexcept
{
    std::memcpy (h, "RIFF", 4);
    std::memcpy (h + waveOffset, "WAVE", 4);
    std::memcpy (h + fmtOffset, "fmt ", 4);
    put32 (h + fmtChunkSizeOffset, fmtChunkSize);
    h[formatOffset] = pcmFormat;
    h[formatOffset + 1] = 0;
    std::memcpy (h + dataOffset, "data", 4);
}

void fillWavHeader (uint8_t* header) noexcept
{
    fillWavHeaderConstants (header);
    CommonText::fillIRWavHeader (header);
}

int32_t toPcm24 (float sample) noexcept
{
    const float scaled = sample * pcm24Scale;
    // Not-a-number must be caught first: it fails both comparisons below and would reach the
    // integer cast, which is undefined for it.
    if (std::isnan (scaled))
        return 0;
    // Full scale, 1.0, scales to 8388608, one more than 24 bits can hold, and becomes 8388607. At
    // the other end -1.0 gives exactly -8388608, which fits.
    if (scaled >= static_cast<float> (pcm24Max))
        return pcm24Max;
    if (scaled <= static_cast<float> (pcm24Min))
        return pcm24Min;
    return static_cast<int32_t> (scaled); // truncates toward zero
}

juce::MemoryBlock makeWavFile (const float* samples)
{
    juce::MemoryBlock file (static_cast<size_t> (wavFileSize), true);
    auto* out = static_cast<uint8_t*> (file.getData());
    fillWavHeader (out);

    // Import levels a response with no limit on the gain, so the device may hold samples
    // above full scale: such a response is written scaled down whole rather than clipped.
    const double peak = exportPeak (samples);
    // With a peak of 2.0 the samples 2.0, 0.5 and -2.0 are written as 1.0, 0.25 and -1.0. A peak
    // of exactly 1.0 is left unscaled.
    const bool scaled = peak > 1.0;

    // Buffer order holds the last sample first; the file is in time order.
    auto* p = out + wavHeaderSize;
    for (int i = sampleCount - 1; i >= 0; --i)
    {
        const float sample = scaled ? static_cast<float> (samples[i] / peak) : samples[i];
        // The unsigned cast keeps the two's complement pattern, so the low three bytes are right
        // for negative values too: -2 is written as FE FF FF.
        const auto v = static_cast<uint32_t> (toPcm24 (sample));
        for (int b = 0; b < pcm24Bytes; ++b)
            *p++ = static_cast<uint8_t> (v >> (8 * b));
    }
    return file;
}

// Rebuilds each value from single bytes and copies its bits, so the source needs no alignment.
void readFloats (const uint8_t* bytes, float* out, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const uint32_t bits = get32 (bytes + 4 * i);
        std::memcpy (out + i, &bits, 4);
    }
}

void writeFloats (const float* values, uint8_t* bytes, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy (&bits, values + i, 4);
        put32 (bytes + 4 * i, bits);
    }
}

void readInt16s (const uint8_t* bytes, int16_t* out, int count) noexcept
{
    // The pair is joined as an unsigned value before the signed cast: FF FF is 65535 and then -1.
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<int16_t> (static_cast<uint16_t> (bytes[2 * i] | (bytes[2 * i + 1] << 8)));
}

void writeInt16s (const int16_t* values, uint8_t* bytes, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto v = static_cast<uint16_t> (values[i]);
        bytes[2 * i] = static_cast<uint8_t> (v & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t> (v >> 8);
    }
}
} // namespace irdata

//==============================================================================
int32_t IRFileRecord::getSlot() const noexcept
{
    return static_cast<int32_t> (static_cast<uint32_t> (bytes[0]) | (static_cast<uint32_t> (bytes[1]) << 8)
                                 | (static_cast<uint32_t> (bytes[2]) << 16) | (static_cast<uint32_t> (bytes[3]) << 24));
}

void IRFileRecord::setSlot (int32_t slot) noexcept
{
    const auto v = static_cast<uint32_t> (slot);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t> (v >> (8 * i));
}

IREntry IRFileRecord::getEntry() const noexcept
{
    IREntry e;
    std::memcpy (e.bytes, bytes + entryOffset, IREntry::size);
    return e;
}

void IRFileRecord::setEntry (const IREntry& entry) noexcept
{
    std::memcpy (bytes + entryOffset, entry.bytes, IREntry::size);
}

void IRFileRecord::getSamples (float* out) const noexcept
{
    irdata::readFloats (bytes + samplesOffset, out, irdata::sampleCount);
}

void IRFileRecord::setSamples (const float* samples) noexcept
{
    irdata::writeFloats (samples, bytes + samplesOffset, irdata::sampleCount);
}

void IRFileRecord::getCurve (int16_t* out) const noexcept
{
    irdata::readInt16s (bytes + curveOffset, out, irdata::curveCount);
}

void IRFileRecord::setCurve (const int16_t* curve) noexcept
{
    irdata::writeInt16s (curve, bytes + curveOffset, irdata::curveCount);
}

// The record starts zero-filled, so a null samples pointer leaves silence, just as a null curve
// leaves zeros.
IRFileRecord IRFileRecord::make (int slot, const juce::String& name, const float* samples, const int16_t* curve)
{
    IRFileRecord r;
    r.setSlot (slot);
    IREntry e;
    e.setName (name);
    r.setEntry (e);
    irdata::fillWavHeader (r.header());
    if (samples != nullptr)
        r.setSamples (samples);
    if (curve != nullptr)
        r.setCurve (curve);
    return r;
}
