/*
 * Makes the page's decisions and does its pixel work without touching a component: size check,
 * crop geometry, progress figures, upload states, loading and conversion. The file and stream
 * forms of loadPicture wrap their input as a source and meet in the first form, where the decoder
 * writes rows straight into an ImageTarget. convertToBootPicture turns one window of a picture
 * into the upload buffer's bytes. The upload state is kept by the caller, which passes it in with
 * each event.
 */
#include "panels/bootpicture/BootPictureRules.h"

#include "panels/bootpicture/PictureFile.h"

#include <cstring>
#include <memory>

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

// Takes t off the viewport in one direction when the picture exactly fills the other. With t = 20
// and a viewport of 820 x 500 at x = 10, a picture 800 wide gives 820 x 480; one of 1000 x 480
// gives 800 x 500 at x = 20, and the frame moves 10 right with it. The width test comes first, so
// 800 x 480 only loses height.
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
    // A picture smaller than the frame gives a negative limit above (700 - 800 = -100), which
    // becomes 0 here.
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
    // A slow start still shows a bar: 10 of 1000 over a width of 400 would be 4, so 15 is
    // returned.
    return juce::jmax (minimumBarWidth, static_cast<float> (acknowledged) / static_cast<float> (total) * fullWidth);
}

// The normal round is idle, uploading, finishing, idle; a stall goes straight from uploading to
// idle. An event that does not fit the state leaves it unchanged, so a stall reported while
// finishing cannot undo a completed upload.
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

// Needed beside nextUploadState because total and progress never change the state, so an unchanged
// state does not tell whether they count. For the other events, accepted means exactly that the
// state changes.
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
// The decoder writes the page's picture in place, in the framework's own byte order.
static_assert (juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2
                   && juce::PixelARGB::indexA == 3,
               "ARGB pictures are stored B, G, R, A");
static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2,
               "RGB pictures are stored B, G, R");

/** PixelARGB::premultiply over a row, each colour (c * a + 0x7f) >> 8 unless the pixel is
    opaque, two colours at once in one word and without a branch: the framework's loop took a
    tenth of a large picture's decode. */
void premultiplyRow (uint8_t* row, int width) noexcept
{
    for (int x = 0; x < width; ++x, row += 4)
    {
        uint32_t pixel;
        std::memcpy (&pixel, row, sizeof (pixel));
        const uint32_t a = pixel >> 24;
        // Each colour has 16 bits to itself, and 255 * 255 + 127 = 65152 still fits, so blue never
        // carries into red. The mask then removes the low bits of red's product that the shift
        // moved down. A colour of 200 at alpha 128 becomes 25727 >> 8 = 100.
        const uint32_t blueAndRed = (((pixel & 0x00ff00ffu) * a + 0x007f007fu) >> 8) & 0x00ff00ffu;
        const uint32_t green = ((((pixel >> 8) & 0xffu) * a + 0x7fu) >> 8) << 8;
        const uint32_t scaled = (a << 24) | blueAndRed | green;
        // Without this choice an opaque 255 would come out as 65152 >> 8 = 254.
        pixel = a == 0xffu ? pixel : scaled;
        std::memcpy (row, &pixel, sizeof (pixel));
    }
}

/** The page's picture as the framework's loader makes it: ARGB (premultiplied) only when the
    file has alpha. The decoder writes straight alpha; each row is premultiplied once done. */
class ImageTarget final : public PictureTarget
{
public:
    bool allocate (int width, int height, bool hasAlpha, RowLayout& layout) override
    {
        // Not cleared: what the decoder does not write is never touched, and a file that holds
        // fewer rows than it claims costs only those.
        image = juce::Image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
        pixels = std::make_unique<juce::Image::BitmapData> (image, juce::Image::BitmapData::writeOnly);
        alpha = hasAlpha;
        layout.bgr = true;
        layout.alpha = hasAlpha;
        // The framework's allocation does not throw.
        return pixels->data != nullptr && pixels->pixelStride == layout.bytesPerPixel();
    }

    uint8_t* row (int y) override { return pixels->getLinePointer (y); }

    // Must come once per row, after its last write: a second call would scale again, taking 200 at
    // alpha 128 to 100 and then to 50.
    void rowDone (int y) override
    {
        if (alpha)
            premultiplyRow (pixels->getLinePointer (y), pixels->width);
    }

    juce::Image take()
    {
        // Write access ends before the picture is handed on; afterwards the target is empty, so
        // this works once per decode.
        pixels.reset();
        return std::move (image);
    }

private:
    juce::Image image;
    // Declared after image so that it is destroyed first when a decode fails and take() never
    // runs.
    std::unique_ptr<juce::Image::BitmapData> pixels;
    bool alpha = false;
};

/** A stream from where it stands; one that tells no length is read once. */
class StreamSource final : public PictureSource
{
public:
    explicit StreamSource (juce::InputStream& s)
        : in (s), start (s.getPosition()), total (s.getTotalLength() > start ? s.getTotalLength() - start : -1)
    {
    }

    long read (void* into, size_t count) override
    {
        // The stream counts in int, so one call asks for at most 1 MiB and a larger request comes
        // back short.
        const int n = in.read (into, static_cast<int> (std::min<size_t> (count, size_t { 1 } << 20)));
        return n < 0 ? -1 : n;
    }

    int64_t length() const override { return total; }

    bool seek (uint64_t position) override
    {
        // The sign test must come first: an unknown length of -1 would turn into a huge unsigned
        // limit and let every position through. Positions count from start, so 50 in a stream
        // taken over at 100 means 150.
        return total >= 0 && position <= static_cast<uint64_t> (total)
               && in.setPosition (start + static_cast<juce::int64> (position));
    }

private:
    juce::InputStream& in;
    const juce::int64 start;
    const int64_t total;
};
} // namespace

juce::Image loadPicture (PictureSource& source, const DecodeStop* stop)
{
    ImageTarget target;
    const auto report = decodePicture (source, target, stop);
    // The stop is asked again because it may arrive just as the decode completes; the caller then
    // gets a null image, as for a failed decode.
    if (report.end != DecodeEnd::decoded || stopAsked (stop))
        return {};
    return target.take();
}

juce::Image loadPicture (const juce::File& file, const DecodeStop* stop)
{
    FileSource source (file.getFullPathName().toRawUTF8(), stop);
    if (! source.isOpen())
        return {};
    return loadPicture (source, stop);
}

juce::Image loadPicture (juce::InputStream& in, const DecodeStop* stop)
{
    StreamSource source (in);
    return loadPicture (source, stop);
}
} // namespace bootpicture

void convertToBootPicture (const juce::Image& picture, BootPictureBuffer* out, int cropX, int cropY)
{
    using namespace bootpicture;
    // On refusal the buffer is left untouched, its size included. A picture 1000 wide takes cropX
    // from 0 to 200.
    if (out == nullptr || ! picture.isValid() || cropX < 0 || cropY < 0 || cropX + pictureWidth > picture.getWidth()
        || cropY + pictureHeight > picture.getHeight())
        return;

    // Maps just the window, so col and row below count from its corner.
    const juce::Image::BitmapData pixels (picture, cropX, cropY, pictureWidth, pictureHeight);
    auto* bytes = out->data.data();
    for (int row = 0; row < pictureHeight; ++row)
        for (int col = 0; col < pictureWidth; ++col)
        {
            // getPixelColour gives straight (not premultiplied) values.
            const auto c = pixels.getPixelColour (col, row);
            const auto value = bootPixel (c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha());
            // Two bytes a pixel, low byte first, with no padding between rows: row 1, column 2
            // starts at 1600 + 4 = 1604.
            auto* at = bytes + row * pictureWidth * 2 + col * 2;
            at[0] = static_cast<uint8_t> (value & 0xFF);
            at[1] = static_cast<uint8_t> (value >> 8);
        }

    out->width = pictureWidth;
    out->height = pictureHeight;
}
