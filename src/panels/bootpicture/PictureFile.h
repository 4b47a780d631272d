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
};

/** Whether a decode given `stop` is to end now (never without one). */
inline bool stopAsked (const std::atomic<bool>* stop) noexcept
{
    return stop != nullptr && stop->load (std::memory_order_relaxed);
}

/** Recognises the format by the content. A decode of a large picture takes seconds: when `stop`
    is given and becomes true, the decode ends within a few milliseconds with an empty picture. */
DecodedPicture decodePicture (const void* data, size_t size, const std::atomic<bool>* stop = nullptr);
} // namespace bootpicture
