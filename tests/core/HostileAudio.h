#pragma once

// Audio files that claim far more than they hold, as a user might be sent them.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include <cmath>
#include <vector>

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

//==============================================================================
// Files whose metadata chunks claim more than they hold. The framework's readers walk such
// chunks by the lengths and counts the file states: a marker list that runs past the end of
// the file never ended, and a cue list claiming megabytes took that much memory and more.

/** A chunk as a file holds it: the length its header claims and the bytes that follow. */
struct Chunk
{
    const char* id;
    juce::uint32 claimed;
    juce::MemoryBlock body;
};

/** A chunk whose header says how long it is. */
inline Chunk chunk (const char* id, const juce::MemoryBlock& body) { return { id, (juce::uint32) body.getSize(), body }; }

/** The same chunk claiming `claimed` bytes. */
inline Chunk claiming (Chunk c, juce::uint32 claimed)
{
    c.claimed = claimed;
    return c;
}

inline void be16 (juce::MemoryOutputStream& out, int v) { out.writeShortBigEndian ((short) v); }
inline void be32 (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeIntBigEndian ((int) v); }

inline juce::MemoryBlock bytes (std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;
    for (const auto& p : parts)
        all.append (p.getData(), p.getSize());
    return all;
}

inline juce::MemoryBlock text (const char* s, bool withZero = true) { return { s, std::strlen (s) + (withZero ? 1 : 0) }; }

inline juce::MemoryBlock words (std::initializer_list<juce::uint32> values, bool bigEndian = false)
{
    juce::MemoryOutputStream out;
    for (auto v : values)
        bigEndian ? be32 (out, v) : le32 (out, v);
    return out.getMemoryBlock();
}

/** Chunk bodies as recording and sampling programs write them. */
inline juce::MemoryBlock cueBody (juce::uint32 count, int given)
{
    juce::MemoryOutputStream out;
    le32 (out, count);
    for (int i = 0; i < given; ++i)
        for (auto v : { (juce::uint32) i + 1, (juce::uint32) i * 100, 0x61746164u, 0u, 0u, (juce::uint32) i * 100 })
            le32 (out, v);
    return out.getMemoryBlock();
}

inline juce::MemoryBlock smplBody (juce::uint32 loops, int given)
{
    juce::MemoryOutputStream out;
    for (auto v : { 0u, 0u, 20833u, 60u, 0u, 0u, 0u, loops, 0u })
        le32 (out, v);
    for (int i = 0; i < given; ++i)
        for (auto v : { (juce::uint32) i, 0u, 100u, 1900u, 0u, 0u })
            le32 (out, v);
    return out.getMemoryBlock();
}

/** A sub-chunk of a list, with the length it claims (its own length unless given). */
inline juce::MemoryBlock subChunk (const char* id, const juce::MemoryBlock& body, int claimed = -1)
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    le32 (out, (juce::uint32) (claimed >= 0 ? claimed : (int) body.getSize()));
    out.write (body.getData(), body.getSize());
    if ((body.getSize() & 1) != 0)
        out.writeByte (0);
    return out.getMemoryBlock();
}

/** A marker list: a label, a note and a region text, or what `entries` gives. */
inline juce::MemoryBlock adtlBody (const juce::MemoryBlock& entries)
{
    return bytes ({ text ("adtl", false), entries });
}

inline juce::MemoryBlock adtlEntries()
{
    return bytes ({ subChunk ("labl", bytes ({ words ({ 1 }), text ("Attack") })),
                    subChunk ("note", bytes ({ words ({ 1 }), text ("Close mic") })),
                    subChunk ("ltxt", bytes ({ words ({ 1, 400, 0x72676e20 }), juce::MemoryBlock (8, true), text ("Tail") })) });
}

inline juce::MemoryBlock infoBody (const juce::MemoryBlock& entries)
{
    return bytes ({ text ("INFO", false), entries });
}

inline juce::MemoryBlock infoEntries()
{
    return bytes ({ subChunk ("INAM", text ("Room 4x12")), subChunk ("ISFT", text ("Recorder 2.1")) });
}

inline juce::MemoryBlock bextBody()
{
    juce::MemoryBlock body (602, true);
    std::memcpy (body.getData(), "Impulse response, close mic", 27);
    body.append ("A=PCM,F=48000,W=24,M=mono\r\n", 27);
    return body;
}

inline juce::MemoryBlock acidBody() { return words ({ 0x02, 60, 0, 4, 0x00040004, 0x42f00000 }); }
inline juce::MemoryBlock instBody() { return { "\x3c\x00\x00\x00\x7f\x01\x7f", 7 }; }
inline juce::MemoryBlock xmlBody() { return text ("<BWFXML><NOTE>room</NOTE></BWFXML>"); }

/** A PCM form a response may come in: the device's own, which the import copies unchanged, and
    the most common other one, which it rewrites. */
struct Pcm
{
    juce::uint32 rate;
    int channels;
    int bits;
};
constexpr Pcm deviceForm { 48000, 1, 24 };
constexpr Pcm cdForm { 44100, 2, 16 };

/** The samples of a short decaying response, `count` frames of the given form (each channel the
    same), little-endian. */
inline juce::MemoryBlock responseSamples (int count, Pcm form = deviceForm)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < count; ++i)
    {
        const auto v = (int) std::lround (6000000.0 * std::exp (-i / 300.0) * std::sin (i * 0.21)) >> (24 - form.bits);
        for (int c = 0; c < form.channels; ++c)
            for (int b = 0; b < form.bits / 8; ++b)
                out.writeByte ((char) ((v >> (8 * b)) & 0xff));
    }
    return out.getMemoryBlock();
}

inline juce::MemoryBlock responseSamples24 (int count) { return responseSamples (count); }

constexpr int responseLength = 2048;

inline void writeChunk (juce::MemoryOutputStream& out, const Chunk& c, bool bigEndian = false)
{
    out.write (c.id, 4);
    bigEndian ? be32 (out, c.claimed) : le32 (out, c.claimed);
    out.write (c.body.getData(), c.body.getSize());
    // A chunk that claims more than it holds runs on to the end of the file.
    if (c.claimed == c.body.getSize() && (c.claimed & 1) != 0)
        out.writeByte (0);
}

/** A WAV of a 2,048-frame response, by default in the device's form (which the import copies
    unchanged), with the chunks given before its samples and after them. */
inline juce::MemoryBlock wavWith (const std::vector<Chunk>& before, const std::vector<Chunk>& after, Pcm form = deviceForm)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    juce::MemoryOutputStream fmt;
    const int frameBytes = form.channels * form.bits / 8;
    le16 (fmt, 1);
    le16 (fmt, form.channels);
    le32 (fmt, form.rate);
    le32 (fmt, form.rate * (juce::uint32) frameBytes);
    le16 (fmt, frameBytes);
    le16 (fmt, form.bits);
    writeChunk (body, chunk ("fmt ", fmt.getMemoryBlock()));
    for (const auto& c : before)
        writeChunk (body, c);
    writeChunk (body, chunk ("data", responseSamples (responseLength, form)));
    for (const auto& c : after)
        writeChunk (body, c);

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    le32 (out, (juce::uint32) body.getDataSize());
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

/** An AIFF of the same response (24 bits, big-endian), with the chunks given before its
    samples and after them. */
inline juce::MemoryBlock aiffWith (const std::vector<Chunk>& before, const std::vector<Chunk>& after)
{
    juce::MemoryOutputStream body;
    body.write ("AIFF", 4);
    juce::MemoryOutputStream comm;
    be16 (comm, 1);
    be32 (comm, responseLength);
    be16 (comm, 24);
    const juce::uint8 rate48k[10] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };
    comm.write (rate48k, sizeof (rate48k));
    writeChunk (body, chunk ("COMM", comm.getMemoryBlock()), true);
    for (const auto& c : before)
        writeChunk (body, c, true);
    juce::MemoryOutputStream ssnd;
    be32 (ssnd, 0);
    be32 (ssnd, 0);
    const auto samples = responseSamples24 (responseLength);
    for (size_t i = 0; i < samples.getSize(); i += 3)
        for (int b = 2; b >= 0; --b)
            ssnd.writeByte ((char) samples[i + (size_t) b]);
    writeChunk (body, chunk ("SSND", ssnd.getMemoryBlock()), true);
    for (const auto& c : after)
        writeChunk (body, c, true);

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    be32 (out, (juce::uint32) body.getDataSize());
    out.write (body.getData(), body.getDataSize());
    return out.getMemoryBlock();
}

/** AIFF marker and comment chunks holding `given` entries and claiming `count`. */
inline juce::MemoryBlock markBody (int count, int given)
{
    juce::MemoryOutputStream out;
    be16 (out, count);
    for (int i = 0; i < given; ++i)
    {
        be16 (out, i + 1);
        be32 (out, (juce::uint32) i * 100);
        out.writeByte (3);
        out.write ("Hit", 3);
    }
    return out.getMemoryBlock();
}

inline juce::MemoryBlock comtBody (int count, int given)
{
    juce::MemoryOutputStream out;
    be16 (out, count);
    for (int i = 0; i < given; ++i)
    {
        be32 (out, 0);
        be16 (out, i + 1);
        be16 (out, 4);
        out.write ("Room", 4);
    }
    return out.getMemoryBlock();
}

/** The bytes less the last `count`. */
inline juce::MemoryBlock withoutLast (const juce::MemoryBlock& b, size_t count) { return { b.getData(), b.getSize() - count }; }

/** A sub-chunk of a list as a writer that leaves out pad bytes writes it. */
inline juce::MemoryBlock unpadded (const char* id, const juce::MemoryBlock& body)
{
    const auto padded = subChunk (id, body);
    return withoutLast (padded, padded.getSize() - 8 - body.getSize());
}

inline juce::MemoryBlock label (juce::uint32 id, const char* s) { return bytes ({ words ({ id }), text (s) }); }

/** A file whose last chunk is a marker list of odd length, written without the list's pad
    byte: the labels "Intro" and "Tail", then `strayBytes` bytes no entry holds, and the last
    label's own pad byte left out where no stray byte follows it. */
inline juce::MemoryBlock markerListWithoutItsPad (Pcm form, int strayBytes)
{
    auto labels = bytes ({ subChunk ("labl", label (1, "Intro")),
                           strayBytes == 0 ? unpadded ("labl", label (2, "Tail")) : subChunk ("labl", label (2, "Tail")) });
    labels.append ("\x01\x02\x03\x04\x05\x06\x07", (size_t) strayBytes);
    const auto list = adtlBody (labels);
    jassert ((list.getSize() & 1) != 0);
    return withoutLast (wavWith ({}, { chunk ("LIST", list) }, form), 1);
}

/** A text list whose entries are of odd length and written without their pad bytes, the last
    one aside: INAM "Room 2", IART "Kimi", ICMT "Close mic". */
inline juce::MemoryBlock unpaddedInfoEntries()
{
    return bytes ({ unpadded ("INAM", text ("Room 2")), unpadded ("IART", text ("Kimi")), subChunk ("ICMT", text ("Close mic")) });
}

/** A marker list whose first label is of odd length and written without its pad byte. */
inline juce::MemoryBlock unpaddedFirstLabel()
{
    return bytes ({ unpadded ("labl", label (1, "Tail")), subChunk ("labl", label (2, "Intro")) });
}

/** The same response as an RF64 WAV: "RF64", a size of -1, and the true sizes in a `ds64`
    chunk (the container's, the samples', the frame count) with no table. */
inline juce::MemoryBlock rf64With (const std::vector<Chunk>& before, const std::vector<Chunk>& after)
{
    const auto riff = wavWith (before, after);
    const auto* bytes = static_cast<const char*> (riff.getData());
    juce::MemoryOutputStream out;
    out.write ("RF64", 4);
    le32 (out, 0xffffffffu);
    out.write ("WAVE", 4);
    out.write ("ds64", 4);
    le32 (out, 28);
    out.writeInt64 ((juce::int64) riff.getSize() + 36 - 8);
    out.writeInt64 (responseLength * 3);
    out.writeInt64 (responseLength);
    le32 (out, 0);
    out.write (bytes + 12, riff.getSize() - 12);
    return out.getMemoryBlock();
}

/** The size fields of a file, each of which the table of extreme sizes sets in turn. */
enum class SizeField
{
    container,       ///< RIFF or FORM size; an RF64's -1 in its header
    ds64Container,   ///< the three sizes of an RF64's `ds64` chunk
    ds64Samples,
    ds64Frames,
    format,          ///< the lengths of the format and samples chunks
    samples,
    metadataBefore,  ///< the length of a metadata chunk before the samples, and after them
    metadataAfter
};

enum class SizedContainer
{
    riff,
    rf64,
    aiff
};

/** The values each size field takes: none, one, odd, around 2^31, 2^32, 2^62, 2^63 and 2^64.
    A 32-bit field gets the largest it holds for those it cannot. */
inline const std::vector<juce::uint64>& extremeSizes()
{
    static const std::vector<juce::uint64> sizes { 0, 1, 3, 0x7fffffffull, 0x80000000ull, 0xffffffffull,
                                                   1ull << 62, 0x7fffffffffffffffull, 1ull << 63, 0xffffffffffffffffull };
    return sizes;
}

/** The response in the container, with a metadata chunk of zeros before the samples and one
    after them, and `field` set to `value`. */
inline juce::MemoryBlock withSize (SizedContainer container, SizeField field, juce::uint64 value)
{
    const bool big = container == SizedContainer::aiff;
    const char* metaBefore = big ? "APPL" : "JUNK";
    const char* metaAfter = big ? "ANNO" : "LIST";
    const std::vector<Chunk> before { chunk (metaBefore, juce::MemoryBlock (16, true)) };
    const std::vector<Chunk> after { chunk (metaAfter, juce::MemoryBlock (16, true)) };
    auto bytes = big ? aiffWith (before, after) : container == SizedContainer::rf64 ? rf64With (before, after) : wavWith (before, after);
    auto* at = static_cast<juce::uint8*> (bytes.getData());

    auto offsetOf = [&bytes, at] (const char* id) {
        for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
            if (std::memcmp (at + i, id, 4) == 0)
                return i + 4;
        return (size_t) 0;
    };
    size_t offset = 4;
    bool wide = false;
    switch (field)
    {
        case SizeField::container: break;
        case SizeField::ds64Container: offset = 20; wide = true; break;
        case SizeField::ds64Samples: offset = 28; wide = true; break;
        case SizeField::ds64Frames: offset = 36; wide = true; break;
        case SizeField::format: offset = offsetOf (big ? "COMM" : "fmt "); break;
        case SizeField::samples: offset = offsetOf (big ? "SSND" : "data"); break;
        case SizeField::metadataBefore: offset = offsetOf (metaBefore); break;
        case SizeField::metadataAfter: offset = offsetOf (metaAfter); break;
    }
    jassert (offset > 0);
    if (wide)
    {
        for (int b = 0; b < 8; ++b)
            at[offset + (size_t) b] = (juce::uint8) (value >> (8 * b));
        return bytes;
    }
    const auto narrow = (juce::uint32) std::min<juce::uint64> (value, 0xffffffffull);
    for (int b = 0; b < 4; ++b)
        at[offset + (size_t) (big ? 3 - b : b)] = (juce::uint8) (narrow >> (8 * b));
    return bytes;
}

/** A format chunk of `channels` channels of `bits` bits in a WAV or AIFF of the response,
    whatever frames the samples then make. */
inline juce::MemoryBlock withFormat (bool aiff, juce::uint32 channels, juce::uint32 bits)
{
    auto bytes = aiff ? aiffWith ({}, {}) : wavWith ({}, {});
    auto* at = static_cast<juce::uint8*> (bytes.getData());
    const size_t body = 20; // the format chunk comes first
    if (aiff)
    {
        at[body] = (juce::uint8) (channels >> 8);
        at[body + 1] = (juce::uint8) channels;
        at[body + 6] = (juce::uint8) (bits >> 8);
        at[body + 7] = (juce::uint8) bits;
    }
    else
    {
        at[body + 2] = (juce::uint8) channels;
        at[body + 3] = (juce::uint8) (channels >> 8);
        at[body + 14] = (juce::uint8) bits;
        at[body + 15] = (juce::uint8) (bits >> 8);
    }
    return bytes;
}

/** A file and what it is: in what form its samples come, and whether the import refuses it
    (otherwise it imports as the plain file of its form), with part of the converter's reason. */
struct NamedFile
{
    std::string name;
    juce::MemoryBlock bytes;
    Pcm form = deviceForm;
    bool refused = false;
    std::string why {};
};

/** A claim past the end of any of these files. */
constexpr juce::uint32 sixteenMegabytes = 1u << 24;

/** XML nested `depth` elements deep inside a root element of that name. */
inline juce::MemoryBlock deepXml (const char* root, int depth)
{
    juce::MemoryOutputStream out;
    out << "<" << root << ">";
    for (int i = 0; i < depth; ++i)
        out << "<a>";
    for (int i = 0; i < depth; ++i)
        out << "</a>";
    out << "</" << root << ">";
    return out.getMemoryBlock();
}

/** An iXML document whose type declares an entity that names itself: the parser expands it
    again inside its own expansion. */
inline juce::MemoryBlock entityXml()
{
    juce::MemoryOutputStream out;
    out << "<?xml version=\"1.0\"?><!DOCTYPE BWFXML [<!ENTITY a \"X&a;\">]><BWFXML><NOTE>&a;</NOTE></BWFXML>";
    return out.getMemoryBlock();
}

/** An AIFF category chunk of `bytes` bytes of tag text with no zero byte to end a tag. */
inline juce::MemoryBlock runOnCategories (int size)
{
    juce::MemoryOutputStream out;
    be32 (out, 0);
    while ((int) out.getDataSize() < size)
        out.write ("Abcdefghij", 10);
    return out.getMemoryBlock();
}

/** XML the framework's parser never finishes: it skips the instruction, meets the text, goes
    back to before the instruction and starts again. */
inline juce::MemoryBlock loopingXml() { return text ("<r><?p?>x</r>"); }

/** XML whose elements the parser nests `depth` deep: after `opening`, `<a>` or what `element`
    gives, again and again. */
inline juce::MemoryBlock nestedXml (const char* opening, const char* element, int depth)
{
    juce::MemoryOutputStream out;
    out << opening;
    for (int i = 0; i < depth; ++i)
        out << element;
    return out.getMemoryBlock();
}

/** Marker lists of 12 bytes, each a label that claims 0x7ffffff0 bytes: the WAV reader reads
    the rest of the data as its text, for every list, and keeps it. */
inline std::vector<Chunk> labelsReadingTheRest (int count)
{
    const auto list = bytes ({ text ("adtl", false), text ("labl", false), words ({ 0x7ffffff0u }) });
    return std::vector<Chunk> ((size_t) count, chunk ("LIST", list));
}

/** An AIFF category chunk of `size` bytes with a tag every 50 bytes, each ended by zero bytes:
    the reader copies from each tag to the end of the chunk. */
inline juce::MemoryBlock categoriesEvery50Bytes (int size)
{
    juce::MemoryOutputStream out;
    be32 (out, 0);
    while ((int) out.getDataSize() < size)
    {
        out.write ("Abc", 3);
        out.writeRepeatedByte (0, 47);
    }
    return out.getMemoryBlock();
}

/** Files whose chunks or counts claim more than they hold, or that the framework's readers
    follow into harm, as a user might be sent them: each metadata chunk the readers read,
    claiming 16 MB before the samples and after them (the file then ends inside it, as a
    half-copied file does), counts beyond the bytes of their chunk, lists without their last
    pad byte, XML the parser loops on or nests without end, labels and category text the
    readers copy again and again, and a category tag cut by the chunk's end. The readers see
    none of it: what holds its format and samples whole imports as the plain file. A claim
    before the samples hides them, and the file is refused. */
inline std::vector<NamedFile> lyingChunkFiles()
{
    const std::vector<Chunk> kinds = {
        chunk ("cue ", cueBody (1, 1)),      chunk ("LIST", adtlBody (adtlEntries())), chunk ("LIST", infoBody (infoEntries())),
        chunk ("smpl", smplBody (1, 1)),     chunk ("bext", bextBody()),               chunk ("acid", acidBody()),
        chunk ("inst", instBody()),          chunk ("iXML", xmlBody()),                chunk ("axml", xmlBody()),
        chunk ("Trkn", xmlBody()),
    };
    constexpr const char* hidden = "claims more than the file holds";
    std::vector<NamedFile> files;
    auto add = [&files] (std::string name, juce::MemoryBlock b, const char* why = nullptr, Pcm form = deviceForm) {
        files.push_back ({ std::move (name), std::move (b), form, why != nullptr, why != nullptr ? why : "" });
    };
    for (auto kind : kinds)
    {
        // A count that fits the claimed length, as a list that long would state.
        if (std::strcmp (kind.id, "cue ") == 0)
            kind.body = cueBody ((sixteenMegabytes - 4) / 24, 1);
        if (std::strcmp (kind.id, "smpl") == 0)
            kind.body = smplBody ((sixteenMegabytes - 36) / 24, 1);
        const bool isList = std::strcmp (kind.id, "LIST") == 0;
        const std::string id = juce::String (kind.id, 4).trim().toStdString()
                               + (isList ? " " + juce::String ((const char*) kind.body.getData(), 4).toStdString() : "");
        // Before the samples, any claim hides them: the file holds no audio.
        add (id + " claiming 16 MB before the samples.wav", wavWith ({ claiming (kind, sixteenMegabytes) }, {}), hidden);
        add (id + " claiming 16 MB after the samples.wav", wavWith ({}, { claiming (kind, sixteenMegabytes) }));
    }

    const auto markerList = wavWith ({}, { chunk ("LIST", adtlBody (adtlEntries())) });
    add ("marker list cut off.wav", withoutLast (markerList, 9));
    add ("cue count of 2^31.wav", wavWith ({ chunk ("cue ", cueBody (1u << 31, 1)) }, {}));
    add ("cue count of 2^31 - 1.wav", wavWith ({}, { chunk ("cue ", cueBody (0x7fffffffu, 1)) }));
    add ("loop count of 2^31.wav", wavWith ({ chunk ("smpl", smplBody (1u << 31, 1)) }, {}));
    add ("label longer than its list.wav",
         wavWith ({}, { chunk ("LIST", adtlBody (subChunk ("labl", bytes ({ words ({ 1 }), text ("Attack") }), 4000))) }));
    add ("region text shorter than its fields.wav", wavWith ({ chunk ("LIST", adtlBody (subChunk ("ltxt", words ({ 1, 400 })))) }, {}));
    add ("info text longer than its list.wav", wavWith ({ chunk ("LIST", infoBody (subChunk ("INAM", text ("Room"), 4000))) }, {}));
    add ("bext claiming 4 GB before the samples.wav", wavWith ({ claiming (chunk ("bext", bextBody()), 0xfffffff0u) }, {}), hidden);

    // A marker list whose end, with its pad byte, lies past the end of the file, as the device's
    // form (copied unchanged) and as a form the import rewrites; and with stray bytes after its
    // last label.
    for (const auto form : { deviceForm, cdForm })
    {
        const std::string suffix = form.rate == deviceForm.rate ? ", 48 kHz mono.wav" : ", 44.1 kHz stereo.wav";
        add ("marker list of odd length without its pad byte" + suffix, markerListWithoutItsPad (form, 0), nullptr, form);
        for (const int stray : { 1, 7 })
            add ("marker list with " + std::to_string (stray) + " stray byte" + (stray > 1 ? "s" : "") + ", without its pad byte" + suffix,
                 markerListWithoutItsPad (form, stray), nullptr, form);
    }

    // XML the parser nests past what its calls can take, expands inside its own expansion,
    // loops on for good, or nests on where a tag holds a quote, an instruction or a comment.
    add ("iXML nested 40,000 deep.wav", wavWith ({}, { chunk ("iXML", deepXml ("BWFXML", 40000)) }));
    add ("axml nested 40,000 deep.wav", wavWith ({ chunk ("axml", deepXml ("ebucore:ebuCoreMain", 40000)) }, {}));
    add ("iXML entity naming itself.wav", wavWith ({}, { chunk ("iXML", entityXml()) }));
    add ("iXML that loops for good.wav", wavWith ({}, { chunk ("iXML", loopingXml()) }));
    add ("iXML nested 30,000 deep after a quote.wav", wavWith ({}, { chunk ("iXML", nestedXml ("<r><a \"> ", "<a>", 30000)) }));
    add ("iXML nested 30,000 deep past instructions.wav", wavWith ({}, { chunk ("iXML", nestedXml ("<r>", "<a<?/>?>>", 30000)) }));
    add ("iXML nested 30,000 deep past comments.wav", wavWith ({}, { chunk ("iXML", nestedXml ("<r>", "<a <!-- /> -->>", 30000)) }));
    add ("4,000 labels that read the rest of the file.wav", wavWith ({}, labelsReadingTheRest (4000)));

    // The AIFF reader reads as many markers and comments as the count says, from past the end
    // of the chunk if need be.
    add ("65,535 markers claimed after the samples.aiff", aiffWith ({}, { chunk ("MARK", markBody (65535, 1)) }));
    add ("65,535 markers claimed before the samples.aiff", aiffWith ({ chunk ("MARK", markBody (65535, 1)) }, {}));
    add ("65,535 comments claimed after the samples.aiff", aiffWith ({}, { chunk ("COMT", comtBody (65535, 1)) }));
    for (const auto& kind : { chunk ("MARK", markBody (1, 1)), chunk ("COMT", comtBody (1, 1)), chunk ("INST", instBody()),
                              chunk ("APPL", text ("room")) })
    {
        const std::string id (kind.id, 4);
        add (id + " claiming 16 MB before the samples.aiff", aiffWith ({ claiming (kind, sixteenMegabytes) }, {}), hidden);
        add (id + " claiming 16 MB after the samples.aiff", aiffWith ({}, { claiming (kind, sixteenMegabytes) }));
    }
    // The reader copies from each category tag to the end of the chunk, and tests a tag's
    // letters past the end of its buffer.
    add ("categories that run on.aiff", aiffWith ({}, { chunk ("cate", runOnCategories (200000)) }));
    add ("400 KB of categories.aiff", aiffWith ({}, { chunk ("cate", categoriesEvery50Bytes (400000)) }));
    add ("category chunk ending inside a tag.aiff", aiffWith ({}, { chunk ("cate", bytes ({ words ({ 0 }, true), text ("Ab", false) })) }));

    // Frames wider than the block the readers read at a time stood their loops still; a channel
    // count misread as 0xfffc took a reader past its buffer.
    for (const bool aiff : { false, true })
    {
        const std::string extension = aiff ? ".aiff" : ".wav";
        add ("two channels of 23,048 bits" + extension, withFormat (aiff, 2, 23048), "malformed header");
        add ("65,532 channels" + extension, withFormat (aiff, 0xfffc, 24), "malformed header");
    }
    return files;
}

/** The WAV files among those that the import refuses (the impulse-response pages offer WAV
    files), written into folder. */
inline std::vector<juce::File> lyingWavFilesIn (const juce::File& folder)
{
    std::vector<juce::File> written;
    for (const auto& file : lyingChunkFiles())
        if (file.refused && juce::String (file.name).endsWith (".wav"))
        {
            written.push_back (folder.getChildFile (file.name));
            written.back().replaceWithData (file.bytes.getData(), file.bytes.getSize());
        }
    return written;
}

/** Each of those chunks stated truthfully, and one no reader knows. */
inline std::vector<Chunk> truthfulChunks()
{
    return {
        chunk ("cue ", cueBody (3, 3)), chunk ("LIST", adtlBody (adtlEntries())), chunk ("LIST", infoBody (infoEntries())),
        chunk ("smpl", smplBody (2, 2)), chunk ("bext", bextBody()),             chunk ("acid", acidBody()),
        chunk ("inst", instBody()),      chunk ("iXML", xmlBody()),              chunk ("axml", xmlBody()),
        chunk ("Trkn", xmlBody()),       chunk ("JUNK", juce::MemoryBlock (28, true)),
    };
}

/** The lists that writers which leave out pad bytes write, as each form's file holds them
    before its samples and after them: the readers take them safely. */
inline std::vector<NamedFile> unpaddedListFiles()
{
    std::vector<NamedFile> files;
    for (const auto form : { deviceForm, cdForm })
    {
        const std::string suffix = form.rate == deviceForm.rate ? ", 48 kHz mono.wav" : ", 44.1 kHz stereo.wav";
        for (const auto& [what, list] : { std::pair { "text list of unpadded odd entries", infoBody (unpaddedInfoEntries()) },
                                          std::pair { "marker list of an unpadded odd label", adtlBody (unpaddedFirstLabel()) } })
        {
            files.push_back ({ std::string (what) + " before the samples" + suffix, wavWith ({ chunk ("LIST", list) }, {}, form), form });
            files.push_back ({ std::string (what) + " after the samples" + suffix, wavWith ({}, { chunk ("LIST", list) }, form), form });
        }
    }
    return files;
}

/** The same response with those chunks before the samples and after them, with the chunks
    real recorders leave (an odd length without its pad byte at the end of the file, and a
    chunk no reader knows running past the end), and with lists written without pad bytes. */
inline std::vector<NamedFile> truthfulChunkFiles()
{
    const auto all = truthfulChunks();
    const auto withoutPad = wavWith ({}, { chunk ("iXML", text ("<X/>")) }); // 5 bytes and a pad byte
    std::vector<NamedFile> files {
        { "every chunk before the samples.wav", wavWith (all, {}) },
        { "every chunk after the samples.wav", wavWith ({}, all) },
        { "odd last chunk without its pad byte.wav", withoutLast (withoutPad, 1) },
        { "unknown chunk cut off after the samples.wav", wavWith ({}, { claiming (chunk ("afsp", text ("note")), sixteenMegabytes) }) },
        { "iXML nested 200 deep.wav", wavWith ({}, { chunk ("iXML", deepXml ("BWFXML", 200)) }) },
        { "markers and comments.aiff", aiffWith ({ chunk ("MARK", markBody (2, 2)) }, { chunk ("COMT", comtBody (2, 2)) }) },
        { "categories.aiff", aiffWith ({}, { chunk ("cate", bytes ({ words ({ 0 }, true), text ("Drums"), juce::MemoryBlock (44, true),
                                                                      text ("Rock/Blues"), juce::MemoryBlock (107, true) })) }) },
    };
    for (auto& file : unpaddedListFiles())
        files.push_back (std::move (file));
    return files;
}
/** Files a user would pick on an import page, by short names: the plain file of each form, the
    response with every chunk stated truthfully, lists written without pad bytes, marker lists
    without their pad byte, XML the parser loops on or nests past its stack, and labels that
    read the rest of the file. Each imports as the plain file of its form. */
inline std::vector<std::pair<std::string, juce::MemoryBlock>> filesThatImportAsThePlainFile()
{
    return {
        { "Plain.wav", wavWith ({}, {}) },
        { "Marked.wav", wavWith (truthfulChunks(), truthfulChunks()) },
        { "Unpadded Text.wav", wavWith ({ chunk ("LIST", infoBody (unpaddedInfoEntries())) }, {}) },
        { "Unpadded Label.wav", wavWith ({}, { chunk ("LIST", adtlBody (unpaddedFirstLabel())) }) },
        { "Plain CD.wav", wavWith ({}, {}, cdForm) },
        { "Unpadded Text CD.wav", wavWith ({}, { chunk ("LIST", infoBody (unpaddedInfoEntries())) }, cdForm) },
        { "Unpadded Label CD.wav", wavWith ({ chunk ("LIST", adtlBody (unpaddedFirstLabel())) }, {}, cdForm) },
        { "Unpadded List CD.wav", markerListWithoutItsPad (cdForm, 0) },
        { "Unpadded List.wav", markerListWithoutItsPad (deviceForm, 0) },
        { "Looping XML.wav", wavWith ({}, { chunk ("iXML", loopingXml()) }) },
        { "Deep XML.wav", wavWith ({}, { chunk ("iXML", nestedXml ("<r><a \"> ", "<a>", 30000)) }) },
        { "Labels.wav", wavWith ({}, labelsReadingTheRest (4000)) },
    };
}

/** The plain file among those whose samples the named one must give. */
inline std::string plainFileNameFor (const std::string& name) { return name.find ("CD") != std::string::npos ? "Plain CD.wav" : "Plain.wav"; }

/** Writes `head`, then `holeBytes` left as a hole in the file (so that they take no room on the
    disk), then `tail`. */
inline bool writeWithHole (const juce::File& target, const juce::MemoryBlock& head, juce::int64 holeBytes, const void* tail, size_t tailBytes)
{
    target.deleteFile();
    juce::FileOutputStream out (target);
    if (! out.openedOk() || ! out.write (head.getData(), head.getSize()))
        return false;
    // Past the end: the bytes between stay a hole.
    if (! out.setPosition ((juce::int64) head.getSize() + holeBytes))
        return false;
    return out.write (tail, tailBytes) && (out.flush(), out.getStatus().wasOk());
}

/** Writes the plain response with a padding chunk of `padding` bytes before its samples, the
    padding left as a hole in the file so that it takes no room on the disk. */
inline bool writeSparselyPadded (const juce::File& target, juce::int64 padding)
{
    const auto plain = wavWith ({}, {});
    const auto* bytes = static_cast<const char*> (plain.getData());
    constexpr size_t headerAndFormat = 36;
    juce::MemoryOutputStream head;
    head.write ("RIFF", 4);
    le32 (head, (juce::uint32) ((juce::int64) plain.getSize() - 8 + 8 + padding));
    head.write (bytes + 8, headerAndFormat - 8);
    head.write ("JUNK", 4);
    le32 (head, (juce::uint32) padding);
    return writeWithHole (target, head.getMemoryBlock(), padding, bytes + headerAndFormat, plain.getSize() - headerAndFormat);
}

inline void setSize (juce::MemoryBlock& b, size_t at, juce::uint32 v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) (bigEndian ? 3 - i : i)] = (char) (v >> (8 * i));
}

inline juce::uint32 sizeAt (const juce::MemoryBlock& b, size_t at, bool bigEndian)
{
    const auto* p = static_cast<const juce::uint8*> (b.getData()) + at;
    return bigEndian ? juce::ByteOrder::bigEndianInt (p) : juce::ByteOrder::littleEndianInt (p);
}

/** Writes `plain` (a WAV or AIFF whose format chunk comes first) with `padding` zero bytes after
    the format's fields, inside its chunk, left as a hole in the file. */
inline bool writeWithLongFormat (const juce::File& target, juce::MemoryBlock plain, bool bigEndian, juce::int64 padding)
{
    constexpr size_t formatAt = 12;
    const auto fields = sizeAt (plain, formatAt + 4, bigEndian);
    const auto headBytes = formatAt + 8 + fields;
    setSize (plain, 4, (juce::uint32) ((juce::int64) sizeAt (plain, 4, bigEndian) + padding), bigEndian);
    setSize (plain, formatAt + 4, (juce::uint32) (fields + padding), bigEndian);
    return writeWithHole (target, { plain.getData(), headBytes }, padding, static_cast<const char*> (plain.getData()) + headBytes,
                          plain.getSize() - headBytes);
}

/** `plain` (a WAV or AIFF whose format chunk comes first) with the format chunk's fields
    replaced by those `change` makes of them, the sizes to match, under the form type given. */
inline juce::MemoryBlock withFormatFields (const juce::MemoryBlock& plain, bool bigEndian, const char* formType,
                                           const std::function<void (juce::MemoryOutputStream&, const char*)>& change)
{
    constexpr size_t formatAt = 12, fieldsAt = 20;
    const auto* at = static_cast<const char*> (plain.getData());
    const auto kept = sizeAt (plain, formatAt + 4, bigEndian);
    juce::MemoryOutputStream fields;
    change (fields, at + fieldsAt);
    const auto length = (juce::uint32) fields.getDataSize();
    juce::MemoryOutputStream out;
    out.write (at, 4);
    bigEndian ? be32 (out, sizeAt (plain, 4, true) + length - kept) : le32 (out, sizeAt (plain, 4, false) + length - kept);
    out.write (formType, 4);
    out.write (at + formatAt, 4);
    bigEndian ? be32 (out, length) : le32 (out, length);
    out << fields.getMemoryBlock();
    out.write (at + fieldsAt + kept, plain.getSize() - fieldsAt - kept);
    return out.getMemoryBlock();
}

/** The response as an AIFF-C file: its COMM holds the compression type "NONE" and its name. */
inline juce::MemoryBlock aifcWith()
{
    return withFormatFields (aiffWith ({}, {}), true, "AIFC", [] (juce::MemoryOutputStream& out, const char* fields) {
        out.write (fields, 18);
        out.write ("NONE", 4);
        out.writeByte (14);
        out.write ("not compressed", 14);
        out.writeByte (0); // the name's pad byte
    });
}

/** The response with a WAVE_FORMAT_EXTENSIBLE format chunk of the given channel mask. */
inline juce::MemoryBlock extensibleWith (juce::uint32 channelMask)
{
    return withFormatFields (wavWith ({}, {}), false, "WAVE", [channelMask] (juce::MemoryOutputStream& out, const char* fields) {
        le16 (out, 0xfffe);
        out.write (fields + 2, 14); // channels, rates, block align, bits
        le16 (out, 22);
        le16 (out, deviceForm.bits);
        le32 (out, channelMask);
        const juce::uint8 pcm[16] = { 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71 };
        out.write (pcm, sizeof (pcm));
    });
}

/** The response as an AIFF whose samples follow `padding` bytes, with the offset given. */
inline juce::MemoryBlock aiffWithSamplesOffset (juce::uint32 offset, juce::uint32 padding)
{
    auto aiff = aiffWith ({}, {});
    constexpr size_t samplesAt = 38; // after the header and the COMM chunk
    jassert (std::memcmp (static_cast<const char*> (aiff.getData()) + samplesAt, "SSND", 4) == 0);
    setSize (aiff, 4, sizeAt (aiff, 4, true) + padding, true);
    setSize (aiff, samplesAt + 4, sizeAt (aiff, samplesAt + 4, true) + padding, true);
    setSize (aiff, samplesAt + 8, offset, true);
    aiff.insert (juce::MemoryBlock (padding, true).getData(), padding, samplesAt + 16);
    return aiff;
}

/** The response in the device's form as the framework's WAV writer writes it, the samples
    chunk's length set to `samplesLength` (0: as written) and `cut` bytes left off the end. A
    writer to a pipe leaves the RIFF and samples lengths at 0xffffffff: it cannot go back. */
inline juce::MemoryBlock writtenByTheFramework (juce::uint32 samplesLength, size_t cut)
{
    const auto plain = wavWith ({}, {});
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (plain, false), true));
    // As integers: the samples go through unchanged.
    std::vector<int> samples ((size_t) responseLength);
    int* channels[] = { samples.data(), nullptr };
    reader->read (channels, 1, 0, responseLength, false);
    juce::MemoryBlock written;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (written, false),
                                                                                 deviceForm.rate, 1, deviceForm.bits, {}, 0));
        writer->write (const_cast<const int**> (channels), responseLength);
    }
    for (size_t at = 12; samplesLength != 0 && at + 8 <= written.getSize(); at += 8 + ((sizeAt (written, at + 4, false) + 1) & ~1u))
        if (std::memcmp (static_cast<const char*> (written.getData()) + at, "data", 4) == 0)
        {
            setSize (written, at + 4, samplesLength, false);
            if (samplesLength == 0xffffffff)
                setSize (written, 4, samplesLength, false);
            break;
        }
    return withoutLast (written, cut);
}

/** A file whose format chunk, channel mask, samples offset or samples length the view must show
    as the readers take them, written by `write` (the large ones sparsely), and what the import
    makes of it: the samples of the plain file of its kind, or a refusal for the reason given. */
struct WrittenFile
{
    std::string name;
    std::function<bool (const juce::File&)> write;
    bool aiff = false;
    bool refused = false;
    std::string why {};
    int frames = responseLength;  ///< of the plain file's, silence after, for one that imports
    std::string plainFixture {}; ///< the committed file that is the plain one, if not made here
};

inline std::vector<WrittenFile> formatMaskOffsetAndPipeFiles()
{
    std::vector<WrittenFile> files;
    auto add = [&files] (std::string name, juce::MemoryBlock bytes, const char* why = nullptr) {
        const bool aiff = juce::String (name).endsWith (".aiff");
        files.push_back ({ std::move (name), [bytes] (const juce::File& f) { return f.replaceWithData (bytes.getData(), bytes.getSize()); },
                           aiff, why != nullptr, why != nullptr ? why : "" });
    };
    auto addLong = [&files] (std::string name, std::function<juce::MemoryBlock()> plain, juce::int64 padding, const char* why = nullptr) {
        const bool aiff = juce::String (name).endsWith (".aiff");
        files.push_back ({ std::move (name), [plain, padding, aiff] (const juce::File& f) { return writeWithLongFormat (f, plain(), aiff, padding); },
                           aiff, why != nullptr, why != nullptr ? why : "" });
    };
    const juce::int64 megabytes300 = (juce::int64) 300 << 20, gigabytes3 = (juce::int64) 3 << 30;
    constexpr const char* malformed = "malformed header";

    // Format chunks of their fields and hundreds of megabytes more: the readers are shown the fields.
    addLong ("format of 16 fields and 300 MB.wav", [] { return wavWith ({}, {}); }, megabytes300);
    addLong ("format of 16 fields and 3 GB.wav", [] { return wavWith ({}, {}); }, gigabytes3);
    add ("AIFF-C with its compression name.aiff", aifcWith());
    addLong ("AIFF-C format with its name and 300 MB.aiff", [] { return aifcWith(); }, megabytes300);
    // The AIFF reader takes the zeros after the 18 fields for a compression type it does not know.
    addLong ("AIFF format of 18 fields and 300 MB.aiff", [] { return aiffWith ({}, {}); }, megabytes300, "not a readable audio file");

    // Channel masks with bits no speaker position uses.
    for (const juce::uint32 mask : { 0x4u, 0x80000000u, 0xffffffffu, 0x40000u })
        add ("extensible, mask 0x" + juce::String::toHexString ((int) mask).toStdString() + ".wav", extensibleWith (mask));

    // AIFF samples offsets: the reader adds them, as signed, to its position.
    add ("samples offset 0.aiff", aiffWithSamplesOffset (0, 0));
    add ("samples offset 8 over 8 bytes of padding.aiff", aiffWithSamplesOffset (8, 8));
    add ("samples offset past the chunk.aiff", aiffWithSamplesOffset (responseLength * 3 + 1, 0), malformed);
    add ("samples offset 0x80000000.aiff", aiffWithSamplesOffset (0x80000000u, 0), malformed);
    add ("samples offset 0xfffffff0.aiff", aiffWithSamplesOffset (0xfffffff0u, 0), malformed);

    // Written to a pipe, and cut short.
    add ("framework-written.wav", writtenByTheFramework (0, 0));
    add ("written to a pipe.wav", writtenByTheFramework (0xffffffff, 0));
    add ("cut short.wav", writtenByTheFramework (0, 300), "claims more audio than it holds");
    add ("claiming 0xfffffffe bytes of samples.wav", writtenByTheFramework (0xfffffffe, 0), "claims more audio than it holds");
    return files;
}

/** The response behind 60 KB of metadata before its samples (a text list's comment, an AIFF
    annotation), the file cut `keptSampleBytes` into its samples (an AIFF's after the offset and
    block size), as a half-copied file ends. */
inline juce::MemoryBlock cutBehindMetadata (bool aiff, size_t keptSampleBytes)
{
    juce::MemoryOutputStream comment;
    while (comment.getDataSize() < 60 * 1024)
        comment << "Close mic, 4x12, room 2. ";
    const auto note = comment.getMemoryBlock();
    const auto whole = aiff ? aiffWith ({ chunk ("ANNO", note) }, {}) : wavWith ({ chunk ("LIST", infoBody (subChunk ("ICMT", note))) }, {});
    return withoutLast (whole, (size_t) responseLength * 3 - keptSampleBytes); // the samples come last
}

/** The response as an AIFF whose SSND chunk is `length` bytes long, holding the offset and block
    size and the first samples that fit after them (none for less than 8), its COMM still
    claiming every frame. */
inline juce::MemoryBlock aiffWithSamplesChunkOf (juce::uint32 length)
{
    const auto plain = aiffWith ({}, {});
    constexpr size_t samplesAt = 38; // after the header and the COMM chunk
    const auto kept = std::min<size_t> (length, plain.getSize() - samplesAt - 8);
    juce::MemoryBlock aiff (plain.getData(), samplesAt + 8 + kept);
    setSize (aiff, 4, (juce::uint32) (aiff.getSize() - 8), true);
    setSize (aiff, samplesAt + 4, length, true);
    return aiff;
}

/** Files whose samples chunk holds fewer frames than it claims, or none: samples cut short
    behind metadata, plain files cut inside their last frame, a pipe writer's file (the
    committed `ffmpeg-pipe.wav` in `fixtures`) cut inside a frame and on a frame's end, AIFF
    samples chunks that hold no frame after their offset, and one that holds fewer than its COMM
    claims. */
inline std::vector<WrittenFile> cutShortFiles (const juce::File& fixtures)
{
    constexpr const char* moreAudio = "claims more audio than it holds";
    constexpr const char* noAudio = "holds no audio";
    std::vector<WrittenFile> files;
    auto add = [&files] (std::string name, juce::MemoryBlock bytes, const char* why) {
        const bool aiff = juce::String (name).endsWith (".aiff");
        files.push_back ({ std::move (name), [bytes] (const juce::File& f) { return f.replaceWithData (bytes.getData(), bytes.getSize()); },
                           aiff, why != nullptr, why != nullptr ? why : "" });
    };
    for (const bool aiff : { false, true })
        for (const size_t kept : { (size_t) 0, (size_t) 300 })
            add ("samples cut after " + std::to_string (kept) + " bytes behind 60 KB of metadata" + (aiff ? ".aiff" : ".wav"),
                 cutBehindMetadata (aiff, kept), moreAudio);
    add ("plain file cut by 1 byte.wav", withoutLast (wavWith ({}, {}), 1), moreAudio);
    add ("plain file cut by 3 bytes.wav", withoutLast (wavWith ({}, {}), 3), moreAudio);

    // 6,144 bytes of samples to the end: 5,144 left are not a whole number of 3-byte frames; 5,145 are.
    const auto pipe = fixtures.getChildFile ("ffmpeg-pipe.wav");
    for (const juce::int64 cut : { 1000, 999 })
        files.push_back ({ "ffmpeg pipe file cut by " + std::to_string (cut) + " bytes.wav",
                           [pipe, cut] (const juce::File& f) {
                               juce::MemoryBlock bytes;
                               return pipe.loadFileAsData (bytes) && bytes.getSize() > (size_t) cut
                                      && f.replaceWithData (bytes.getData(), bytes.getSize() - (size_t) cut);
                           },
                           false, cut == 1000, cut == 1000 ? "ends inside a sample frame" : "",
                           responseLength - (int) cut / 3, "sox-plain.wav" });

    add ("samples offset at the chunk's end.aiff", aiffWithSamplesOffset (responseLength * 3, 0), noAudio);
    add ("samples chunk of 0 bytes.aiff", aiffWithSamplesChunkOf (0), noAudio);
    add ("samples chunk of 8 bytes.aiff", aiffWithSamplesChunkOf (8), noAudio);
    add ("COMM claiming 2,048 frames over 2,000.aiff", aiffWithSamplesChunkOf (8 + 2000 * 3), moreAudio);
    return files;
}
} // namespace hostile
