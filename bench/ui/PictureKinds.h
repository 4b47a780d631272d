#pragma once

// Sound pictures of each kind a user picks, photograph-like, written once into the temporary
// folder and kept for later runs: shared by the picture benchmarks.

#include "support/ChildRun.h"
#include "support/ui/PictureFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace benchpictures
{
/** A photograph-like picture made a row at a time, so that one of 16384 x 16384 is quick to
    make and never held whole: gradients and soft waves, a fine diagonal pattern, the grain of
    a camera on the brightness, and an alpha falling off to half towards the corners. */
class PhotoRows
{
public:
    PhotoRows (int w, int h) : width (w), height (h), red ((size_t) w), waveAt ((size_t) w), fade ((size_t) w)
    {
        for (int i = 0; i < 4096; ++i)
            wave[(size_t) i] = (int) std::lround (5000.0 * std::sin (i * juce::MathConstants<double>::twoPi / 4096.0));
        for (int x = 0; x < w; ++x)
        {
            const juce::int64 dx = 2 * (juce::int64) x - w;
            red[(size_t) x] = (int) ((juce::int64) x * 50000 / w) + 6000;
            waveAt[(size_t) x] = (int) ((juce::int64) x * 3 * 4096 / w);
            fade[(size_t) x] = (int) (dx * dx * 16384 / ((juce::int64) w * w));
        }
    }

    /** Row y as 16-bit red, green, blue and alpha. */
    void row (int y, uint16_t* rgba) const
    {
        const juce::int64 dy = 2 * (juce::int64) y - height;
        const int across = (int) ((juce::int64) y * 4096 / height);
        const int waveDown = wave[(size_t) ((2 * across) & 4095)];
        const int green = (int) ((juce::int64) y * 50000 / height) + 6000 + waveDown;
        const int fadeDown = (int) (dy * dy * 16384 / ((juce::int64) height * height));
        for (int x = 0; x < width; ++x, rgba += 4)
        {
            const int waveHere = wave[(size_t) ((waveAt[(size_t) x] + across) & 4095)];
            const int grain = ((int) (grainOf ((uint32_t) x, (uint32_t) y) % 5u) - 2) * 256;
            rgba[0] = sample (red[(size_t) x] + waveHere + grain);
            rgba[1] = sample (green + grain);
            rgba[2] = sample (((x * 7 + y * 13) % 256) * 120 + 20000 + (waveHere - waveDown) / 2 + grain);
            rgba[3] = sample (65535 - fade[(size_t) x] - fadeDown);
        }
    }

private:
    static uint32_t grainOf (uint32_t x, uint32_t y)
    {
        uint32_t v = x * 0x9e3779b1u ^ y * 0x85ebca77u;
        v ^= v >> 15;
        v *= 0x2c1b3c6du;
        return v ^ (v >> 12);
    }

    static uint16_t sample (int v) { return (uint16_t) juce::jlimit (0, 65535, v); }

    int width, height;
    std::vector<int> red, waveAt, fade;
    std::array<int, 4096> wave {};
};

/** The kinds of picture a user picks. */
enum class Kind
{
    sequentialJpeg,
    progressiveJpeg,
    arithmeticJpeg,
    rgbPng,
    rgbaPng,
    rgba16Png,
    rgbPngSmallChunks ///< as rgbPng, its image data in chunks of 64 bytes, libpng's smallest buffer
};

inline bool isJpeg (Kind kind) { return kind == Kind::sequentialJpeg || kind == Kind::progressiveJpeg || kind == Kind::arithmeticJpeg; }
inline bool hasAlpha (Kind kind) { return kind == Kind::rgbaPng || kind == Kind::rgba16Png; }

inline juce::String nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::sequentialJpeg: return "sequential_jpeg";
        case Kind::progressiveJpeg: return "progressive_jpeg";
        case Kind::arithmeticJpeg: return "arithmetic_jpeg";
        case Kind::rgbPng: return "rgb8_png";
        case Kind::rgbaPng: return "rgba8_png";
        case Kind::rgba16Png: return "rgba16_png";
        case Kind::rgbPngSmallChunks: return "rgb8_png_chunks64";
    }
    return {};
}

/** A photograph-like JPEG as a camera writes it: quality 90, chroma at 4:2:0. */
inline juce::MemoryBlock photoJpeg (Kind kind, int w, int h)
{
    const PhotoRows photo (w, h);
    std::vector<uint16_t> rgba ((size_t) w * 4);
    return testsupport::jpegCompressed (
        w, h, 3, JCS_RGB,
        [kind] (jpeg_compress_struct& jpeg) {
            jpeg_set_quality (&jpeg, 90, TRUE);
            jpeg.arith_code = kind == Kind::arithmeticJpeg ? TRUE : FALSE;
            if (kind == Kind::progressiveJpeg)
                jpeg_simple_progression (&jpeg);
        },
        [&] (int y, JSAMPLE* row) {
            photo.row (y, rgba.data());
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = (JSAMPLE) (rgba[(size_t) x * 4 + (size_t) c] >> 8);
        });
}

inline void writePngBytes (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::OutputStream*> (png_get_io_ptr (png))->write (data, length);
}

inline void flushPngBytes (png_structp) {}

/** Plain locals only: libpng's error handler jumps back to the setjmp here. */
inline bool writePhotoPng (png_structp png, png_infop info, Kind kind, const PhotoRows* photo, int w, int h,
                    std::vector<uint16_t>* rgba, std::vector<uint8_t>* row, juce::OutputStream* out)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    png_set_write_fn (png, out, writePngBytes, flushPngBytes);
    // An editor's own compression for the smaller ones; the fastest for the largest, which
    // would otherwise take minutes to make.
    png_set_compression_level (png, (juce::int64) w * h > 50000000 ? 1 : 6);
    if (kind == Kind::rgbPngSmallChunks)
        png_set_compression_buffer_size (png, 64);
    const int depth = kind == Kind::rgba16Png ? 16 : 8;
    const int channels = hasAlpha (kind) ? 4 : 3;
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, depth, hasAlpha (kind) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    for (int y = 0; y < h; ++y)
    {
        photo->row (y, rgba->data());
        auto* to = row->data();
        for (size_t x = 0; x < (size_t) w; ++x)
            for (size_t c = 0; c < (size_t) channels; ++c)
            {
                const auto v = (*rgba)[x * 4 + c];
                *to++ = (uint8_t) (v >> 8);
                if (depth == 16)
                    *to++ = (uint8_t) v;
            }
        png_write_row (png, row->data());
    }
    png_write_end (png, info);
    return true;
}

/** A photograph-like PNG as libpng writes it, a row at a time, with its own choice of filters. */
inline bool photoPng (Kind kind, int w, int h, juce::OutputStream& out)
{
    const PhotoRows photo (w, h);
    std::vector<uint16_t> rgba ((size_t) w * 4);
    std::vector<uint8_t> row ((size_t) w * 8);
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    const bool written = info != nullptr && writePhotoPng (png, info, kind, &photo, w, h, &rgba, &row, &out);
    png_destroy_write_struct (&png, &info);
    return written;
}

inline juce::File benchFolder() { return juce::File::getSpecialLocation (juce::File::tempDirectory); }

/** The picture of the kind and size in the temporary folder, made once and kept for later runs
    (under a name of its kind and size). It is made in a forked copy, so that this process holds
    none of the memory that took. */
inline juce::File kindFile (Kind kind, int w, int h)
{
    const auto file = benchFolder().getChildFile ("marovista-bench-" + nameOf (kind) + "-" + juce::String (w) + "x"
                                                  + juce::String (h) + (isJpeg (kind) ? ".jpg" : ".png"));
    if (file.getSize() > 0)
        return file;
    // Written under another name first: one cut short by a stopped run is never taken.
    const auto part = file.getSiblingFile (file.getFileName() + ".part");
    (void) testsupport::runInChild ([&] {
        part.deleteFile();
        bool written = false;
        {
            juce::FileOutputStream out (part);
            if (! out.openedOk())
                return false;
            if (isJpeg (kind))
            {
                const auto bytes = photoJpeg (kind, w, h);
                written = ! bytes.isEmpty() && out.write (bytes.getData(), bytes.getSize());
            }
            else
                written = photoPng (kind, w, h, out);
            out.flush();
            written = written && ! out.getStatus().failed();
        }
        return written && part.moveFileTo (file);
    });
    part.deleteFile();
    return file;
}
} // namespace benchpictures
