#pragma once

// Picture files of every kind a user may pick for the boot-up picture, damaged ones and ones
// that claim far more than they hold.

#include <juce_graphics/juce_graphics.h>

#include "support/ChildRun.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// After <cstdio>: libjpeg's header uses FILE.
#include <jpeglib.h>
#include <png.h>

namespace testsupport
{
inline juce::MemoryBlock bytesOf (const juce::MemoryOutputStream& out) { return { out.getData(), out.getDataSize() }; }

/** A picture written by libpng in one of its formats (grey, palette with transparency, 16 bits,
    ...), with a different value in every pixel. */
inline juce::MemoryBlock pngOf (int w, int h, png_uint_32 format)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32) w;
    image.height = (png_uint_32) h;
    image.format = format;
    std::vector<uint8_t> colourMap;
    if ((format & PNG_FORMAT_FLAG_COLORMAP) != 0)
    {
        image.colormap_entries = 200;
        for (int i = 0; i < 200; ++i)
            colourMap.insert (colourMap.end(), { (uint8_t) i, (uint8_t) (255 - i), (uint8_t) (i * 7), (uint8_t) (i + 55) });
    }
    std::vector<uint8_t> pixels (PNG_IMAGE_SIZE (image));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint8_t) ((format & PNG_FORMAT_FLAG_COLORMAP) != 0 ? (i * 13) % 200 : (i * 37 + i / 7) % 256);

    png_alloc_size_t size = 0;
    png_image_write_to_memory (&image, nullptr, &size, 0, pixels.data(), 0, colourMap.empty() ? nullptr : colourMap.data());
    juce::MemoryBlock file (size);
    const bool written = png_image_write_to_memory (&image, file.getData(), &size, 0, pixels.data(), 0,
                                                    colourMap.empty() ? nullptr : colourMap.data());
    file.setSize (written ? size : 0);
    return file;
}

inline juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, out);
    return bytesOf (out);
}

inline juce::MemoryBlock jpegOf (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    jpeg.writeImageToStream (image, out);
    return bytesOf (out);
}

inline uint32_t crcOf (const juce::MemoryBlock& bytes)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        crc ^= (uint8_t) bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

/** An 8-bit RGB PNG of w x h made by hand, its data holding the first rowsGiven rows; the row
    badRow carries the filter type 7, which does not exist. Everything else (signature, header,
    checksums, compression) is sound. */
inline juce::MemoryBlock handMadePng (int w, int h, int rowsGiven, int badRow)
{
    juce::MemoryOutputStream packed;
    {
        juce::GZIPCompressorOutputStream zlib (packed);
        std::vector<char> row ((size_t) w * 3 + 1);
        for (int y = 0; y < rowsGiven; ++y)
        {
            row[0] = (char) (y == badRow ? 7 : 0);
            for (int x = 0; x < w; ++x)
            {
                row[(size_t) x * 3 + 1] = (char) (x % 256);
                row[(size_t) x * 3 + 2] = (char) (y % 256);
                row[(size_t) x * 3 + 3] = (char) 128;
            }
            zlib.write (row.data(), row.size());
        }
    }

    juce::MemoryOutputStream file;
    const uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    file.write (signature, sizeof (signature));
    auto chunk = [&file] (const char* type, const juce::MemoryBlock& data) {
        juce::MemoryBlock typed (type, 4);
        typed.append (data.getData(), data.getSize());
        file.writeIntBigEndian ((int) data.getSize());
        file.write (typed.getData(), typed.getSize());
        file.writeIntBigEndian ((int) crcOf (typed));
    };
    juce::MemoryOutputStream header;
    header.writeIntBigEndian (w);
    header.writeIntBigEndian (h);
    for (auto v : { 8, 2, 0, 0, 0 }) // 8 bits, RGB, deflate, adaptive filters, no interlace
        header.writeByte ((char) v);
    chunk ("IHDR", bytesOf (header));
    chunk ("IDAT", bytesOf (packed));
    chunk ("IEND", {});
    return bytesOf (file);
}

inline juce::MemoryBlock pngWithBadFilter (int w, int h, int badRow) { return handMadePng (w, h, h, badRow); }

/** A tiny PNG whose header claims w x h; its data holds two rows. */
inline juce::MemoryBlock pngClaiming (int w, int h) { return handMadePng (w, h, 2, -1); }

/** A JPEG written by libjpeg, progressive (several scans refining the whole picture) or
    baseline. */
inline juce::MemoryBlock jpegWrittenByLibjpeg (const juce::Image& image, bool progressive)
{
    jpeg_compress_struct jpeg {};
    jpeg_error_mgr errors {};
    jpeg.err = jpeg_std_error (&errors);
    jpeg_create_compress (&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&jpeg, &buffer, &size);
    jpeg.image_width = (JDIMENSION) image.getWidth();
    jpeg.image_height = (JDIMENSION) image.getHeight();
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults (&jpeg);
    jpeg_set_quality (&jpeg, 90, TRUE);
    if (progressive)
        jpeg_simple_progression (&jpeg);
    jpeg_start_compress (&jpeg, TRUE);
    std::vector<JSAMPLE> row ((size_t) image.getWidth() * 3);
    while (jpeg.next_scanline < jpeg.image_height)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, (int) jpeg.next_scanline);
            row[(size_t) x * 3] = c.getRed();
            row[(size_t) x * 3 + 1] = c.getGreen();
            row[(size_t) x * 3 + 2] = c.getBlue();
        }
        auto* rows = row.data();
        jpeg_write_scanlines (&jpeg, &rows, 1);
    }
    jpeg_finish_compress (&jpeg);
    jpeg_destroy_compress (&jpeg);
    juce::MemoryBlock file (buffer, size);
    std::free (buffer);
    return file;
}

/** The JPEG with the size in its frame header changed to w x h: its data then holds far
    fewer blocks than the header claims (empty when it has no frame header). */
inline juce::MemoryBlock jpegClaiming (juce::MemoryBlock jpeg, int w, int h)
{
    auto* bytes = static_cast<uint8_t*> (jpeg.getData());
    for (size_t i = 0; i + 9 < jpeg.getSize(); ++i)
        if (bytes[i] == 0xff && (bytes[i + 1] == 0xc0 || bytes[i + 1] == 0xc2))
        {
            bytes[i + 5] = (uint8_t) (h >> 8);
            bytes[i + 6] = (uint8_t) h;
            bytes[i + 7] = (uint8_t) (w >> 8);
            bytes[i + 8] = (uint8_t) w;
            return jpeg;
        }
    return {};
}

/** The JPEG with the counts of its first Huffman table raised past what a table holds (empty
    when it has none). */
inline juce::MemoryBlock jpegWithBadHuffmanTable (juce::MemoryBlock jpeg)
{
    auto* bytes = static_cast<uint8_t*> (jpeg.getData());
    for (size_t i = 0; i + 21 < jpeg.getSize(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc4)
        {
            std::fill (bytes + i + 5, bytes + i + 21, 0xff);
            return jpeg;
        }
    return {};
}

inline juce::MemoryBlock firstBytes (const juce::MemoryBlock& file, size_t count) { return { file.getData(), std::min (count, file.getSize()) }; }

} // namespace testsupport
