#include "transport/AudioSamplesView.h"

#include <cstring>

using namespace juce;

namespace samplesview
{
constexpr int headerBufferBytes = 8192;
constexpr int64 chunkHeaderBytes = 8;
constexpr int64 containerHeaderBytes = 12;
constexpr int64 ds64Bytes = 28; // RIFF size, data size, sample count, table length

// The format chunk's fields: what the readers take from it without looking at its length.
constexpr uint16 extensibleFormatTag = 0xfffe;
constexpr int64 pcmFmtBytes = 16;        // tag, channels, rate, byte rate, block align, bits
constexpr int64 extensibleFmtBytes = 40; // and the extension the extensible tag announces
constexpr int channelMaskOffset = 20;
constexpr uint32 knownSpeakerBits = 0x3ffff; // the speaker positions a channel mask can name
constexpr int64 commBytes = 18;              // channels, frames, bits, rate
constexpr int64 commCompressionBytes = 22;   // and AIFF-C's compression type
constexpr int64 ssndFieldBytes = 8;          // the samples' offset and block size

// The length a writer to a pipe leaves in a samples chunk it cannot go back to: the samples
// run to the end of the file.
constexpr uint32 sizeToTheEnd = 0xffffffff;
constexpr int64 mostShownToTheEnd = 0xfffffffe; // what a 32-bit length can say besides that

// The formats every reader reads in bounded steps: a frame of up to 64 channels of 32 bits is
// far below the block the readers read at a time (a wider frame makes their loops stand still),
// and the WAV reader takes no more than 32 bits anyway.
constexpr uint32 mostChannels = 64;
constexpr uint32 mostBitsPerSample = 32;

// The largest size a view passes on to a reader: beyond any source, and far enough from the
// end of a 64-bit position that the readers' own sums cannot overflow.
constexpr uint64 mostClaimShown = uint64 { 1 } << 62;

bool is (const char* id, const char* name) { return std::memcmp (id, name, 4) == 0; }

enum class Container
{
    riff,
    rf64,
    aiff
};

/** A chunk as the walk met it: where its header starts, and the length it claims. */
struct Located
{
    int64 header = -1;
    int64 claimed = 0;
    bool found() const { return header >= 0; }
    int64 body() const { return header + chunkHeaderBytes; }
};

struct Walk
{
    AudioSamplesView::Found found = AudioSamplesView::Found::noFormatOrSamples;
    Container container = Container::riff;
    char formType[4] {};
    Located format, samples;
    uint32 samplesLength = 0; ///< the samples chunk's length as the readers are shown it
    bool samplesToTheEnd = false; ///< a pipe writer's length, the whole rest of the file shown
    int64 rf64DataBytes = 0, rf64SampleCount = 0;
    MemoryBlock formatShown; ///< the format chunk the view makes; empty for a format it does not show
    int64 frameBytes = 0;    ///< of the format shown, as the readers count them
    AudioSamplesView::Held held;
};

/** An RF64 size as a reader is given it: as the file says, but no larger than any source, and
    none for a size past 2^63. The reader counts its frames from a negative size too, and a
    count far below zero wraps to a large one when it reads. */
int64 shown (int64 size)
{
    return size <= 0 ? 0 : (int64) jmin ((uint64) size, mostClaimShown);
}

/** A size read from the file, bounded before any sum: at most `room + 1`, so that a claim past
    the source still reads as one, and no position plus it can overflow. */
int64 within (uint64 claim, int64 room)
{
    return (int64) jmin (claim, (uint64) jmax ((int64) 0, room) + 1);
}

/** The format chunk as the readers are shown it: the fields they take from the file's, with a
    length that holds only those, so that no reader is given the rest of a long chunk. Empty
    when the format is not one the view shows. A WAV reader takes 16 bytes, 40 after the
    extensible tag; its channel mask is shown without the bits no speaker position uses. The
    AIFF reader takes 18, and the compression type after them when the chunk is longer; that is
    shown with the empty name AIFF-C puts after it. */
MemoryBlock shownFormat (InputStream& in, Walk& walk, int64 end)
{
    const auto& f = walk.format;
    if (f.claimed > end - f.body())
        return {};
    uint8 fields[extensibleFmtBytes] {};
    const auto held = (int) jmin<int64> (f.claimed, extensibleFmtBytes);
    in.setPosition (f.body());
    if (in.read (fields, held) != held)
        return {};

    const bool big = walk.container == Container::aiff;
    const auto channels = (uint32) (big ? ByteOrder::bigEndianShort (fields) : ByteOrder::littleEndianShort (fields + 2));
    const auto bits = (uint32) (big ? ByteOrder::bigEndianShort (fields + 6) : ByteOrder::littleEndianShort (fields + 14));
    const bool tooShort = big ? f.claimed != commBytes && f.claimed < commCompressionBytes : f.claimed < pcmFmtBytes;
    if (tooShort || channels < 1 || channels > mostChannels || bits < 1 || bits > mostBitsPerSample)
        return {};
    walk.frameBytes = (int64) (channels * bits / 8);

    MemoryOutputStream out;
    if (big)
    {
        const bool typed = f.claimed > commBytes;
        out.write ("COMM", 4);
        out.writeIntBigEndian ((int) (typed ? commCompressionBytes + 2 : commBytes));
        out.write (fields, (size_t) (typed ? commCompressionBytes : commBytes));
        if (typed)
            out.writeShort (0); // the name's length, none, and its pad byte
        return out.getMemoryBlock();
    }

    const bool extensible = ByteOrder::littleEndianShort (fields) == extensibleFormatTag;
    if (extensible && f.claimed < extensibleFmtBytes)
        return {};
    if (extensible)
    {
        const auto mask = ByteOrder::littleEndianInt (fields + channelMaskOffset) & knownSpeakerBits;
        for (int b = 0; b < 4; ++b)
            fields[channelMaskOffset + b] = (uint8) (mask >> (8 * b));
    }
    const auto length = extensible ? extensibleFmtBytes : pcmFmtBytes;
    out.write ("fmt ", 4);
    out.writeInt ((int) length);
    out.write (fields, (size_t) length);
    return out.getMemoryBlock();
}

/** Whether the AIFF reader, adding the samples' offset (read as signed) to its position, lands
    inside the samples chunk: an offset that points elsewhere would have it read the view's own
    header, or nothing, as samples. A chunk too short to hold the offset gives the reader none. */
bool offsetIsInside (InputStream& in, const Walk& walk, int64 end)
{
    const auto held = jmin (walk.samples.claimed, end - walk.samples.body());
    if (walk.container != Container::aiff || held < 4)
        return true;
    in.setPosition (walk.samples.body());
    const auto offset = (uint32) in.readIntBigEndian();
    return offset == 0 || (int64) offset <= held - ssndFieldBytes;
}

/** What the samples chunk holds from where the reader starts its frames. Called once the
    offset is known to be inside the chunk (or the chunk too short to hold one). */
AudioSamplesView::Held heldSamples (InputStream& in, const Walk& walk, int64 end)
{
    AudioSamplesView::Held held;
    const auto bytes = jmin (walk.samples.claimed, end - walk.samples.body());
    held.claimPastEnd = walk.samples.claimed > bytes;
    int64 start = 0;
    if (walk.container == Container::aiff)
    {
        start = ssndFieldBytes;
        if (bytes >= 4)
        {
            in.setPosition (walk.samples.body());
            start += (uint32) in.readIntBigEndian();
        }
    }
    if (walk.frameBytes <= 0 || bytes <= start)
        return held;
    held.frames = (bytes - start) / walk.frameBytes;
    // A pipe writer's file cannot say how long it is, but a partial last frame shows it was cut.
    // An AIFF one's frame count, not its bytes, says where its samples end.
    held.endsInsideAFrame = walk.samplesToTheEnd && walk.container != Container::aiff && (bytes - start) % walk.frameBytes != 0;
    return held;
}

/** One walk over the top-level chunk headers, from the source's position, looking only at chunks
    that start inside the container's stated size. Where a file holds several format or samples
    chunks, the view keeps the last of each. The readers themselves differ on such files (one
    stops at an unknown chunk, one counts the shorter of two samples chunks, one keeps a float
    flag from an earlier format), so the view does not follow any of them: it shows one format,
    made by shownFormat, and one samples chunk bounded by the source, which every reader reads
    as a plain file. */
Walk walkChunks (InputStream& source)
{
    Walk walk;
    const auto start = source.getPosition();
    const auto end = source.getTotalLength();
    if (end < 0)
        return walk; // a stream of unknown length: nothing bounds the walk
    BufferedInputStream in (source, headerBufferBytes);

    char id[4] {};
    if (in.read (id, 4) != 4)
    {
        walk.found = AudioSamplesView::Found::otherFormat;
        return walk;
    }
    const bool big = is (id, "FORM");
    const auto containerSize = (uint32) (big ? in.readIntBigEndian() : in.readInt());
    if (in.read (walk.formType, 4) != 4)
        walk.found = AudioSamplesView::Found::otherFormat;
    else if ((is (id, "RIFF") || is (id, "RF64")) && is (walk.formType, "WAVE"))
        walk.container = is (id, "RIFF") ? Container::riff : Container::rf64;
    else if (big && (is (walk.formType, "AIFF") || is (walk.formType, "AIFC")))
        walk.container = Container::aiff;
    else
        walk.found = AudioSamplesView::Found::otherFormat;
    if (walk.found == AudioSamplesView::Found::otherFormat)
        return walk;

    // Every size read below is bounded by what the source holds before it is added to anything:
    // a claim past the end stays one, and no sum can overflow. Each step then moves at least a
    // header forward, so the walk ends within the source's length over eight steps.
    auto containerEnd = start + chunkHeaderBytes + within (containerSize, end - start - chunkHeaderBytes);
    auto pos = start + containerHeaderBytes;
    if (walk.container == Container::rf64)
    {
        // The sizes of an RF64 file are in its `ds64` chunk, which the reader looks for only
        // right after the header.
        if (in.read (id, 4) != 4 || ! is (id, "ds64"))
            return walk;
        const auto length = (uint32) in.readInt();
        if (length < ds64Bytes || pos + chunkHeaderBytes + length > end)
            return walk;
        containerEnd = start + chunkHeaderBytes + within ((uint64) in.readInt64(), end - start - chunkHeaderBytes);
        walk.rf64DataBytes = in.readInt64();
        walk.rf64SampleCount = in.readInt64();
        pos += chunkHeaderBytes + length + (length & 1);
    }

    bool claimPastEnd = false;
    while (pos < containerEnd && pos + chunkHeaderBytes <= end)
    {
        in.setPosition (pos);
        in.read (id, 4);
        const auto length = (uint32) (big ? in.readIntBigEndian() : in.readInt());
        const auto room = end - (pos + chunkHeaderBytes);
        Located chunk { pos, within (length, room) };
        const bool format = is (id, big ? "COMM" : "fmt ");
        const bool samples = is (id, big ? "SSND" : "data");
        if (format)
            walk.format = chunk;
        if (samples && length == sizeToTheEnd && walk.container != Container::rf64)
        {
            // Nothing follows samples that run to the end; they are shown with the length the
            // file holds, so that the reader's count is what is there.
            walk.samples = { pos, jmin (room, mostShownToTheEnd) };
            walk.samplesLength = (uint32) walk.samples.claimed;
            walk.samplesToTheEnd = room <= mostShownToTheEnd;
            break;
        }
        // What the reader takes, whatever the header says (it reads the size as signed).
        if (samples && walk.container == Container::rf64 && walk.rf64DataBytes > 0)
            chunk.claimed = within ((uint64) walk.rf64DataBytes, room);
        if (samples)
        {
            walk.samples = chunk;
            walk.samplesLength = length;
        }

        const auto chunkEnd = chunk.body() + chunk.claimed;
        // WAV pads each chunk to an even length, AIFF to an even position.
        const auto next = chunkEnd + (big ? ((chunkEnd - start) & 1) : (chunk.claimed & 1));
        if (chunkEnd > end)
        {
            claimPastEnd = ! samples;
            break;
        }
        pos = next; // at least a header further on
    }

    if (walk.format.found())
        walk.formatShown = shownFormat (in, walk, end);
    if (walk.format.found() && (walk.formatShown.isEmpty() || (walk.samples.found() && ! offsetIsInside (in, walk, end))))
        walk.found = AudioSamplesView::Found::malformedFormat;
    else if (walk.format.found() && walk.samples.found())
    {
        walk.found = AudioSamplesView::Found::formatAndSamples;
        walk.held = heldSamples (in, walk, end);
    }
    else if (claimPastEnd)
        walk.found = AudioSamplesView::Found::claimPastEnd;
    return walk;
}
} // namespace samplesview

AudioSamplesView::ForReader AudioSamplesView::open (std::unique_ptr<InputStream> source)
{
    using namespace samplesview;
    if (source == nullptr)
        return {};
    const auto start = source->getPosition();
    const auto walk = walkChunks (*source);
    if (walk.found == Found::otherFormat)
    {
        source->setPosition (start);
        return { walk.found, std::move (source) };
    }
    if (walk.found != Found::formatAndSamples)
        return { walk.found, nullptr };

    // The view makes everything up to the samples' bodies: the container header, the RF64 sizes,
    // the format chunk and the samples chunk's header. Each is of even length, so the samples
    // start where every reader looks for them.
    const bool big = walk.container == Container::aiff;
    const auto samplesBytes = jmin (walk.samples.claimed, source->getTotalLength() - walk.samples.body());
    const int64 madeBytes = containerHeaderBytes + (walk.container == Container::rf64 ? chunkHeaderBytes + ds64Bytes : 0)
                            + (int64) walk.formatShown.getSize() + chunkHeaderBytes;
    const auto total = madeBytes + samplesBytes;

    MemoryOutputStream made;
    if (big)
    {
        made.write ("FORM", 4);
        made.writeIntBigEndian ((int) (uint32) jmin<int64> (total - chunkHeaderBytes, 0xffffffff));
    }
    else if (walk.container == Container::riff)
    {
        made.write ("RIFF", 4);
        made.writeInt ((int) (uint32) jmin<int64> (total - chunkHeaderBytes, 0xffffffff));
    }
    else
    {
        made.write ("RF64", 4);
        made.writeInt (-1);
    }
    made.write (walk.formType, 4);
    if (walk.container == Container::rf64)
    {
        made.write ("ds64", 4);
        made.writeInt ((int) ds64Bytes);
        made.writeInt64 (total - chunkHeaderBytes);
        made.writeInt64 (shown (walk.rf64DataBytes));
        made.writeInt64 (shown (walk.rf64SampleCount));
        made.writeInt (0); // no table of other chunks' sizes
    }
    made << walk.formatShown;
    made.write (big ? "SSND" : "data", 4);
    big ? made.writeIntBigEndian ((int) walk.samplesLength) : made.writeInt ((int) walk.samplesLength);
    jassert ((int64) made.getDataSize() == madeBytes);

    std::vector<Part> parts;
    parts.push_back ({ 0, madeBytes, -1 });
    parts.push_back ({ madeBytes, samplesBytes, walk.samples.body() });

    return { walk.found, std::unique_ptr<InputStream> (new AudioSamplesView (std::move (source), made.getMemoryBlock(), std::move (parts))),
             walk.held };
}

AudioSamplesView::AudioSamplesView (std::unique_ptr<InputStream> s, MemoryBlock m, std::vector<Part> p)
    : source (std::move (s)), made (std::move (m)), parts (std::move (p))
{
    total = parts.back().viewStart + parts.back().length;
}

int AudioSamplesView::read (void* destBuffer, int maxBytesToRead)
{
    auto* out = static_cast<char*> (destBuffer);
    int done = 0;
    for (const auto& part : parts)
    {
        if (done >= maxBytesToRead || position >= total)
            break;
        if (position >= part.viewStart + part.length)
            continue;
        const auto offset = position - part.viewStart;
        auto count = (int) jmin<int64> (maxBytesToRead - done, part.length - offset);
        if (part.sourceStart < 0)
            std::memcpy (out + done, static_cast<const char*> (made.getData()) + part.viewStart + offset, (size_t) count);
        else
        {
            source->setPosition (part.sourceStart + offset);
            const auto got = source->read (out + done, count);
            if (got < count)
            {
                // The source is shorter than when it was walked: the view ends where it does.
                done += jmax (0, got);
                position = total;
                return done;
            }
        }
        done += count;
        position += count;
    }
    return done;
}

bool AudioSamplesView::setPosition (int64 newPosition)
{
    // Past the end stands at the end, as a memory stream does: a reader stepping over a chunk
    // that claims more than the view holds is then done.
    position = jlimit ((int64) 0, total, newPosition);
    return true;
}
