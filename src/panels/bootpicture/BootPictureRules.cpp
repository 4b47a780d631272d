#include "panels/bootpicture/BootPictureRules.h"

#include "panels/bootpicture/PictureFile.h"

#include <new>

namespace bootpicture
{
namespace
{
constexpr float minimumBarWidth = 15.0f;
constexpr float percent = 100.0f;
} // namespace

PictureFit fitOf (int width, int height) noexcept
{
    if (width < pictureWidth || height < pictureHeight)
        return PictureFit::tooSmall;
    if (width == pictureWidth && height == pictureHeight)
        return PictureFit::exact;
    return PictureFit::needsCrop;
}

CropLayout cropLayout (int pictureW, int pictureH, juce::Rectangle<int> viewport, juce::Rectangle<int> frame,
                       int t) noexcept
{
    if (pictureW == viewport.getWidth() - t)
        viewport.setHeight (viewport.getHeight() - t);
    else if (pictureH == viewport.getHeight() - t)
    {
        viewport = viewport.withX (viewport.getX() + t / 2).withWidth (viewport.getWidth() - t);
        frame = frame.withX (frame.getX() + t / 2);
    }
    return { viewport, frame };
}

juce::Point<int> clampView (int nx, int ny, int pictureW, int pictureH, int frameW, int frameH) noexcept
{
    const int x = nx + frameW > pictureW ? pictureW - frameW : juce::jmax (nx, 0);
    const int y = ny + frameH > pictureH ? pictureH - frameH : juce::jmax (ny, 0);
    return { juce::jmax (x, 0), juce::jmax (y, 0) };
}

juce::String percentText (int acknowledged, int total)
{
    const float value = total > 0 ? static_cast<float> (acknowledged) / static_cast<float> (total) * percent : 0.0f;
    return juce::String::formatted ("%.2f%%", static_cast<double> (value));
}

float barWidth (int acknowledged, int total, int fullWidth) noexcept
{
    if (total <= 0)
        return 0.0f;
    return juce::jmax (minimumBarWidth, static_cast<float> (acknowledged) / static_cast<float> (total) * fullWidth);
}

UploadState nextUploadState (UploadState state, UploadEvent event) noexcept
{
    switch (event)
    {
        case UploadEvent::started: return state == UploadState::idle ? UploadState::uploading : state;
        case UploadEvent::total:
        case UploadEvent::progress: return state;
        case UploadEvent::done: return state == UploadState::uploading ? UploadState::finishing : state;
        case UploadEvent::stalled: return state == UploadState::uploading ? UploadState::idle : state;
        case UploadEvent::ended: return state == UploadState::finishing ? UploadState::idle : state;
    }
    return state;
}

bool acceptsUploadEvent (UploadState state, UploadEvent event) noexcept
{
    switch (event)
    {
        case UploadEvent::started: return state == UploadState::idle;
        case UploadEvent::total:
        case UploadEvent::progress:
        case UploadEvent::done:
        case UploadEvent::stalled: return state == UploadState::uploading;
        case UploadEvent::ended: return state == UploadState::finishing;
    }
    return false;
}

namespace
{
constexpr int readPieceBytes = 1 << 20;

/** The stream's bytes to its end (a pipe's included, which tells no length), read in pieces so
    that a decode no longer wanted stops in between; false when it was stopped or holds more
    than mostFileBytes (a stream that says so is refused before anything is taken for it). */
bool readAll (juce::InputStream& in, juce::MemoryBlock& bytes, const DecodeStop* stop)
{
    juce::MemoryOutputStream out (bytes, false);
    if (const auto length = in.getTotalLength() - in.getPosition(); length > mostFileBytes)
        return false;
    else if (length > 0)
        out.preallocate (static_cast<size_t> (length));
    while (! stopAsked (stop))
    {
        const auto room = mostFileBytes + 1 - static_cast<juce::int64> (out.getDataSize());
        if (room <= 0)
            return false;
        if (out.writeFromInputStream (in, juce::jmin<juce::int64> (readPieceBytes, room)) <= 0)
            break;
    }
    return ! stopAsked (stop);
}
} // namespace

juce::Image loadPicture (juce::InputStream& in, const DecodeStop* stop)
{
    // A picture too large for this machine's memory is refused, not the end of the program.
    try
    {
        juce::MemoryBlock bytes;
        if (! readAll (in, bytes, stop))
            return {};
        auto decoded = decodePicture (bytes.getData(), bytes.getSize(), stop);
        bytes.reset();
        if (decoded.width <= 0 || decoded.height <= 0 || stopAsked (stop))
            return {};

        // The page's picture as the framework's loader made it: ARGB (premultiplied) only when
        // the file had alpha. Each decoded row goes once it is copied, so the two take little
        // more than one picture's memory together.
        juce::Image image (decoded.hasAlpha ? juce::Image::ARGB : juce::Image::RGB, decoded.width, decoded.height,
                           false);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        if (pixels.data == nullptr) // the framework's allocation does not throw
            return {};
        for (int y = 0; y < decoded.height; ++y)
        {
            if (stopAsked (stop))
                return {};
            auto& row = decoded.rows[static_cast<size_t> (y)];
            const uint8_t* from = row.data();
            auto* to = pixels.getLinePointer (y);
            for (int x = 0; x < decoded.width; ++x, from += 4, to += pixels.pixelStride)
            {
                if (decoded.hasAlpha)
                {
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (to);
                    pixel->setARGB (from[3], from[0], from[1], from[2]);
                    pixel->premultiply();
                }
                else
                {
                    reinterpret_cast<juce::PixelRGB*> (to)->setARGB (0xff, from[0], from[1], from[2]);
                }
            }
            std::vector<uint8_t>().swap (row);
        }
        return image;
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
}
} // namespace bootpicture

void convertToBootPicture (const juce::Image& picture, BootPictureBuffer* out, int cropX, int cropY)
{
    using namespace bootpicture;
    if (out == nullptr || ! picture.isValid() || cropX < 0 || cropY < 0 || cropX + pictureWidth > picture.getWidth()
        || cropY + pictureHeight > picture.getHeight())
        return;

    const juce::Image::BitmapData pixels (picture, cropX, cropY, pictureWidth, pictureHeight);
    auto* bytes = out->data.data();
    for (int row = 0; row < pictureHeight; ++row)
        for (int col = 0; col < pictureWidth; ++col)
        {
            // getPixelColour gives straight (not premultiplied) values.
            const auto c = pixels.getPixelColour (col, row);
            const auto value = bootPixel (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
            auto* at = bytes + row * pictureWidth * 2 + col * 2;
            at[0] = static_cast<uint8_t> (value & 0xFF);
            at[1] = static_cast<uint8_t> (value >> 8);
        }

    out->width = pictureWidth;
    out->height = pictureHeight;
}
