#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes the PNG and JPEG files a user picks for the boot-up picture, through libpng and
// libjpeg directly. The framework's loader returns from those libraries' error handlers, which
// they do not allow: a damaged file ended the program. Any thread.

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
    stopped        ///< the decode was no longer wanted
};

/** A decoded picture: straight 8-bit R, G, B and A per pixel, rows from the top. Empty (0 x 0)
    when the bytes are no PNG or JPEG, do not decode in full, run out before the last row (a
    JPEG that lacks only its end marker is whole), or claim a size no picture has or more
    pixels than the file holds (a PNG whose image data does not inflate to every row, or holds a
    row of a filter type that does not exist; refused before the pixels are allocated), or a
    JPEG holds more scans than an encoder writes. */
struct DecodedPicture
{
    int width = 0;
    int height = 0;
    bool hasAlpha = false; ///< the file has an alpha channel or a transparent colour
    std::vector<std::vector<uint8_t>> rows; ///< height rows of width * 4 bytes

    DecodeEnd end = DecodeEnd::refused;
    /** Where a JPEG's decode ended: the scan libjpeg had started (0 before the first, and for a
        PNG) and the rows of blocks of it read by then. */
    int scan = 0;
    unsigned scanRows = 0;
};

/** Asked between a decode's steps (rows, scans, pieces of the file) whether it is still
    wanted, on the decoding thread. */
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

/** Recognises the format by the content. A decode of a large picture takes seconds: when `stop`
    is given and becomes true, the decode ends within a few milliseconds with an empty picture. */
DecodedPicture decodePicture (const void* data, size_t size, const DecodeStop* stop = nullptr);
} // namespace bootpicture
