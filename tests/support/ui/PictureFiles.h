#pragma once

// Picture files of every kind a user may pick for the boot-up picture, damaged ones and ones
// that claim far more than they hold.

#include <juce_graphics/juce_graphics.h>

#include "support/ChildRun.h"

#include <algorithm>
#include <csetjmp>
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

/** How a PNG made by hand describes its pixels. */
struct PngHeader
{
    int width = 0, height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false; ///< Adam7
};

/** A PNG made by hand: signature, header, the image data as given in one IDAT chunk, end;
    every checksum right, whatever the data holds. */
inline juce::MemoryBlock pngFileOf (const PngHeader& header, const juce::MemoryBlock& imageData)
{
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
    juce::MemoryOutputStream fields;
    fields.writeIntBigEndian (header.width);
    fields.writeIntBigEndian (header.height);
    // Deflate, adaptive filters.
    for (auto v : { header.bitDepth, header.colourType, 0, 0, header.interlaced ? 1 : 0 })
        fields.writeByte ((char) v);
    chunk ("IHDR", bytesOf (fields));
    chunk ("IDAT", imageData);
    chunk ("IEND", {});
    return bytesOf (file);
}

/** The bytes as one zlib stream, as a PNG holds its image data. */
inline juce::MemoryBlock zlibOf (const juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream packed;
    {
        juce::GZIPCompressorOutputStream zlib (packed);
        zlib.write (bytes.getData(), bytes.getSize());
    }
    return bytesOf (packed);
}

/** count bytes that follow no pattern, the same for the same seed. */
inline juce::MemoryBlock randomBytes (size_t count, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock bytes (count);
    random.fillBitsRandomly (bytes.getData(), count);
    return bytes;
}

/** An 8-bit RGB PNG of w x h made by hand, its data holding the first rowsGiven rows; the row
    badRow carries the filter type 7, which does not exist. Everything else (signature, header,
    checksums, compression) is sound. */
inline juce::MemoryBlock handMadePng (int w, int h, int rowsGiven, int badRow)
{
    juce::MemoryOutputStream rows;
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
        rows.write (row.data(), row.size());
    }
    PngHeader header;
    header.width = w;
    header.height = h;
    return pngFileOf (header, zlibOf (bytesOf (rows)));
}

inline void appendPngBytes (png_structp png, png_bytep data, png_size_t length)
{
    static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (png))->write (data, length);
}

/** Plain locals only: libpng's error handler jumps back to the setjmp here. */
inline bool writePngWithLibpng (png_structp png, png_infop info, const PngHeader& header, png_bytepp rows,
                                const png_color* palette, int paletteEntries, juce::MemoryOutputStream* out)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    png_set_write_fn (png, out, appendPngBytes, nullptr);
    // Small chunks, so the image data runs over many of them.
    png_set_compression_buffer_size (png, 1000);
    png_set_IHDR (png, info, (png_uint_32) header.width, (png_uint_32) header.height, header.bitDepth,
                  header.colourType, header.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                  PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletteEntries > 0)
        png_set_PLTE (png, info, palette, paletteEntries);
    png_write_info (png, info);
    png_write_image (png, rows); // every pass of an interlaced picture
    png_write_end (png, info);
    return true;
}

/** The picture as libpng's full writer writes it, interlaced when asked, from rows as the
    file holds them (samples of fewer than 8 bits packed from the high bit, 16-bit samples
    big-endian); empty when libpng refuses. */
inline juce::MemoryBlock pngWrittenByLibpng (const PngHeader& header, std::vector<std::vector<uint8_t>> rows,
                                             const std::vector<png_color>& palette = {})
{
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back (row.data());
    juce::MemoryOutputStream out;
    const bool written = info != nullptr
                         && writePngWithLibpng (png, info, header, rowPointers.data(), palette.data(),
                                                (int) palette.size(), &out);
    png_destroy_write_struct (&png, &info);
    return written ? bytesOf (out) : juce::MemoryBlock();
}

inline juce::MemoryBlock pngWithBadFilter (int w, int h, int badRow) { return handMadePng (w, h, h, badRow); }

/** A tiny PNG whose header claims w x h; its data holds two rows. */
inline juce::MemoryBlock pngClaiming (int w, int h) { return handMadePng (w, h, 2, -1); }

/** How libjpeg writes a JPEG. */
struct JpegWriting
{
    bool progressive = false; ///< several scans refining the whole picture
    bool arithmetic = false;  ///< arithmetic coding in place of Huffman tables
    bool grey = false;        ///< one component (the red channel)
    int restartRows = 0;      ///< a restart marker after every so many rows of blocks; 0 for none
    int lumaWide = 2;         ///< luma blocks per chroma block across and down: 2 x 2 is 4:2:0
    int lumaHigh = 2;
};

/** The picture as libjpeg writes it at quality 90. */
inline juce::MemoryBlock jpegWrittenByLibjpeg (const juce::Image& image, const JpegWriting& how)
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
    jpeg.input_components = how.grey ? 1 : 3;
    jpeg.in_color_space = how.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults (&jpeg);
    jpeg_set_quality (&jpeg, 90, TRUE);
    if (! how.grey)
    {
        jpeg.comp_info[0].h_samp_factor = how.lumaWide;
        jpeg.comp_info[0].v_samp_factor = how.lumaHigh;
    }
    jpeg.arith_code = how.arithmetic ? TRUE : FALSE;
    jpeg.restart_in_rows = how.restartRows;
    if (how.progressive)
        jpeg_simple_progression (&jpeg);
    jpeg_start_compress (&jpeg, TRUE);
    const int channels = how.grey ? 1 : 3;
    std::vector<JSAMPLE> row ((size_t) image.getWidth() * (size_t) channels);
    while (jpeg.next_scanline < jpeg.image_height)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, (int) jpeg.next_scanline);
            const JSAMPLE rgb[] = { c.getRed(), c.getGreen(), c.getBlue() };
            std::copy (rgb, rgb + channels, row.begin() + x * channels);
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

/** A JPEG written by libjpeg, progressive or baseline. */
inline juce::MemoryBlock jpegWrittenByLibjpeg (const juce::Image& image, bool progressive)
{
    JpegWriting how;
    how.progressive = progressive;
    return jpegWrittenByLibjpeg (image, how);
}

/** The JPEG with the size in its frame header changed to w x h: its data then holds far
    fewer blocks than the header claims (empty when it has no frame header). */
inline juce::MemoryBlock jpegClaiming (juce::MemoryBlock jpeg, int w, int h)
{
    auto* bytes = static_cast<uint8_t*> (jpeg.getData());
    // Baseline, extended, progressive; arithmetic-coded sequential and progressive.
    const auto isFrameHeader = [] (uint8_t m) { return m == 0xc0 || m == 0xc1 || m == 0xc2 || m == 0xc9 || m == 0xca; };
    for (size_t i = 0; i + 9 < jpeg.getSize(); ++i)
        if (bytes[i] == 0xff && isFrameHeader (bytes[i + 1]))
        {
            bytes[i + 5] = (uint8_t) (h >> 8);
            bytes[i + 6] = (uint8_t) h;
            bytes[i + 7] = (uint8_t) (w >> 8);
            bytes[i + 8] = (uint8_t) w;
            return jpeg;
        }
    return {};
}

/** The JPEG made at least totalBytes long by comments after its start marker: a file long
    enough to hold a bit for each block it claims. */
inline juce::MemoryBlock jpegPaddedTo (const juce::MemoryBlock& jpeg, size_t totalBytes)
{
    constexpr size_t startMarker = 2, segmentHeader = 4, mostCommentBytes = 65533;
    juce::MemoryOutputStream out;
    out.write (jpeg.getData(), startMarker);
    for (size_t written = jpeg.getSize(); written < totalBytes;)
    {
        const size_t comment = std::min (totalBytes - written, mostCommentBytes);
        out.writeByte ((char) 0xff);
        out.writeByte ((char) 0xfe);
        out.writeShortBigEndian ((short) (comment + 2));
        out.writeRepeatedByte ('x', comment);
        written += segmentHeader + comment;
    }
    out.write (static_cast<const char*> (jpeg.getData()) + startMarker, jpeg.getSize() - startMarker);
    return bytesOf (out);
}

/** The JPEG without its end marker, as a program that never writes one leaves it. */
inline juce::MemoryBlock jpegWithoutEndMarker (const juce::MemoryBlock& jpeg)
{
    const auto* bytes = static_cast<const uint8_t*> (jpeg.getData());
    const size_t size = jpeg.getSize();
    if (size < 2 || bytes[size - 2] != 0xff || bytes[size - 1] != 0xd9)
        return jpeg;
    return { jpeg.getData(), size - 2 };
}

/** The JPEG with bytes that belong to nothing before its quantisation tables and before its end
    marker, as some writers leave them; a reader skips them. */
inline juce::MemoryBlock jpegWithGarbageBetweenMarkers (const juce::MemoryBlock& jpeg)
{
    const auto* bytes = static_cast<const uint8_t*> (jpeg.getData());
    const size_t size = jpeg.getSize();
    size_t tables = 0;
    for (size_t i = 2; i + 1 < size && tables == 0; ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xdb)
            tables = i;
    if (tables == 0 || size < 2 || bytes[size - 2] != 0xff || bytes[size - 1] != 0xd9)
        return {};
    const char garbage[] = "\x01garbage\x00\x7f";
    juce::MemoryOutputStream out;
    out.write (bytes, tables);
    out.write (garbage, sizeof (garbage));
    out.write (bytes + tables, size - 2 - tables);
    out.write (garbage, sizeof (garbage));
    out.write (bytes + size - 2, 2);
    return bytesOf (out);
}

/** The first count bytes of the JPEG with an end marker put back behind them. */
inline juce::MemoryBlock jpegCutWithEndMarker (const juce::MemoryBlock& jpeg, size_t count)
{
    juce::MemoryBlock cut (jpeg.getData(), std::min (count, jpeg.getSize()));
    const uint8_t endMarker[] = { 0xff, 0xd9 };
    cut.append (endMarker, sizeof (endMarker));
    return cut;
}

/** The JPEG up to the start of its last scan: every scan before it is whole (empty when it
    has no scan). */
inline juce::MemoryBlock jpegCutBeforeLastScan (const juce::MemoryBlock& jpeg)
{
    const auto* bytes = static_cast<const uint8_t*> (jpeg.getData());
    for (size_t i = jpeg.getSize(); i-- > 1;)
        if (bytes[i - 1] == 0xff && bytes[i] == 0xda)
            return { jpeg.getData(), i - 1 };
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
