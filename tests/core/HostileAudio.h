#pragma once

// Audio files that claim far more than they hold, as a user might be sent them.

#include <juce_core/juce_core.h>

#include <cmath>

namespace hostile
{
inline void le16 (juce::MemoryOutputStream& out, int v) { out.writeShort ((short) v); }
inline void le32 (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeInt ((int) v); }

/** A RIFF WAVE file whose header says what the arguments say and whose data is `dataBytes`
    bytes of a tone, whatever the data chunk claims. */
inline juce::MemoryBlock wav (juce::uint32 rate, int channels, juce::uint32 claimedDataBytes, int dataBytes, juce::uint32 channelMask = 0,
                        bool extensible = false)
{
    juce::MemoryOutputStream out;
    const int bits = 16;
    out.write ("RIFF", 4);
    le32 (out, 0xfffffff0u);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    le32 (out, extensible ? 40u : 16u);
    le16 (out, extensible ? 0xfffe : 1);
    le16 (out, channels);
    le32 (out, rate);
    le32 (out, rate * (juce::uint32) channels * 2);
    le16 (out, channels * 2);
    le16 (out, bits);
    if (extensible)
    {
        le16 (out, 22);
        le16 (out, bits);
        le32 (out, channelMask);
        // KSDATAFORMAT_SUBTYPE_PCM
        const juce::uint8 pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (pcm, sizeof (pcm));
    }
    out.write ("data", 4);
    le32 (out, claimedDataBytes);
    for (int i = 0; i < dataBytes / 2; ++i)
        le16 (out, (int) (8000.0 * std::sin (i * 0.3)));
    return out.getMemoryBlock();
}

/** A RIFF WAVE file whose `fmt ` chunk carries the format tag `formatTag` and claims
    `claimedFmtBytes`, cut after `keptFmtBytes` of them (the tag and the channel count: 4
    bytes make a 24-byte file); when `keptFmtBytes` covers the claim, a short data chunk follows. */
inline juce::MemoryBlock cutFmt (int formatTag, juce::uint32 claimedFmtBytes, int keptFmtBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    le32 (out, 4 + 8 + claimedFmtBytes);
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    le32 (out, claimedFmtBytes);
    juce::MemoryOutputStream fmt;
    le16 (fmt, formatTag);
    le16 (fmt, 2);          // channels
    le32 (fmt, 48000);      // rate
    le32 (fmt, 48000 * 4);  // bytes per second
    le16 (fmt, 4);          // block align
    le16 (fmt, 16);         // bits
    le16 (fmt, 22);         // extension size
    le16 (fmt, 16);         // valid bits
    le32 (fmt, 3);          // channel mask: front left and right
    while (fmt.getDataSize() < 40)
        fmt.writeByte (0);
    out.write (fmt.getData(), (size_t) juce::jmin (keptFmtBytes, (int) fmt.getDataSize()));
    if ((juce::uint32) keptFmtBytes >= claimedFmtBytes)
    {
        out.write ("data", 4);
        le32 (out, 400);
        for (int i = 0; i < 200; ++i)
            le16 (out, (int) (8000.0 * std::sin (i * 0.3)));
    }
    return out.getMemoryBlock();
}

/** A FLAC stream of one STREAMINFO block claiming `totalSamples` at `rate`, then no frames. */
inline juce::MemoryBlock flac (juce::uint32 rate, juce::uint64 totalSamples)
{
    juce::MemoryOutputStream out;
    out.write ("fLaC", 4);
    const juce::uint8 blockHeader[4] = { 0x80, 0, 0, 34 }; // last block, STREAMINFO, 34 bytes
    out.write (blockHeader, 4);
    auto be = [&] (juce::uint64 value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i)
            out.writeByte ((char) ((value >> (8 * i)) & 0xff));
    };
    be (4096, 2);   // min block size
    be (4096, 2);   // max block size
    be (0, 3);      // min frame size unknown
    be (0, 3);      // max frame size unknown
    // 20 bits rate, 3 bits channels-1 (0), 5 bits bits-1 (15), 36 bits total samples.
    const juce::uint64 packed = ((juce::uint64) (rate & 0xfffff) << 44) | ((juce::uint64) 0 << 41) | ((juce::uint64) 15 << 36)
                          | (totalSamples & 0xfffffffffull);
    be (packed, 8);
    for (int i = 0; i < 16; ++i)
        out.writeByte (0); // MD5 unknown
    return out.getMemoryBlock();
}
} // namespace hostile
