#pragma once

#include <juce_graphics/juce_graphics.h>

#include "panels/bootpicture/PictureFile.h"

#include <array>
#include <cstdint>

// The boot-up picture as the KR58 and KR58MK2 take it, the chosen file read into a picture,
// and the pure rules of the page that sends it: which pictures are accepted, the crop editor's
// geometry and drag limits, the progress texts and the page's upload states. Any thread.

namespace bootpicture
{
/** The device's picture: 800 x 480 pixels, 2 bytes each. */
constexpr int pictureWidth = 800;
constexpr int pictureHeight = 480;
constexpr int pictureBytes = pictureWidth * pictureHeight * 2;

/** The transmission takes the bytes in pieces of this size. */
constexpr int bytesPerPiece = 128;
constexpr int pieceCount = pictureBytes / bytesPerPiece;
static_assert (pictureBytes % bytesPerPiece == 0, "the transmission takes whole pieces only");

/** One RGB565 pixel from straight 8-bit colour and alpha: the colour scaled by the alpha (as
    if composed over black), each channel's remainder dropped. */
constexpr uint16_t bootPixel (uint8_t r, uint8_t g, uint8_t b, uint8_t a) noexcept
{
    return static_cast<uint16_t> ((((r * a) >> 11) << 11) | (((g * a) >> 10) << 5) | ((b * a) >> 11));
}

/** What the page does with a decoded picture of a size. */
enum class PictureFit
{
    tooSmall,  ///< narrower than 800 or lower than 480 (or not decoded): error banner
    exact,     ///< 800 x 480: sent at once
    needsCrop  ///< larger: the crop editor opens
};

PictureFit fitOf (int width, int height) noexcept;

/** The picture a pick holds, PNG or JPEG (the format recognised by its content), decoded into
    the page's picture: ARGB (premultiplied) only when the file has alpha, RGB otherwise. An
    invalid image when it does not decode in full, or when `stop` is given and becomes true
    before the picture is whole (which then ends within a few milliseconds). Any thread. */
juce::Image loadPicture (PictureSource& source, const DecodeStop* stop = nullptr);

/** The picture of a picked file, pipe or device: opened and read without ever waiting long
    for it (see FileSource), so a pipe that never gives its bytes ends with the stop. */
juce::Image loadPicture (const juce::File& file, const DecodeStop* stop = nullptr);

/** The picture of a stream, read from where it stands; a stream that tells no length is read
    once, as it comes. */
juce::Image loadPicture (juce::InputStream& in, const DecodeStop* stop = nullptr);

/** Where the crop editor's viewport and frame go for a picture of a size. */
struct CropLayout
{
    juce::Rectangle<int> viewport;
    juce::Rectangle<int> frame;
};

/** The viewport starts as big as the frame plus one scroll bar each way (thickness t); a
    picture exactly as wide as the frame needs no horizontal bar, one exactly as high as the
    frame no vertical bar (the viewport, and the frame with it, then move by t / 2). */
CropLayout cropLayout (int pictureW, int pictureH, juce::Rectangle<int> viewport, juce::Rectangle<int> frame,
                       int scrollBarThickness) noexcept;

/** The view position after a drag to (nx, ny): the frame's window stays inside the picture. */
juce::Point<int> clampView (int nx, int ny, int pictureW, int pictureH, int frameW, int frameH) noexcept;

/** The percentage text of acknowledged of total bytes, "%.2f%%" in single precision ("0.00%"
    while no total is known). */
juce::String percentText (int acknowledged, int total);

/** Width of the progress bar's fill: none before anything is known, else at least 15. */
float barWidth (int acknowledged, int total, int fullWidth) noexcept;

/** The page's upload states. */
enum class UploadState
{
    idle,      ///< selector and note shown, buttons enabled
    uploading, ///< the picture is on its way; buttons disabled once the total is known
    finishing  ///< the device took it all; the page returns to idle a moment later
};

/** What happens during an upload. */
enum class UploadEvent
{
    started,  ///< the page handed the picture over
    total,    ///< the transmission queued it (notification 33)
    progress, ///< the device acknowledged a piece (34)
    done,     ///< the device took the last piece (35)
    stalled,  ///< the device stopped answering
    ended     ///< the end step after done
};

/** The state after an event; events of no upload of this page (an earlier upload's late
    acknowledgements, say) leave the state as it is. */
UploadState nextUploadState (UploadState state, UploadEvent event) noexcept;

/** True when the event belongs to the page's upload and is to be shown. */
bool acceptsUploadEvent (UploadState state, UploadEvent event) noexcept;
} // namespace bootpicture

/** The 800 x 480 picture in the device's format: rows from the top, each left to right,
    2 bytes per pixel, little-endian. */
using BootPictureData = std::array<uint8_t, bootpicture::pictureBytes>;

/** What the conversion fills: zero sizes until a window was converted. */
struct BootPictureBuffer
{
    uint16_t width = 0;
    uint16_t height = 0;
    BootPictureData data {};
};

/** Converts the 800 x 480 window at (cropX, cropY) of picture into out; a window that does not
    lie inside the picture converts nothing (out keeps its zero sizes). */
void convertToBootPicture (const juce::Image& picture, BootPictureBuffer* out, int cropX, int cropY);
