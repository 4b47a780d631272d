#pragma once

// WAV, RF64, AIFF and AIFF-C files built from a recipe in which every size and format field
// can take an extreme value. AudioChunksFuzz reads the recipe from its input; the seed writer
// writes recipes of sound and broken files as the inputs that read back as them, so one
// description of the layout serves both (transfer below).

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace audiochunks
{
using Bytes = std::vector<uint8_t>;

/** How a field's value is chosen: 0 its natural value (what a sound file holds there), then
    one of its usual values, one of the extremes, the natural value nudged by -128..127, or any
    value of its width. */
struct Field
{
    uint64_t pick = 0;
    uint64_t raw = 0; ///< the nudge or the value, for those two picks
};

/** A field's width in the file and the values it often takes besides its natural one. */
struct Spec
{
    int bytes;
    std::vector<uint64_t> usual;
};

inline const std::vector<uint64_t>& extremes()
{
    static const std::vector<uint64_t> values { 0, 1, 3, 0x7fff, 0x8000, 0xffff, 0x7fffffff, 0x80000000, 0xfffffffe,
                                                0xffffffff, 0x100000000, (uint64_t) 1 << 62, 0x7ffffffffffffff8,
                                                0x7fffffffffffffff, 0x8000000000000000, 0xffffffffffffffff };
    return values;
}

inline uint64_t widthMask (int bytes) { return bytes >= 8 ? ~(uint64_t) 0 : ((uint64_t) 1 << (8 * bytes)) - 1; }
inline uint64_t nudgePick (const Spec& s) { return 1 + s.usual.size() + extremes().size(); }
inline uint64_t anyPick (const Spec& s) { return nudgePick (s) + 1; }

inline uint64_t valueOf (const Field& f, const Spec& s, uint64_t natural)
{
    const auto usual = s.usual.size();
    uint64_t v = natural;
    if (f.pick >= 1 && f.pick <= usual)
        v = s.usual[f.pick - 1];
    else if (f.pick > usual && f.pick < nudgePick (s))
        v = extremes()[f.pick - 1 - usual];
    else if (f.pick == nudgePick (s))
        v = natural + (uint64_t) (int64_t) (int8_t) (uint8_t) f.raw;
    else if (f.pick == anyPick (s))
        v = f.raw;
    return v & widthMask (s.bytes);
}

/** A field set to exactly `value`. */
inline Field exactly (const Spec& s, uint64_t value) { return { anyPick (s), value & widthMask (s.bytes) }; }

constexpr uint64_t fourcc (const char (&id)[5])
{
    return ((uint64_t) (uint8_t) id[0] << 24) | ((uint64_t) (uint8_t) id[1] << 16) | ((uint64_t) (uint8_t) id[2] << 8)
           | (uint64_t) (uint8_t) id[3];
}

/** Four-byte ids: 0 the natural one, then one of a table, or any four bytes. */
inline uint64_t idOf (const Field& f, const std::vector<uint64_t>& table, uint64_t natural)
{
    if (f.pick >= 1 && f.pick <= table.size())
        return table[f.pick - 1];
    return f.pick == table.size() + 1 ? f.raw & 0xffffffff : natural;
}

inline const std::vector<uint64_t>& magics()
{
    static const std::vector<uint64_t> ids { fourcc ("RIFF"), fourcc ("RF64"), fourcc ("FORM"), fourcc ("RIFX"), fourcc ("BW64") };
    return ids;
}

inline const std::vector<uint64_t>& formTypes()
{
    static const std::vector<uint64_t> ids { fourcc ("WAVE"), fourcc ("AIFF"), fourcc ("AIFC") };
    return ids;
}

/** The ids of metadata chunks (and stray structural ones with arbitrary bodies). */
inline const std::vector<uint64_t>& chunkIds()
{
    static const std::vector<uint64_t> ids {
        fourcc ("LIST"), fourcc ("JUNK"), fourcc ("bext"), fourcc ("cue "), fourcc ("smpl"), fourcc ("iXML"), fourcc ("inst"),
        fourcc ("fact"), fourcc ("acid"), fourcc ("axml"), fourcc ("id3 "), fourcc ("ID3 "), fourcc ("PAD "), fourcc ("FLLR"),
        fourcc ("cart"), fourcc ("umid"), fourcc ("MARK"), fourcc ("COMT"), fourcc ("INST"), fourcc ("APPL"), fourcc ("NAME"),
        fourcc ("AUTH"), fourcc ("(c) "), fourcc ("ANNO"), fourcc ("CHAN"), fourcc ("basc"), fourcc ("cate"), fourcc ("MIDI"),
        fourcc ("fmt "), fourcc ("data"), fourcc ("COMM"), fourcc ("SSND"), fourcc ("ds64"), fourcc ("FVER"), fourcc ("RIFF"),
        fourcc ("FORM"),
    };
    return ids;
}

/** The id pick of a metadata chunk with the given id. */
inline Field chunkId (const char (&id)[5])
{
    const auto& ids = chunkIds();
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == fourcc (id))
            return { i + 1, 0 };
    return { ids.size() + 1, fourcc (id) };
}

enum Container : uint64_t
{
    wav,
    rf64,
    aiff,
    aifc,
    containerCount
};

inline bool bigEndian (uint64_t container) { return container == aiff || container == aifc; }

enum Kind : uint64_t
{
    formatChunk,  ///< `fmt ` or `COMM`
    samplesChunk, ///< `data` or `SSND`
    ds64Chunk,
    versionChunk, ///< AIFF-C's `FVER`
    otherChunk,   ///< an id of chunkIds() or any, and a body
    kindCount
};

// The fields of each kind, in the order they are written.
enum WavFormatField { tag, wavChannels, wavRate, byteRate, blockAlign, wavBits, extensionSize, validBits, channelMask, subformatCode, subformatTail };
enum CommField { commChannels, frames, commBits, commRate, rateExponent, compression };
enum Ds64Field { riffSize, dataSize, sampleCount, tableLength };
enum SsndField { ssndOffset, ssndBlockSize };

inline const std::vector<Spec>& fieldSpecs (uint64_t kind, bool big)
{
    static const std::vector<Spec> none;
    static const std::vector<Spec> wavFormat {
        { 2, { 1, 3, 0xfffe, 0, 2, 6, 7, 0x11, 0x55 } },                     // format tag
        { 2, { 2, 6, 8, 64, 65, 0xfffc } },                                  // channels
        { 4, { 44100, 48000, 96000, 8000, 22050, 192000, 384000, 4 } },      // rate
        { 4, {} },                                                            // bytes per second
        { 2, { 1, 2, 3, 4, 6, 5762 } },                                       // block align
        { 2, { 8, 16, 24, 32, 64, 12, 20, 33, 23048 } },                      // bits
        { 2, { 0, 22, 0xffff } },                                             // extension size
        { 2, { 16, 20, 24, 32 } },                                            // valid bits
        { 4, { 0, 3, 4, 0x3ffff, 0x40000 } },                                 // channel mask
        { 4, { 1, 3, 0, 2, 0x55 } },                                          // subformat code
        { 8, { 1 } },                                                         // subformat tail: 0 the usual, 1 ambisonic, else these bytes
    };
    static const std::vector<Spec> comm {
        { 2, { 2, 6, 64, 65, 0xfffc } },                                      // channels
        { 4, { 2048, 0 } },                                                   // frames
        { 2, { 8, 16, 24, 32, 33, 64, 23048, 12 } },                          // bits
        { 8, { 44100, 48000, 96000, 8000, 22050, 192000, 384000, 4 } },       // rate: the value, or the mantissa when an exponent is given
        { 2, { 0x7fff, 0xffff, 0x3fff, 0x400e, 0x800e, 0x4040, 0x403e } },    // rate exponent (0: the rate's own)
        { 4, { fourcc ("NONE"), fourcc ("sowt"), fourcc ("twos"), fourcc ("fl32"), fourcc ("FL32"), fourcc ("fl64"),
               fourcc ("in24"), fourcc ("in32"), fourcc ("42n1"), fourcc ("23ni"), fourcc ("ulaw"), fourcc ("alaw"),
               fourcc ("raw "), fourcc ("ima4") } },                          // compression type
    };
    static const std::vector<Spec> ds64 { { 8, {} }, { 8, {} }, { 8, {} }, { 4, { 1, 2 } } };
    static const std::vector<Spec> ssnd { { 4, { 4, 8 } }, { 4, { 4096 } } };
    static const std::vector<Spec> version { { 4, { 0 } } };
    switch (kind)
    {
        case formatChunk: return big ? comm : wavFormat;
        case samplesChunk: return big ? ssnd : none;
        case ds64Chunk: return ds64;
        case versionChunk: return version;
        default: return none;
    }
}

inline const Spec containerSizeSpec { 4, { 0xffffffff, 0, 4 } };
inline const Spec lengthSpec { 4, { 0xffffffff, 0 } };
inline const Spec shapeSpec { 8, { 0, 2, 8, 14, 16, 17, 18, 20, 22, 24, 27, 28, 40 } }; // how many bytes of the fields are written
inline const Spec cutSpec { 8, {} };                                                      // where the file ends

constexpr uint64_t mostChunks = 16;
constexpr uint64_t mostBodyBytes = 1 << 16;

/** A chunk: a structured kind writes its fields (as many bytes of them as `shape` says), then
    its body; the length in its header is `length`, whatever follows. */
struct Chunk
{
    uint64_t kind = otherChunk;
    Field id;                 ///< other chunks only
    Field length;             ///< natural: the fields and body written
    uint64_t pad = 0;         ///< 0 the pad byte of an odd body, 1 none, 2 one byte more
    std::vector<Field> fields; ///< fieldSpecs (kind)
    Field shape;
    uint64_t fill = 0; ///< the body: 0 zeros, 1 a tone, 2 `bytes`
    uint64_t bodyBytes = 0;
    Bytes bytes;
};

struct Recipe
{
    uint64_t container = wav;
    Field magic, formType; ///< ids: natural, one of magics() / formTypes(), any
    Field containerSize, cut;
    uint64_t ds64Left = 0; ///< RF64: 0 `ds64` leads the chunks, as the readers look for it, 1 it is left out
    Chunk ds64 { ds64Chunk };
    std::vector<Chunk> chunks;
};

/** One description of the layout for both directions: a Reader fills the recipe from a
    fuzzer's input, an Encoder writes the input that reads back as the recipe. */
template <typename Io>
void transferField (Io& io, Field& f, const Spec& s)
{
    io.number (f.pick, anyPick (s));
    if (f.pick == nudgePick (s))
        io.number (f.raw, 0xff);
    else if (f.pick == anyPick (s))
        io.number (f.raw, widthMask (s.bytes));
    else
        f.raw = 0;
}

template <typename Io>
void transferId (Io& io, Field& f, const std::vector<uint64_t>& table)
{
    io.number (f.pick, table.size() + 1);
    if (f.pick == table.size() + 1)
        io.number (f.raw, 0xffffffff);
    else
        f.raw = 0;
}

/** A chunk after its kind. */
template <typename Io>
void transferChunk (Io& io, Chunk& c, bool big)
{
    if (c.kind == otherChunk)
        transferId (io, c.id, chunkIds());
    transferField (io, c.length, lengthSpec);
    io.number (c.pad, 2);
    const auto& specs = fieldSpecs (c.kind, big);
    c.fields.resize (specs.size());
    for (size_t i = 0; i < specs.size(); ++i)
        transferField (io, c.fields[i], specs[i]);
    if (! specs.empty())
        transferField (io, c.shape, shapeSpec);
    io.number (c.fill, 2);
    io.number (c.bodyBytes, mostBodyBytes);
    if (c.fill == 2)
        io.bytes (c.bytes, c.bodyBytes);
    else
        c.bytes.clear();
}

template <typename Io>
void transfer (Io& io, Recipe& r)
{
    io.number (r.container, containerCount - 1);
    const bool big = bigEndian (r.container);
    transferId (io, r.magic, magics());
    transferId (io, r.formType, formTypes());
    transferField (io, r.containerSize, containerSizeSpec);
    transferField (io, r.cut, cutSpec);
    if (r.container == rf64)
    {
        io.number (r.ds64Left, 1);
        if (r.ds64Left == 0)
            transferChunk (io, r.ds64, big);
    }
    auto count = (uint64_t) r.chunks.size();
    io.number (count, mostChunks);
    r.chunks.resize ((size_t) count);
    for (auto& c : r.chunks)
    {
        io.number (c.kind, kindCount - 1);
        transferChunk (io, c, big);
    }
}

struct Reader
{
    FuzzedDataProvider& in;
    void number (uint64_t& v, uint64_t most) { v = in.ConsumeIntegralInRange<uint64_t> (0, most); }
    void bytes (Bytes& b, uint64_t count) { b = in.ConsumeBytes<uint8_t> ((size_t) count); }
};

/** FuzzedDataProvider takes numbers from the end of its input, most significant byte first,
    as many bytes as the range needs, and bytes from the front. */
struct Encoder
{
    Bytes front, back; ///< back in the order it is consumed
    bool ok = true;

    void number (uint64_t& v, uint64_t most)
    {
        ok = ok && v <= most;
        int n = 0;
        for (int offset = 0; offset < 64 && (most >> offset) > 0; offset += 8)
            ++n;
        for (int i = 0; i < n; ++i)
            back.push_back ((uint8_t) (v >> (8 * (n - 1 - i))));
    }
    void bytes (Bytes& b, uint64_t count)
    {
        ok = ok && b.size() == count;
        front.insert (front.end(), b.begin(), b.end());
    }
    Bytes input() const
    {
        Bytes all (front);
        all.insert (all.end(), back.rbegin(), back.rend());
        return all;
    }
};

inline Recipe read (const uint8_t* data, size_t size)
{
    FuzzedDataProvider in (data, size);
    Reader reader { in };
    Recipe r;
    transfer (reader, r);
    return r;
}

/** The fuzzer input that reads back as `r`; empty when `r` is not one transfer can express. */
inline Bytes encode (Recipe r)
{
    Encoder encoder;
    transfer (encoder, r);
    return encoder.ok ? encoder.input() : Bytes();
}

inline void put (Bytes& out, uint64_t v, int bytes, bool big)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back ((uint8_t) (v >> (8 * (big ? bytes - 1 - i : i))));
}

inline uint64_t bytesPerFrame (uint64_t channels, uint64_t bits) { return channels * ((bits + 7) / 8); }

/** The values of a `fmt ` chunk's fields, naturals filled in. */
inline std::vector<uint64_t> wavFormatValues (const Chunk& c)
{
    const auto& s = fieldSpecs (formatChunk, false);
    std::vector<uint64_t> v (s.size());
    v[tag] = valueOf (c.fields[tag], s[tag], 1);
    v[wavChannels] = valueOf (c.fields[wavChannels], s[wavChannels], 1);
    v[wavRate] = valueOf (c.fields[wavRate], s[wavRate], 48000);
    v[wavBits] = valueOf (c.fields[wavBits], s[wavBits], 24);
    v[blockAlign] = valueOf (c.fields[blockAlign], s[blockAlign], bytesPerFrame (v[wavChannels], v[wavBits]));
    v[byteRate] = valueOf (c.fields[byteRate], s[byteRate], v[wavRate] * v[blockAlign]);
    v[extensionSize] = valueOf (c.fields[extensionSize], s[extensionSize], 22);
    v[validBits] = valueOf (c.fields[validBits], s[validBits], v[wavBits]);
    v[channelMask] = valueOf (c.fields[channelMask], s[channelMask], v[wavChannels] <= 18 ? ((uint64_t) 1 << v[wavChannels]) - 1 : 0);
    v[subformatCode] = valueOf (c.fields[subformatCode], s[subformatCode], 1);
    v[subformatTail] = valueOf (c.fields[subformatTail], s[subformatTail], 0);
    return v;
}

/** The values of a `COMM` chunk's fields; `samplesBytes` gives the natural frame count. */
inline std::vector<uint64_t> commValues (const Chunk& c, uint64_t samplesBytes)
{
    const auto& s = fieldSpecs (formatChunk, true);
    std::vector<uint64_t> v (s.size());
    v[commChannels] = valueOf (c.fields[commChannels], s[commChannels], 1);
    v[commBits] = valueOf (c.fields[commBits], s[commBits], 24);
    const auto frame = bytesPerFrame (v[commChannels], v[commBits]);
    v[frames] = valueOf (c.fields[frames], s[frames], frame > 0 ? samplesBytes / frame : 0);
    v[commRate] = valueOf (c.fields[commRate], s[commRate], 48000);
    v[rateExponent] = valueOf (c.fields[rateExponent], s[rateExponent], 0);
    v[compression] = valueOf (c.fields[compression], s[compression], fourcc ("NONE"));
    return v;
}

/** An 80-bit extended float: the exponent given, or (0) the exact value of `rate`. */
inline void putExtended (Bytes& out, uint64_t rate, uint64_t exponent)
{
    auto mantissa = rate;
    if (exponent == 0 && rate != 0)
    {
        int shift = 0;
        while ((mantissa & ((uint64_t) 1 << 63)) == 0)
        {
            mantissa <<= 1;
            ++shift;
        }
        exponent = 16383 + 63 - (uint64_t) shift;
    }
    put (out, exponent, 2, true);
    put (out, mantissa, 8, true);
}

/** The fields of a structured chunk as written in full. */
inline Bytes chunkFields (const Recipe& r, const Chunk& c, uint64_t total, uint64_t samplesBytes, uint64_t frameBytes)
{
    const bool big = bigEndian (r.container);
    Bytes out;
    if (c.kind == formatChunk && ! big)
    {
        const auto v = wavFormatValues (c);
        put (out, v[tag], 2, false);
        put (out, v[wavChannels], 2, false);
        put (out, v[wavRate], 4, false);
        put (out, v[byteRate], 4, false);
        put (out, v[blockAlign], 2, false);
        put (out, v[wavBits], 2, false);
        put (out, v[extensionSize], 2, false);
        put (out, v[validBits], 2, false);
        put (out, v[channelMask], 4, false);
        put (out, v[subformatCode], 4, false);
        static const uint8_t usualTail[12] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        static const uint8_t ambisonicTail[12] = { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
        for (int i = 0; i < 12; ++i)
            out.push_back (v[subformatTail] == 0 ? usualTail[i]
                           : v[subformatTail] == 1 ? ambisonicTail[i]
                                                   : (uint8_t) (v[subformatTail] >> (8 * (i % 8))));
    }
    else if (c.kind == formatChunk)
    {
        const auto v = commValues (c, samplesBytes);
        put (out, v[commChannels], 2, true);
        put (out, v[frames], 4, true);
        put (out, v[commBits], 2, true);
        putExtended (out, v[commRate], v[rateExponent]);
        put (out, v[compression], 4, true);
    }
    else if (c.kind == samplesChunk && big)
    {
        const auto& s = fieldSpecs (samplesChunk, true);
        put (out, valueOf (c.fields[ssndOffset], s[ssndOffset], 0), 4, true);
        put (out, valueOf (c.fields[ssndBlockSize], s[ssndBlockSize], 0), 4, true);
    }
    else if (c.kind == ds64Chunk)
    {
        const auto& s = fieldSpecs (ds64Chunk, big);
        const auto data = valueOf (c.fields[dataSize], s[dataSize], samplesBytes);
        put (out, valueOf (c.fields[riffSize], s[riffSize], total - 8), 8, big);
        put (out, data, 8, big);
        put (out, valueOf (c.fields[sampleCount], s[sampleCount], frameBytes > 0 ? samplesBytes / frameBytes : 0), 8, big);
        put (out, valueOf (c.fields[tableLength], s[tableLength], 0), 4, big);
    }
    else if (c.kind == versionChunk)
    {
        put (out, valueOf (c.fields[0], fieldSpecs (versionChunk, big)[0], 0xa2805140), 4, big);
    }
    return out;
}

/** The bytes of a body filled with a tone. */
inline const Bytes& tone()
{
    static const Bytes bytes = []
    {
        Bytes b (mostBodyBytes);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = (uint8_t) std::lround (100.0 * std::sin ((double) i * 0.05));
        return b;
    }();
    return bytes;
}

inline Bytes assemble (const Recipe& r, uint64_t total)
{
    const bool big = bigEndian (r.container);
    // The last format and samples chunks give the naturals of the sizes that count samples.
    const Chunk* format = nullptr;
    const Chunk* samples = nullptr;
    for (const auto& c : r.chunks)
    {
        if (c.kind == formatChunk)
            format = &c;
        if (c.kind == samplesChunk)
            samples = &c;
    }
    const uint64_t samplesBytes = samples != nullptr ? samples->bodyBytes : 0;
    uint64_t frameBytes = 0;
    if (format != nullptr && big)
    {
        const auto v = commValues (*format, samplesBytes);
        frameBytes = bytesPerFrame (v[commChannels], v[commBits]);
    }
    else if (format != nullptr)
        frameBytes = wavFormatValues (*format)[blockAlign];

    static const uint64_t naturalMagic[] = { fourcc ("RIFF"), fourcc ("RF64"), fourcc ("FORM"), fourcc ("FORM") };
    static const uint64_t naturalForm[] = { fourcc ("WAVE"), fourcc ("WAVE"), fourcc ("AIFF"), fourcc ("AIFC") };
    Bytes out;
    put (out, idOf (r.magic, magics(), naturalMagic[r.container]), 4, true);
    put (out, valueOf (r.containerSize, containerSizeSpec, r.container == rf64 ? 0xffffffff : total - 8), 4, big);
    put (out, idOf (r.formType, formTypes(), naturalForm[r.container]), 4, true);

    std::vector<const Chunk*> chunks;
    if (r.container == rf64 && r.ds64Left == 0)
        chunks.push_back (&r.ds64);
    for (const auto& c : r.chunks)
        chunks.push_back (&c);
    for (const auto* chunk : chunks)
    {
        const auto& c = *chunk;
        static const char* const ids[][2] = { { "fmt ", "COMM" }, { "data", "SSND" }, { "ds64", "ds64" }, { "FVER", "FVER" } };
        uint64_t id = 0;
        if (c.kind == otherChunk)
            id = idOf (c.id, chunkIds(), fourcc ("JUNK"));
        else
            for (int i = 0; i < 4; ++i)
                id = (id << 8) | (uint8_t) ids[c.kind][big ? 1 : 0][i];

        auto body = chunkFields (r, c, total, samplesBytes, frameBytes);
        if (! fieldSpecs (c.kind, big).empty())
        {
            // A plain AIFF's COMM has no compression type; only WAVE_FORMAT_EXTENSIBLE has the extension.
            auto natural = (uint64_t) body.size();
            if (c.kind == formatChunk && r.container == aiff)
                natural = 18;
            else if (c.kind == formatChunk && ! big && wavFormatValues (c)[tag] != 0xfffe)
                natural = 16;
            body.resize ((size_t) std::min<uint64_t> (valueOf (c.shape, shapeSpec, natural), body.size()));
        }
        // The body: the tone, the input's bytes, zeros after either.
        const auto bodyBytes = (size_t) std::min (c.bodyBytes, mostBodyBytes);
        const auto fieldBytes = body.size();
        if (c.fill == 1)
            body.insert (body.end(), tone().begin(), tone().begin() + (std::ptrdiff_t) bodyBytes);
        else if (c.fill == 2)
            body.insert (body.end(), c.bytes.begin(), c.bytes.begin() + (std::ptrdiff_t) std::min (bodyBytes, c.bytes.size()));
        body.resize (fieldBytes + bodyBytes);

        put (out, id, 4, true);
        put (out, valueOf (c.length, lengthSpec, body.size()), 4, big);
        out.insert (out.end(), body.begin(), body.end());
        const auto pad = (c.pad == 1 ? 0 : body.size() & 1) + (c.pad == 2 ? 1 : 0);
        out.insert (out.end(), pad, 0);
    }
    return out;
}

/** The file a recipe describes. */
inline Bytes build (const Recipe& r)
{
    // Sizes whose natural value is the file's length are known once it is laid out; no
    // length depends on a field's value.
    auto out = assemble (r, assemble (r, 0).size());
    const auto cut = valueOf (r.cut, cutSpec, out.size());
    if (cut < out.size())
        out.resize ((size_t) cut);
    return out;
}

inline const char* extension (const Recipe& r) { return bigEndian (r.container) ? ".aiff" : ".wav"; }
} // namespace audiochunks
