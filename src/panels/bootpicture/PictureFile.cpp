#include "panels/bootpicture/PictureFile.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
// jpeglib.h first: jerror.h needs its types.
#include <jerror.h>
#include <png.h>

// Both libraries report a fatal error by calling a handler that must not return; each handler
// here jumps back to the setjmp of the function that called the library. Those functions hold
// only plain locals, so the jump skips no destructor; buffers are owned outside them.
//
// Both read the pick once, from its start, through a Feed, which hands them its bytes as they
// ask and never more than the picture can need: before the header tells the size, what metadata
// may take; after, what a picture of that size can take at most, the reads the library asks for
// counted as well as their bytes. A stream that goes on (a device, a pipe fed forever) is given
// up there. After the last row little is read: the rest of a PNG's image data, and what follows
// the last block of a JPEG up to a byte that is not zero. A file and a pipe of the same bytes
// are decoded the same way.
//
// Nothing is taken for a size the file only claims: the size must be one a picture can have,
// and the target's memory is written only as rows come, so a file that holds fewer rows than it
// claims costs only those. libpng checks each row as it comes (its filter type), and the data's
// checksums after the last; chunks that change no pixel are passed over. A JPEG is watched as
// libjpeg reads it: a scan beyond what an encoder writes is refused before it is decoded, and so
// are Huffman-coded blocks the coded data read so far cannot hold; a file whose scans leave a
// component out, or whose data runs into its end through zeros, is refused once read. Both are
// asked whether to stop between rows, between reads of the pick, and libjpeg between its steps
// through the scans.

namespace bootpicture
{
MemorySource::MemorySource (const void* d, size_t s) noexcept : data (static_cast<const uint8_t*> (d)), size (s) {}

long MemorySource::read (void* into, size_t count)
{
    if (data == nullptr)
        return 0;
    const size_t n = std::min (count, size - position);
    std::memcpy (into, data + position, n);
    position += n;
    return static_cast<long> (n);
}

bool MemorySource::seek (uint64_t to)
{
    if (data == nullptr || to > size)
        return false;
    position = static_cast<size_t> (to);
    return true;
}

//==============================================================================
namespace
{
std::atomic<int> waitStepMs { FileSource::defaultWaitStepMs };
} // namespace

void FileSource::setWaitStepMs (int ms) noexcept { waitStepMs.store (std::max (1, ms)); }

FileSource::FileSource (const char* path, const DecodeStop* s) : stop (s)
{
    // Without O_NONBLOCK the opening of a named pipe waits for a writer, and that of a serial
    // device for its line.
    descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return;
    struct stat info {};
    if (::fstat (descriptor, &info) != 0 || S_ISDIR (info.st_mode))
    {
        ::close (descriptor);
        descriptor = -1;
        return;
    }
    // A regular file of no length (as the kernel's own files say) is read as a stream.
    if (S_ISREG (info.st_mode) && info.st_size > 0)
        fileLength = static_cast<int64_t> (info.st_size);
}

FileSource::~FileSource()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

long FileSource::read (void* into, size_t count)
{
    if (descriptor < 0)
        return -1;
    constexpr size_t mostAtOnce = size_t { 1 } << 20;
    count = std::min (count, mostAtOnce);
    for (;;)
    {
        if (stopAsked (stop))
            return -1;
        if (fileLength < 0)
        {
            // Bytes, the end, or an error. A named pipe whose writer has not come yet reports
            // none of them (reading it would give its end at once), so it is waited for too.
            pollfd waitFor { descriptor, POLLIN, 0 };
            const int ready = ::poll (&waitFor, 1, waitStepMs.load());
            if (ready < 0 && errno != EINTR)
                return -1;
            if (ready <= 0 || (waitFor.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0)
                continue;
        }
        const auto n = ::read (descriptor, into, count);
        if (n >= 0)
            return static_cast<long> (n);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
    }
}

bool FileSource::seek (uint64_t position)
{
    if (descriptor < 0 || fileLength < 0)
        return false;
    const auto at = static_cast<off_t> (position);
    return ::lseek (descriptor, at, SEEK_SET) == at;
}

namespace
{
/** The largest sides taken, and the most bytes the decoded picture (4 bytes a pixel) may take:
    268 megapixels, beyond a 200-megapixel photo, a 16384 x 16384 picture or a long panorama. */
constexpr uint64_t largestSide = 65535;
constexpr uint64_t mostDecodedBytes = uint64_t { 1 } << 30;
constexpr uint64_t decodedPixelBytes = 4;

/** What a file may hold before its picture's size is known: a PNG's chunks before its image
    data (libpng takes none beyond 8 MB), a JPEG's segments before its first scan (colour
    profiles, camera data, thumbnails: each segment at most 64 KB). */
constexpr uint64_t mostMetadataBytes = uint64_t { 64 } << 20;

bool sizeCanBeReal (uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= largestSide && height <= largestSide
           && width * height * decodedPixelBytes <= mostDecodedBytes;
}

/** The pick as the libraries read it: from its start, through a buffer filled with one read of
    the source at a time, never beyond a limit, asking the stop between its reads.

    What a read costs is its bytes and a charge for the read itself: a library works for each
    piece it asks for (libpng a chunk's header, its data and its checksum), so a stream of pieces
    that carry nothing is bounded by their number as well as their bytes. */
class Feed
{
public:
    enum class Failure
    {
        none,
        ended,       ///< the source has no more
        unreadable,  ///< it cannot be read
        stopped,     ///< the decode is no longer wanted
        beyondLimit  ///< it goes on beyond what its picture can need
    };

    /** Bytes a source is read in at once: a pipe's own buffer, and few enough reads of a file. */
    static constexpr size_t bufferBytes = size_t { 64 } << 10;

    Feed (PictureSource& s, const DecodeStop* st) : source (s), stop (st), buffer (new uint8_t[bufferBytes]) {}

    /** The next `count` bytes (at most a buffer), left to be read: fewer when the source ends
        or fails before them. */
    size_t peek (const uint8_t*& at, size_t count)
    {
        count = std::min (count, bufferBytes);
        while (end - begin < count && fill (true))
        {
        }
        at = buffer.get() + begin;
        return std::min (count, end - begin);
    }

    /** At least one byte and at most count, or 0 with the failure set. */
    size_t readSome (uint8_t* into, size_t count)
    {
        const uint8_t* at = nullptr;
        const size_t n = take (at, count);
        if (n > 0)
            std::memcpy (into, at, n);
        return n;
    }

    bool readExactly (uint8_t* into, size_t count)
    {
        while (count > 0)
        {
            const size_t n = readSome (into, count);
            if (n == 0)
                return false;
            into += n;
            count -= n;
        }
        return true;
    }

    /** Hands out at least one and at most count bytes where they lie in the buffer (valid until
        the next call), or 0 with the failure set. */
    size_t take (const uint8_t*& at, size_t count)
    {
        if (count == 0)
            return 0;
        if (spent >= limit || position >= mostFileBytes)
        {
            // A source that ends here is whole; one that goes on is beyond its picture.
            return fail (begin < end || fill (false) ? Failure::beyondLimit : endedOrUnreadable());
        }
        if (begin == end && ! fill (false))
            return fail (endedOrUnreadable());
        const uint64_t allowed = std::min (limit - spent, mostFileBytes - position);
        const size_t n = static_cast<size_t> (std::min<uint64_t> ({ count, end - begin, allowed }));
        at = buffer.get() + begin;
        begin += n;
        handOut (n);
        return n;
    }

    /** Passes over bytes: a source that tells its length goes there without reading them. */
    bool skip (uint64_t count)
    {
        const size_t inBuffer = static_cast<size_t> (std::min<uint64_t> (count, end - begin));
        if (const auto length = source.length(); length >= 0 && count > inBuffer)
        {
            if (stopAsked (stop))
                return fail (Failure::stopped) != 0;
            // Where the source stands is past what the buffer holds.
            const uint64_t sourceAt = position + (end - begin);
            // Bytes beyond the limit that the file holds make it overlong, as a stream's would,
            // whether or not it ends before the skip's end.
            const uint64_t to = position + count, fileEnd = static_cast<uint64_t> (length);
            const uint64_t at = std::min (to, fileEnd);
            if (spent + (at - position) > limit || at > mostFileBytes)
                return fail (Failure::beyondLimit) != 0;
            if (at > sourceAt && ! source.seek (at))
                return fail (Failure::unreadable) != 0;
            begin = end = 0;
            handOut (at - position);
            return at == to || fail (Failure::ended) != 0;
        }
        while (count > 0)
        {
            const uint8_t* at = nullptr;
            const size_t n = take (at, static_cast<size_t> (std::min<uint64_t> (count, bufferBytes)));
            if (n == 0)
                return false;
            count -= n;
        }
        return true;
    }

    /** What a read costs beyond its bytes. */
    void charge (uint64_t bytes) noexcept { spent += bytes; }

    /** From now on, the reads may cost this much more at the most. */
    void allow (uint64_t bytes) noexcept { limit = spent + bytes; }

    /** From now on, the reads may cost no more than this beyond what they have, nor beyond the
        limit set before. */
    void allowAtMost (uint64_t bytes) noexcept { limit = std::min (limit, spent + bytes); }

    /** Ends the reading as a source that goes on beyond what its picture can need. */
    void giveUp() noexcept { fail (Failure::beyondLimit); }

    /** Bytes handed out so far. */
    uint64_t getPosition() const noexcept { return position; }

    Failure getFailure() const noexcept { return failure; }

    /** How a decode that ended on this feed's failure ended, else `otherwise`. */
    DecodeEnd endOr (DecodeEnd otherwise) const noexcept
    {
        if (failure == Failure::stopped || stopAsked (stop))
            return DecodeEnd::stopped;
        if (failure == Failure::beyondLimit)
            return DecodeEnd::overlong;
        return otherwise;
    }

private:
    /** One read of the source into the buffer, after what it holds (`keep`: the bytes not yet
        handed out are kept, else the buffer holds none); false at its end or on a failure,
        which `sourceEnded` then tells. */
    bool fill (bool keep)
    {
        if (! keep || begin == end)
            begin = end = 0;
        else if (end == bufferBytes)
        {
            std::memmove (buffer.get(), buffer.get() + begin, end - begin);
            end -= begin;
            begin = 0;
        }
        if (end == bufferBytes || stopNow())
        {
            sourceEnded = false;
            return false;
        }
        const long n = source.read (buffer.get() + end, bufferBytes - end);
        sourceEnded = n == 0;
        if (n <= 0)
            return false;
        end += static_cast<size_t> (n);
        return true;
    }

    void handOut (uint64_t n) noexcept
    {
        position += n;
        spent += n;
    }

    Failure endedOrUnreadable() const noexcept
    {
        if (stopAsked (stop))
            return Failure::stopped;
        return sourceEnded ? Failure::ended : Failure::unreadable;
    }

    size_t fail (Failure why) noexcept
    {
        failure = why;
        return 0;
    }

    bool stopNow() noexcept
    {
        if (position < nextQuestionAt)
            return false;
        nextQuestionAt = position + bytesBetweenQuestions;
        return stopAsked (stop);
    }

    /** Reads from memory or a disk take no time to speak of, and a source that waits for its
        bytes asks the stop itself: a question a megabyte is enough. */
    static constexpr uint64_t bytesBetweenQuestions = uint64_t { 1 } << 20;

    PictureSource& source;
    const DecodeStop* stop;
    std::unique_ptr<uint8_t[]> buffer;
    size_t begin = 0, end = 0; ///< the bytes of the buffer not yet handed out
    bool sourceEnded = false;
    uint64_t position = 0;     ///< of the pick
    uint64_t spent = 0;        ///< the bytes handed out and the charges
    uint64_t limit = mostMetadataBytes;
    uint64_t nextQuestionAt = 0;
    Failure failure = Failure::none;
};
//==============================================================================
/** The bytes of a PNG's inflated image data: for each pass of an interlaced picture that holds
    any pixel (the one pass of a picture that is not interlaced), each row a filter byte and
    the packed pixels. */
uint64_t pngInflatedBytes (uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced)
{
    uint64_t total = 0;
    const auto add = [&total, bitsPerPixel] (uint64_t columns, uint64_t rows) {
        if (columns > 0 && rows > 0)
            total += rows * (1 + (columns * bitsPerPixel + 7) / 8);
    };
    if (! interlaced)
        add (width, height);
    else
        for (int pass = 0; pass < 7; ++pass)
            add (PNG_PASS_COLS (width, pass), PNG_PASS_ROWS (height, pass));
    return total;
}

/** The most a PNG's image data can take for rows of so many bytes inflated: deflate stores what
    it cannot shrink with 5 bytes a 64 KB block, and an encoder cuts the data into chunks of 12
    bytes of framing each; twice the rows, and a megabyte for tiny pictures, hold any of them. */
uint64_t mostPngDataBytes (uint64_t inflatedBytes)
{
    return 2 * inflatedBytes + (uint64_t { 1 } << 20);
}

/** What each read libpng asks for costs beyond its bytes before the image data. It reads a
    chunk as its length and type, its data and its checksum: a chunk of nothing costs 44 bytes,
    so 64 MiB of metadata still holds 1.5 million of them. */
constexpr uint64_t pngMetadataReadCharge = 16;

/** The reads libpng may ask for within the image data, for so many bytes of it: chunks of 64
    bytes or more, each read in three (its length and type, its data, its checksum). Encoders
    write chunks of kilobytes; libpng writes its compression buffer's size, which may be set as
    small as that. Given as the rows are asked for, for what the bound lets their data take
    (twice their bytes), the reads are paid for by rows: chunks that carry nothing end the
    decode after a few thousand, however large the picture their header claims. */
uint64_t pngReadsFor (uint64_t dataBytes)
{
    constexpr uint64_t smallestChunkBytes = 64, readsPerChunk = 3;
    return readsPerChunk * dataBytes / smallestChunkBytes + readsPerChunk;
}

/** After the last row libpng reads the rest of the image data: the end of the zlib stream and
    its checksum, and the rest of the chunk it ends in with that chunk's checksum, a few bytes in
    a sound file. It may run on no further than this: libpng would inflate a stream that goes on
    beyond the rows to its end, and a few kilobytes of it inflate to a few megabytes. */
constexpr uint64_t mostPngBytesAfterRows = uint64_t { 4 } << 10;
//==============================================================================
struct PngDecode
{
    Feed* feed;
    uint64_t readCharge = pngMetadataReadCharge;
    png_uint_32 height = 0;   ///< 0 until the rows are read
    uint64_t readsLeft = 0;   ///< within the image data
    bool afterRows = false;   ///< libpng has read after the last row
    bool damagedAfterRows = false; ///< it found the data after the last row damaged
};

/** Whether libpng has given the last row: its row number reaches the height at the end of a
    picture that is not interlaced, and its pass goes beyond the last at the end of one that is. */
bool pngRowsAreOut (png_structp png, const PngDecode* decode)
{
    return decode->height > 0
           && (png_get_current_pass_number (png) > 6 || png_get_current_row_number (png) >= decode->height);
}

/** Reads within the image data are paid for by the rows asked for; after the last row libpng
    reads the rest of the image data, a little. */
void readPngBytes (png_structp png, png_bytep out, png_size_t length)
{
    auto* decode = static_cast<PngDecode*> (png_get_io_ptr (png));
    if (decode->height > 0)
    {
        if (! decode->afterRows && pngRowsAreOut (png, decode))
        {
            decode->afterRows = true;
            decode->feed->allowAtMost (mostPngBytesAfterRows);
            decode->readsLeft = std::min (decode->readsLeft, pngReadsFor (mostPngBytesAfterRows));
        }
        if (decode->readsLeft == 0)
        {
            decode->feed->giveUp();
            png_error (png, "reads beyond the rows");
        }
        --decode->readsLeft;
    }
    decode->feed->charge (decode->readCharge);
    if (! decode->feed->readExactly (out, length))
        png_error (png, "file ends early");
}

void pngFailed (png_structp png, png_const_charp) { png_longjmp (png, 1); }

/** libpng reports what it finds wrong in the data after the last row as a warning, as it reads
    no pixel of it: the zlib stream's checksum, or data that does not inflate. Data after the end
    of the stream, or beyond the rows, changes no pixel, and libpng loads it. */
void pngWarning (png_structp png, png_const_charp message)
{
    auto* decode = static_cast<PngDecode*> (png_get_error_ptr (png));
    if (decode == nullptr || message == nullptr || ! pngRowsAreOut (png, decode))
        return;
    if (std::strstr (message, "Extra compressed data") == nullptr && std::strstr (message, "Too much image data") == nullptr)
        decode->damagedAfterRows = true;
}

struct PngHeader
{
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    bool interlaced = false, hasAlpha = false;
};

/** Reads the chunks up to the image data. Chunks that do not change the pixels taken here
    (text, colour profiles, ...) are skipped unread. */
bool readPngInfo (png_structp png, png_infop info, PngDecode* decode, PngHeader* header)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, decode, readPngBytes);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND.
    png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info (png, info);
    png_get_IHDR (png, info, &header->width, &header->height, &header->bitDepth, &header->colourType, nullptr,
                  nullptr, nullptr);
    header->interlaced = png_get_interlace_type (png, info) != PNG_INTERLACE_NONE;
    header->hasAlpha = (header->colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;
    return true;
}

/** Asks for 8-bit rows of the layout, whatever the file holds; the number of passes to read,
    or 0 when the rows would not come out as asked. */
int askForRows (png_structp png, png_infop info, const PngHeader& header, const RowLayout& layout)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return 0;

    if (header.bitDepth == 16)
        png_set_strip_16 (png);
    if (header.colourType == PNG_COLOR_TYPE_PALETTE || header.bitDepth < 8 || png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);
    if (header.colourType == PNG_COLOR_TYPE_GRAY || header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    if (layout.bgr)
        png_set_bgr (png);
    if (layout.alpha)
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    else if (header.hasAlpha)
        png_set_strip_alpha (png);
    const int passes = png_set_interlace_handling (png);
    png_read_update_info (png, info);
    return png_get_rowbytes (png, info) == static_cast<png_size_t> (header.width) * static_cast<png_size_t> (layout.bytesPerPixel())
               ? passes
               : 0;
}

/** Reads every row of every pass into the target, as libpng's own png_read_image does, asking
    between rows whether to stop; a picture that is not interlaced has each row done as it comes.
    Each row libpng reads data for pays for the reads of its data (`bitsPerPixel` as the file
    holds them). The last one's read ends with the rest of the image data: see readPngBytes. */
bool readPngRows (png_structp png, PngDecode* decode, PictureTarget* target, int passes, uint64_t width,
                  uint64_t bitsPerPixel, const DecodeStop* stop)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    const int height = static_cast<int> (decode->height);
    for (int pass = 0; pass < passes; ++pass)
    {
        const uint64_t columns = passes == 1 ? width : PNG_PASS_COLS (width, pass);
        const uint64_t rowReads = columns > 0 ? pngReadsFor (2 * (1 + (columns * bitsPerPixel + 7) / 8)) : 0;
        for (int y = 0; y < height; ++y)
        {
            if (stopAsked (stop))
                return false;
            if (passes == 1 || PNG_ROW_IN_INTERLACE_PASS (y, pass))
                decode->readsLeft += rowReads;
            png_read_row (png, target->row (y), nullptr);
            if (passes == 1)
                target->rowDone (y);
        }
    }
    return ! decode->damagedAfterRows;
}

DecodeReport decodePng (Feed& feed, PictureTarget& target, const DecodeStop* stop)
{
    DecodeReport report;
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return report;
    }

    PngDecode decode { &feed };
    png_set_error_fn (png, &decode, pngFailed, pngWarning);
    PngHeader header;
    const auto ended = [&] (DecodeEnd end) {
        png_destroy_read_struct (&png, &info, nullptr);
        report.end = end;
        return report;
    };
    if (! readPngInfo (png, info, &decode, &header))
        return ended (feed.endOr (DecodeEnd::refused));
    if (! sizeCanBeReal (header.width, header.height))
        return ended (DecodeEnd::refused);

    // The size is known, and with it the most the image data can take.
    const uint64_t bitsPerPixel = static_cast<uint64_t> (header.bitDepth) * png_get_channels (png, info);
    const uint64_t inflatedBytes = pngInflatedBytes (header.width, header.height, bitsPerPixel, header.interlaced);
    const uint64_t slack = mostPngDataBytes (0);
    feed.allow (mostPngDataBytes (inflatedBytes));
    decode.readCharge = 0;
    decode.readsLeft = pngReadsFor (slack);

    try
    {
        RowLayout layout;
        if (! target.allocate (static_cast<int> (header.width), static_cast<int> (header.height), header.hasAlpha, layout))
            return ended (DecodeEnd::tooLarge);
        const int passes = askForRows (png, info, header, layout);
        if (passes == 0)
            return ended (DecodeEnd::refused);
        decode.height = header.height;
        if (! readPngRows (png, &decode, &target, passes, header.width, bitsPerPixel, stop))
            return ended (feed.endOr (DecodeEnd::refused));
        // An interlaced picture's rows are done once the last pass has been through them.
        for (int y = 0; passes > 1 && y < static_cast<int> (header.height); ++y)
        {
            if (stopAsked (stop))
                return ended (DecodeEnd::stopped);
            target.rowDone (y);
        }
    }
    catch (const std::bad_alloc&)
    {
        return ended (DecodeEnd::tooLarge);
    }

    report.width = static_cast<int> (header.width);
    report.height = static_cast<int> (header.height);
    report.hasAlpha = header.hasAlpha;
    return ended (DecodeEnd::decoded);
}

//==============================================================================
/** libjpeg's progressive scripts write 10 scans for a colour picture, 6 for grey and 18 for four
    components. A progressive file is decoded into coefficients for every block before the first
    row comes out, with a pass over the blocks of each scan, and a scan of an empty band costs a
    few hundred bytes however many blocks it covers: a scan beyond this many is refused before
    it is decoded. */
constexpr int mostJpegScans = 64;

/** What libjpeg may take for its own buffers, above all the coefficients of every block of a
    progressive or multi-scan file (128 bytes a block): 100 megapixels of four components, or
    268 megapixels of colour at 4:2:0. */
constexpr long mostJpegLibraryBytes = 1L << 30;

/** The most a JPEG's scans can take for a block: its 64 coefficients take at most 27 bits each
    with their codes, byte stuffing can double that (416 bytes), a progressive file sends the
    same bits over its scans with a little framing each, and restart markers add 3 bytes an MCU
    at most: 1 KB holds any of them. The tables and segments between the scans take little. */
constexpr uint64_t mostJpegBlockBytes = 1024;
constexpr uint64_t mostJpegTableBytes = uint64_t { 16 } << 20;

constexpr int bitsPerByte = 8;
constexpr unsigned fullValue = 255;

/** A Huffman-coded scan spends at least one bit on each block the first time a scan reaches
    it (a DC difference, or a DC and an end of block), so blocks are only held by as many bits
    of coded data. Arithmetic coding's adaptive coder spends far less than a bit on a block that
    repeats (a sound 16384 x 16384 picture of one colour takes a few hundred bytes), so no count
    of bytes tells a sound arithmetic-coded file from one of no data: such files are held to
    the scan count, the library's memory bound, the sizes taken and the stop alone. */
bool blocksAreHeld (uint64_t blocks, uint64_t codedBytes, bool arithmetic)
{
    return arithmetic || codedBytes * bitsPerByte >= blocks;
}

struct JpegErrors
{
    jpeg_error_mgr manager; // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    bool fileEnded = false; ///< the data ended with no end marker
    DecodeEnd end = DecodeEnd::refused; ///< why the decode jumped out
    uint64_t skippedBytes = 0; ///< bytes the library passed over looking for a marker
    uint64_t skippedAtEnd = 0; ///< of those, what it passed over to the end of the file
};

void jpegFailed (j_common_ptr common)
{
    auto* errors = reinterpret_cast<JpegErrors*> (common->err);
    const int code = errors->manager.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        errors->end = DecodeEnd::tooLarge;
    std::longjmp (errors->jump, 1);
}

/** Warnings pass, as most damage in a JPEG only spoils some blocks; but coded data that ran out
    before the last block was cut short (a half-copied file, or one that claims more than it
    holds), and its blocks from there on would go out grey. A file that lacks only its end
    marker holds every block. */
void jpegNote (j_common_ptr common, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<JpegErrors*> (common->err);
    const auto* jpeg = reinterpret_cast<j_decompress_ptr> (common);
    switch (errors->manager.msg_code)
    {
        case JWRN_EXTRANEOUS_DATA: // junk before a marker (a restart's resync skips to it)
            errors->skippedBytes += static_cast<unsigned> (errors->manager.msg_parm.i[0]);
            if (errors->fileEnded) // the marker is the one put in at the file's end
                errors->skippedAtEnd += static_cast<unsigned> (errors->manager.msg_parm.i[0]);
            return;

        case JWRN_HIT_MARKER: // Huffman-coded data needed bits beyond its end
            std::longjmp (errors->jump, 1);

        case JWRN_JPEG_EOF:
            errors->fileEnded = true;
            // The arithmetic decoder goes on with zeros at the end of its data without a word:
            // its encoder leaves its last zero bytes out for the marker that follows to stand
            // for. Data that runs into the end of the file instead cannot be told from data cut
            // short, so the file is whole only if every block of the scan was out by then.
            if (jpeg->arith_code && jpeg->input_iMCU_row < jpeg->total_iMCU_rows)
                std::longjmp (errors->jump, 1);
            return;

        default:
            return;
    }
}

/** libjpeg's source of bytes: the feed's buffer, where they lie. At the end of the pick it
    hands out an end marker of its own, as the library's own sources do; a read the feed refuses
    (stopped, beyond the picture, unreadable) ends the decode. */
struct JpegSource
{
    jpeg_source_mgr manager; // first, so the library's pointer to it is a pointer to this
    Feed* feed;
    JpegErrors* errors;
    size_t endMarkerBytes = 0; ///< of the end marker put in, while it is handed out
    uint64_t trailingZeros = 0;  ///< zero bytes at the end of what was handed out
    bool betweenScans = false;   ///< the library reads the segments after a scan
    uint64_t segmentsFrom = 0;   ///< where those began
    uint64_t segmentBytes = 0;   ///< of the segments between the scans before

    /** Counts the zeros the bytes handed out end in. */
    void tookBytes (const uint8_t* at, size_t count) noexcept
    {
        const auto* end = at + count;
        const auto* last = end;
        while (last != at && last[-1] == 0)
            --last;
        trailingZeros = last == at ? trailingZeros + count : static_cast<uint64_t> (end - last);
    }

    /** How many of the pick's bytes the library has taken. */
    uint64_t consumed() const noexcept
    {
        const size_t left = manager.bytes_in_buffer > endMarkerBytes ? manager.bytes_in_buffer - endMarkerBytes : 0;
        return feed->getPosition() - left;
    }

    /** The segments between scans hold tables and little else, mostJpegTableBytes in all: a
        stream of them without end is given up there, not at what the blocks may take (gigabytes
        for a large picture). Counted as the library takes the bytes, so the end does not depend
        on how the pick's reads fell. */
    void takingUpTo (uint64_t position)
    {
        if (betweenScans && segmentBytes + (position - segmentsFrom) > mostJpegTableBytes)
        {
            errors->end = DecodeEnd::overlong;
            std::longjmp (errors->jump, 1);
        }
    }

    [[noreturn]] void refused()
    {
        errors->end = feed->endOr (DecodeEnd::refused);
        std::longjmp (errors->jump, 1);
    }
};

void startJpegSource (j_decompress_ptr) {}
void endJpegSource (j_decompress_ptr) {}

boolean fillJpegBuffer (j_decompress_ptr jpeg)
{
    auto* source = reinterpret_cast<JpegSource*> (jpeg->src);
    // Called once every byte handed out before has been taken.
    source->takingUpTo (source->feed->getPosition());
    const uint8_t* at = nullptr;
    const size_t n = source->feed->take (at, Feed::bufferBytes);
    if (n > 0)
    {
        source->endMarkerBytes = 0;
        source->manager.next_input_byte = at;
        source->manager.bytes_in_buffer = n;
        source->tookBytes (at, n);
        return TRUE;
    }
    if (source->feed->getFailure() != Feed::Failure::ended)
        source->refused();
    WARNMS (jpeg, JWRN_JPEG_EOF);
    static const JOCTET endMarker[] { 0xff, JPEG_EOI };
    source->manager.next_input_byte = endMarker;
    source->manager.bytes_in_buffer = source->endMarkerBytes = sizeof (endMarker);
    return TRUE;
}

void skipJpegBytes (j_decompress_ptr jpeg, long count)
{
    auto* source = reinterpret_cast<JpegSource*> (jpeg->src);
    if (count <= 0)
        return;
    auto& manager = source->manager;
    if (static_cast<size_t> (count) <= manager.bytes_in_buffer)
    {
        manager.next_input_byte += count;
        manager.bytes_in_buffer -= static_cast<size_t> (count);
        return;
    }
    const uint64_t rest = static_cast<uint64_t> (count) - manager.bytes_in_buffer;
    source->takingUpTo (source->feed->getPosition() + rest);
    manager.next_input_byte += manager.bytes_in_buffer;
    manager.bytes_in_buffer = 0;
    source->endMarkerBytes = 0;
    // What the skipped bytes end in is not looked at.
    source->trailingZeros = 0;
    // At the end of the pick the next fill hands out the end marker.
    if (! source->feed->skip (rest) && source->feed->getFailure() != Feed::Failure::ended)
        source->refused();
}

/** libjpeg's progress hook, called before each step it takes through the file: a row of blocks
    of a scan, the markers up to the next scan, or a row out. It sees what the library has read
    so far, and ends the decode when the library starts a scan beyond mostJpegScans, when the
    blocks its scans have reached are more than the coded data read for them holds, or when the
    decode is no longer wanted. Coded data is what the library read in the steps through rows
    of blocks, less what it skipped there looking for a restart marker; what it read in the
    steps through markers (tables, comments, other segments, anything it skipped) is not. */
struct JpegWatch
{
    jpeg_progress_mgr manager; // first, so the library's pointer to it is a pointer to this
    JpegSource* source;
    const DecodeStop* stop;
    int scan = -1; ///< the scan and row of blocks at the last step; none before the first
    JDIMENSION row = 0;
    uint64_t consumed = 0;
    uint64_t skipped = 0; ///< of the bytes the library had skipped by the last step
    uint64_t codedBytes = 0;
    JDIMENSION blockRowsReached[MAX_COMPONENTS] {}; ///< of each component, by any scan so far
};

void jpegStep (j_common_ptr common)
{
    auto* watch = reinterpret_cast<JpegWatch*> (common->progress);
    auto* errors = reinterpret_cast<JpegErrors*> (common->err);
    const auto* jpeg = reinterpret_cast<j_decompress_ptr> (common);
    const uint64_t consumed = watch->source->consumed();
    if (jpeg->input_scan_number == watch->scan && jpeg->input_iMCU_row > watch->row)
    {
        const uint64_t read = consumed - watch->consumed, skipped = errors->skippedBytes - watch->skipped;
        watch->codedBytes += read > skipped ? read - skipped : 0;
    }
    watch->scan = jpeg->input_scan_number;
    watch->row = jpeg->input_iMCU_row;
    watch->consumed = consumed;
    watch->skipped = errors->skippedBytes;

    // Every row of blocks of a scan read, the next step reads the segments up to the next one.
    auto& source = *watch->source;
    const bool betweenScans = jpeg->input_scan_number > 0 && jpeg->input_iMCU_row >= jpeg->total_iMCU_rows;
    if (betweenScans && ! source.betweenScans)
        source.segmentsFrom = consumed;
    else if (! betweenScans && source.betweenScans)
        source.segmentBytes += consumed - source.segmentsFrom;
    source.betweenScans = betweenScans;

    // A row of blocks of the scan (an iMCU row) holds v_samp_factor rows of each of its
    // components, interleaved or not.
    for (int i = 0; i < jpeg->comps_in_scan; ++i)
    {
        const auto* component = jpeg->cur_comp_info[i];
        const auto rows = std::min<uint64_t> (uint64_t { jpeg->input_iMCU_row } * component->v_samp_factor,
                                              component->height_in_blocks);
        auto& reached = watch->blockRowsReached[component->component_index];
        reached = std::max (reached, static_cast<JDIMENSION> (rows));
    }
    uint64_t blocks = 0;
    for (int c = 0; c < jpeg->num_components; ++c)
        blocks += uint64_t { watch->blockRowsReached[c] } * jpeg->comp_info[c].width_in_blocks;

    if (stopAsked (watch->stop))
        errors->end = DecodeEnd::stopped;
    else if (jpeg->input_scan_number > mostJpegScans)
        errors->end = DecodeEnd::tooManyScans;
    else if (! blocksAreHeld (blocks, watch->codedBytes, jpeg->arith_code))
        errors->end = DecodeEnd::blocksNotHeld;
    else
        return;
    std::longjmp (errors->jump, 1);
}

uint64_t jpegBlocksOf (const jpeg_decompress_struct* jpeg)
{
    uint64_t blocks = 0;
    for (int i = 0; i < jpeg->num_components; ++i)
        blocks += uint64_t { jpeg->comp_info[i].width_in_blocks } * jpeg->comp_info[i].height_in_blocks;
    return blocks;
}

/** Whether each component's scans reached every row of its blocks: a file of several scans (a
    progressive one, or a sequential one that carries its components in scans of their own)
    whose data ended before a component's scan came leaves that component at zero coefficients. */
bool jpegScansReachedEveryBlock (const jpeg_decompress_struct* jpeg, const JpegWatch* watch)
{
    for (int c = 0; c < jpeg->num_components; ++c)
        if (watch->blockRowsReached[c] < jpeg->comp_info[c].height_in_blocks)
            return false;
    return true;
}

/** Whether every bit of every coefficient arrived. A progressive file may leave some out, but
    one that ended without its end marker and did was cut between its scans. */
bool jpegHasEveryCoefficient (const jpeg_decompress_struct* jpeg)
{
    if (! jpeg->progressive_mode)
        return true;
    for (int i = 0; i < jpeg->num_components; ++i)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (jpeg->coef_bits[i][k] != 0)
                return false;
    return true;
}

bool isFourComponentColour (const jpeg_decompress_struct* jpeg)
{
    return jpeg->jpeg_color_space == JCS_CMYK || jpeg->jpeg_color_space == JCS_YCCK;
}

bool createJpeg (jpeg_decompress_struct* jpeg, JpegErrors* errors)
{
    if (setjmp (errors->jump) != 0)
        return false;

    jpeg_create_decompress (jpeg);
    jpeg->mem->max_memory_to_use = mostJpegLibraryBytes;
    return true;
}

/** Reads the segments up to the first scan, and whether the file has several (then read whole
    before the first row comes out); false for a size no picture has or, in a file that tells its
    length, more blocks than the whole file can hold as blocksAreHeld counts them (every
    component is in a scan). */
bool readJpegHeader (jpeg_decompress_struct* jpeg, JpegErrors* errors, JpegSource* source, int64_t fileLength,
                     bool* severalScans)
{
    if (setjmp (errors->jump) != 0)
        return false;

    jpeg->src = &source->manager;
    if (jpeg_read_header (jpeg, TRUE) != JPEG_HEADER_OK || ! sizeCanBeReal (jpeg->image_width, jpeg->image_height))
        return false;
    *severalScans = jpeg_has_multiple_scans (jpeg) != 0;
    if (fileLength >= 0 && ! blocksAreHeld (jpegBlocksOf (jpeg), static_cast<uint64_t> (fileLength), jpeg->arith_code))
    {
        errors->end = DecodeEnd::blocksNotHeld;
        return false;
    }
    return true;
}

/** Asks for rows of the layout (print workflows write CMYK, which the library gives as it is
    and is made RGB here; it converts YCCK to it) and starts the decode; a file of several scans
    is read whole here, into coefficients for every block. */
bool startJpeg (jpeg_decompress_struct* jpeg, JpegErrors* errors, JpegWatch* watch, const RowLayout& layout,
                bool severalScans)
{
    if (setjmp (errors->jump) != 0)
        return false;

    const bool fourComponents = isFourComponentColour (jpeg);
    if (fourComponents)
        jpeg->out_color_space = JCS_CMYK;
    else if (layout.bgr)
        jpeg->out_color_space = layout.alpha ? JCS_EXT_BGRA : JCS_EXT_BGR;
    else
        jpeg->out_color_space = layout.alpha ? JCS_EXT_RGBA : JCS_EXT_RGB;
    jpeg->progress = &watch->manager;
    jpeg_start_decompress (jpeg);
    if (severalScans && ! jpegScansReachedEveryBlock (jpeg, watch))
        return false;
    if (errors->fileEnded && ! jpegHasEveryCoefficient (jpeg))
        return false;
    return jpeg->output_components == (fourComponents ? 4 : layout.bytesPerPixel());
}

/** A copy cut short is often filled with zeros up to its length (an interrupted download into a
    file made at its full size). Zero bytes are coded data that decodes, so its blocks decode and
    only the file's end is met, where no end marker is. A sound encoder ends its coded data with
    bits of one or a byte that is not zero, and the end marker after it: data that runs into the
    file's end through this many zeros, or through zeros no block needed, is refused. */
constexpr uint64_t mostJpegEndZeros = 64;

/** Zeros after the last block of a file of one scan: beyond this many, no end marker can make
    the file whole (and a pipe of zeros without end is given up). */
constexpr uint64_t mostJpegZerosAfterBlocks = uint64_t { 1 } << 20;

/** How a JPEG whose rows are all out ends: whole, or refused for zeros where its end should be
    (see mostJpegEndZeros). A file of several scans was read to its end marker, or to the file's
    end, by then; libjpeg reads a file of one scan no further than its last block, so what
    follows that is looked at, up to the first byte that is not zero. */
DecodeEnd jpegDataEnd (const jpeg_decompress_struct* jpeg, JpegSource* source, const JpegErrors* errors, bool severalScans)
{
    if (! errors->fileEnded && (severalScans || jpeg->unread_marker != 0))
        return DecodeEnd::decoded;
    uint64_t zerosLeft = 0; ///< no block needed
    if (errors->fileEnded)
        zerosLeft = std::min (errors->skippedAtEnd, source->trailingZeros);
    else
    {
        const uint8_t* at = source->manager.next_input_byte;
        size_t count = source->manager.bytes_in_buffer;
        for (;;)
        {
            const auto* other = std::find_if (at, at + count, [] (uint8_t b) { return b != 0; });
            zerosLeft += static_cast<uint64_t> (other - at);
            if (other != at + count)
                return DecodeEnd::decoded;
            if (zerosLeft > mostJpegZerosAfterBlocks)
                return DecodeEnd::refused;
            count = source->feed->take (at, Feed::bufferBytes);
            if (count == 0)
                break;
            source->tookBytes (at, count);
        }
        if (source->feed->getFailure() != Feed::Failure::ended)
            return DecodeEnd::refused;
    }
    return zerosLeft > 0 || source->trailingZeros >= mostJpegEndZeros ? DecodeEnd::refused : DecodeEnd::decoded;
}

/** RGB from CMYK as the libraries that read such files make it: each colour is what its ink
    and the black leave of white, R = (255 - C)(255 - K) / 255. The files print workflows write
    store every value inverted (255 - C), and PIL and ImageMagick take every CMYK file so, with
    an Adobe marker or without one. */
void rowFromCmyk (const uint8_t* cmyk, uint8_t* row, size_t width, const RowLayout& layout)
{
    const int step = layout.bytesPerPixel();
    const int red = layout.bgr ? 2 : 0, blue = layout.bgr ? 0 : 2;
    for (size_t i = 0; i < width; ++i, cmyk += 4, row += step)
    {
        const unsigned k = cmyk[3];
        row[red] = static_cast<uint8_t> ((cmyk[0] * k + fullValue / 2) / fullValue);
        row[1] = static_cast<uint8_t> ((cmyk[1] * k + fullValue / 2) / fullValue);
        row[blue] = static_cast<uint8_t> ((cmyk[2] * k + fullValue / 2) / fullValue);
        if (layout.alpha)
            row[3] = fullValue;
    }
}

/** Reads the next row into the target (through `cmyk`, a row of four components, when the file
    is CMYK). */
bool readJpegRow (jpeg_decompress_struct* jpeg, JpegErrors* errors, PictureTarget* target, uint8_t* cmyk,
                  const RowLayout* layout)
{
    if (setjmp (errors->jump) != 0)
        return false;

    const int y = static_cast<int> (jpeg->output_scanline);
    uint8_t* row = target->row (y);
    JSAMPROW samples = cmyk != nullptr ? cmyk : row;
    if (jpeg_read_scanlines (jpeg, &samples, 1) != 1)
        return false;
    if (cmyk != nullptr)
        rowFromCmyk (cmyk, row, jpeg->output_width, *layout);
    target->rowDone (y);
    return true;
}

DecodeReport decodeJpeg (Feed& feed, PictureSource& source, PictureTarget& target, const DecodeStop* stop)
{
    DecodeReport report;
    jpeg_decompress_struct jpeg {};
    JpegErrors errors {};
    jpeg.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegNote;
    if (! createJpeg (&jpeg, &errors))
        return report;

    // On the heap: the buffer is larger than a thread's stack should carry.
    auto input = std::make_unique<JpegSource>();
    input->manager.init_source = startJpegSource;
    input->manager.fill_input_buffer = fillJpegBuffer;
    input->manager.skip_input_data = skipJpegBytes;
    input->manager.resync_to_restart = jpeg_resync_to_restart;
    input->manager.term_source = endJpegSource;
    input->feed = &feed;
    input->errors = &errors;
    JpegWatch watch {};
    watch.manager.progress_monitor = jpegStep;
    watch.source = input.get();
    watch.stop = stop;

    bool severalScans = false;
    if (readJpegHeader (&jpeg, &errors, input.get(), source.length(), &severalScans))
    {
        // The size is known, and with it the most its scans can take.
        feed.allow (mostJpegTableBytes + mostJpegBlockBytes * jpegBlocksOf (&jpeg));
        try
        {
            RowLayout layout;
            std::vector<uint8_t> cmyk;
            if (! target.allocate (static_cast<int> (jpeg.image_width), static_cast<int> (jpeg.image_height), false, layout))
                errors.end = DecodeEnd::tooLarge;
            else if (startJpeg (&jpeg, &errors, &watch, layout, severalScans))
            {
                if (isFourComponentColour (&jpeg))
                    cmyk.resize (static_cast<size_t> (jpeg.output_width) * 4);
                bool read = true;
                while (read && jpeg.output_scanline < jpeg.output_height)
                    read = readJpegRow (&jpeg, &errors, &target, cmyk.empty() ? nullptr : cmyk.data(), &layout);
                if (read)
                    errors.end = jpegDataEnd (&jpeg, input.get(), &errors, severalScans);
                if (errors.end == DecodeEnd::decoded)
                {
                    report.width = static_cast<int> (jpeg.output_width);
                    report.height = static_cast<int> (jpeg.output_height);
                }
            }
        }
        catch (const std::bad_alloc&)
        {
            errors.end = DecodeEnd::tooLarge;
        }
    }
    report.end = errors.end == DecodeEnd::refused ? feed.endOr (DecodeEnd::refused) : errors.end;
    report.scan = std::max (watch.scan, 0);
    report.scanRows = watch.row;
    jpeg_destroy_decompress (&jpeg);
    return report;
}

//==============================================================================
/** Straight RGBA rows in memory, each taken only once the decoder writes it. */
class RgbaRows final : public PictureTarget
{
public:
    explicit RgbaRows (std::vector<std::vector<uint8_t>>& r) : rows (r) {}

    bool allocate (int w, int h, bool, RowLayout& layout) override
    {
        width = static_cast<size_t> (w);
        rows.assign (static_cast<size_t> (h), {});
        layout = RowLayout {};
        return true;
    }

    uint8_t* row (int y) override
    {
        auto& r = rows[static_cast<size_t> (y)];
        if (r.empty())
            r.resize (width * decodedPixelBytes);
        return r.data();
    }

    void rowDone (int) override {}

private:
    std::vector<std::vector<uint8_t>>& rows;
    size_t width = 0;
};
} // namespace

DecodeReport decodePicture (PictureSource& source, PictureTarget& target, const DecodeStop* stop)
{
    if (source.length() > static_cast<int64_t> (mostFileBytes))
        return {};

    Feed feed (source, stop);
    constexpr size_t signatureBytes = 8;
    const uint8_t* signature = nullptr;
    const size_t got = feed.peek (signature, signatureBytes);
    if (got == signatureBytes && png_sig_cmp (signature, 0, signatureBytes) == 0)
        return decodePng (feed, target, stop);
    if (got >= 3 && signature[0] == 0xff && signature[1] == 0xd8 && signature[2] == 0xff)
        return decodeJpeg (feed, source, target, stop);
    DecodeReport report;
    report.end = feed.endOr (DecodeEnd::refused);
    return report;
}

DecodedPicture decodePicture (const void* data, size_t size, const DecodeStop* stop)
{
    DecodedPicture picture;
    MemorySource source (data, size);
    try
    {
        RgbaRows target (picture.rows);
        static_cast<DecodeReport&> (picture) = decodePicture (source, target, stop);
    }
    catch (const std::bad_alloc&)
    {
        picture.end = DecodeEnd::tooLarge;
    }
    if (picture.end != DecodeEnd::decoded)
        std::vector<std::vector<uint8_t>>().swap (picture.rows);
    return picture;
}
} // namespace bootpicture
