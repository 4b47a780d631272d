#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes the PNG and JPEG files a user picks for the boot-up picture, through libpng and
// libjpeg directly. The framework's loader returns from those libraries' error handlers, which
// they do not allow: a damaged file ended the program. Any thread.
//
// A pick may be a named pipe or a device node as well as a file: it is read once, from its
// start, as the libraries ask for its bytes, and never further than the picture its header
// describes can need. The decode writes the picture straight into memory of the caller's.

namespace bootpicture
{
/** Why a decode ended. */
enum class DecodeEnd
{
    decoded,       ///< the picture is whole
    refused,       ///< no PNG or JPEG, damaged, cut short, or a size no picture has
    tooLarge,      ///< it needs more memory than a picture is given
    tooManyScans,  ///< a JPEG scan beyond what an encoder writes
    blocksNotHeld, ///< JPEG blocks the coded data read for them cannot hold
    overlong,      ///< it goes on beyond what a picture of its size can need (a stream without end)
    stopped        ///< the decode was no longer wanted
};

/** The most bytes of a pick that are read: more than a picture taken can need (268 megapixels
    of 16-bit RGBA stored uncompressed take 2 GiB). A file that says it is longer is refused
    before anything is read. */
constexpr uint64_t mostFileBytes = uint64_t { 4 } << 30;

/** Asked between a decode's steps (rows, scans, reads of the file) whether it is still wanted,
    on the decoding thread. */
class DecodeStop
{
public:
    virtual ~DecodeStop() = default;
    virtual bool asked() const noexcept = 0;
};

/** A stop another thread asks for through a flag. */
class StopFlag final : public DecodeStop
{
public:
    explicit StopFlag (const std::atomic<bool>& f) noexcept : flag (f) {}
    bool asked() const noexcept override { return flag.load (std::memory_order_relaxed); }

private:
    const std::atomic<bool>& flag;
};

/** Whether a decode given `stop` is to end now (never without one). */
inline bool stopAsked (const DecodeStop* stop) noexcept
{
    return stop != nullptr && stop->asked();
}

//==============================================================================
/** The bytes of a pick, read from its start. */
class PictureSource
{
public:
    virtual ~PictureSource() = default;

    /** Up to `count` bytes, as many as have come (at least one, unless the source has ended):
        the count, 0 at the end, or -1 when it cannot be read or the decode was stopped while
        it waited for bytes. */
    virtual long read (void* into, size_t count) = 0;

    /** Its length, when it tells one (a file, bytes in memory); -1 for a pipe or a device,
        which can only be read once, as it comes. */
    virtual int64_t length() const = 0;

    /** Goes to a position; only a source that tells its length can. */
    virtual bool seek (uint64_t position) = 0;
};

/** Bytes in memory. */
class MemorySource final : public PictureSource
{
public:
    MemorySource (const void* data, size_t size) noexcept;

    long read (void* into, size_t count) override;
    int64_t length() const override { return data != nullptr ? static_cast<int64_t> (size) : 0; }
    bool seek (uint64_t position) override;

private:
    const uint8_t* data;
    size_t size, position = 0;
};

/** A picked file, pipe or device, opened without waiting (a named pipe with no writer does not
    hold the opening) and read without ever blocking for more than a wait step: the stop is asked
    between the waits, so a pipe whose writer never writes, never closes or never comes holds
    nothing but the decode's own thread, until the decode is dropped. The stop is asked before
    each read as well: a pipe that trickles its bytes holds nothing either. */
class FileSource final : public PictureSource
{
public:
    static constexpr int defaultWaitStepMs = 50;

    /** How long a read waits for bytes before it asks the stop again (tests hold a decode in
        its read with a longer one). */
    static void setWaitStepMs (int ms) noexcept;

    FileSource (const char* path, const DecodeStop* stop);
    ~FileSource() override;

    bool isOpen() const noexcept { return descriptor >= 0; }

    long read (void* into, size_t count) override;
    int64_t length() const override { return fileLength; }
    bool seek (uint64_t position) override;

private:
    int descriptor = -1;
    int64_t fileLength = -1; ///< of a regular file; -1 for the rest
    const DecodeStop* stop;

    FileSource (const FileSource&) = delete;
    FileSource& operator= (const FileSource&) = delete;
};

//==============================================================================
/** How a row's pixels lie in the caller's memory: R, G, B or B, G, R, then the alpha (straight,
    0xff where the file has none) or nothing. */
struct RowLayout
{
    bool bgr = false;
    bool alpha = true;

    int bytesPerPixel() const noexcept { return alpha ? 4 : 3; }
};

/** Where a decode writes its picture. */
class PictureTarget
{
public:
    virtual ~PictureTarget() = default;

    /** Takes the memory of a picture of the size, once the decoder knows the size is one a
        picture has (hasAlpha: the file has an alpha channel or a transparent colour) and sets
        how its rows are laid out; false when it cannot be had. Memory taken here but not
        written stays untouched by the decoder: a file that holds fewer rows than it claims
        costs only those. */
    virtual bool allocate (int width, int height, bool hasAlpha, RowLayout& layout) = 0;

    /** Row y, width pixels of the layout. An interlaced PNG writes each row in several passes. */
    virtual uint8_t* row (int y) = 0;

    /** Row y holds its final pixels. */
    virtual void rowDone (int y) = 0;
};

/** How a decode ended. A JPEG's decode says where: the scan libjpeg had started (0 before the
    first, and for a PNG) and the rows of blocks of it read by then. */
struct DecodeReport
{
    int width = 0; ///< the picture's size when decoded, else 0 x 0
    int height = 0;
    bool hasAlpha = false;
    DecodeEnd end = DecodeEnd::refused;
    int scan = 0;
    unsigned scanRows = 0;
};

/** Decodes the PNG or JPEG the source holds (recognised by its first bytes) into the target.
    The target's picture is whole only when the report says decoded. Refused: bytes that are no
    PNG or JPEG, a picture that does not decode in full or runs out before its last row (a
    Huffman-coded JPEG that lacks only its end marker is whole; arithmetic-coded data that runs
    into the end of the file before its last block cannot be told from data cut short), a size
    no picture has or more pixels than the file holds (a PNG whose image data does not inflate
    to every row, holds a row of a filter type that does not exist, or whose checksums after
    its last row are wrong or missing), a JPEG of more scans than an encoder writes, one whose
    scans leave a component out, or one without end marker whose data runs into the file's end
    through zeros (a copy cut short and filled with zeros to its length). The same bytes decode
    the same from a file and from a stream. After the last row, a PNG's image data is read to
    its end, and a JPEG's bytes up to one that is not zero; nothing beyond. A decode of a large
    picture takes seconds: when `stop` is given and becomes true, the decode ends within a few
    milliseconds, stopped. */
DecodeReport decodePicture (PictureSource& source, PictureTarget& target, const DecodeStop* stop = nullptr);

/** A decoded picture in memory: straight 8-bit R, G, B and A per pixel, rows from the top; no
    rows unless decoded. */
struct DecodedPicture : DecodeReport
{
    std::vector<std::vector<uint8_t>> rows; ///< height rows of width * 4 bytes
};

/** decodePicture of bytes in memory. */
DecodedPicture decodePicture (const void* data, size_t size, const DecodeStop* stop = nullptr);
} // namespace bootpicture
