#pragma once

// PNG and JPEG files as libpng and libjpeg write them, made by hand, damaged, or claiming far
// more than they hold: the pictures a user may pick for the boot-up picture. Only the core of
// the framework is used, so that the fuzz seeds come from the same makers as the tests.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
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

/** A chunk of a PNG made by hand: its type and data. */
using PngChunk = std::pair<const char*, juce::MemoryBlock>;

/** A chunk as it lies in a PNG: its length, type, data and checksum. */
inline juce::MemoryBlock pngChunkOf (const char* type, const juce::MemoryBlock& data)
{
    juce::MemoryBlock typed (type, 4);
    typed.append (data.getData(), data.getSize());
    juce::MemoryOutputStream chunk;
    chunk.writeIntBigEndian ((int) data.getSize());
    chunk << typed;
    chunk.writeIntBigEndian ((int) crcOf (typed));
    return bytesOf (chunk);
}

/** What a PNG of the header starts with: its signature and header chunk, 33 bytes. */
inline juce::MemoryBlock pngStartOf (const PngHeader& header)
{
    juce::MemoryOutputStream file;
    const uint8_t signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    file.write (signature, sizeof (signature));
    juce::MemoryOutputStream fields;
    fields.writeIntBigEndian (header.width);
    fields.writeIntBigEndian (header.height);
    // Deflate, adaptive filters.
    for (auto v : { header.bitDepth, header.colourType, 0, 0, header.interlaced ? 1 : 0 })
        fields.writeByte ((char) v);
    file << pngChunkOf ("IHDR", bytesOf (fields));
    return bytesOf (file);
}

/** A PNG made by hand: signature, header, the chunks given, the image data as given in one IDAT
    chunk, end; every checksum right, whatever the data holds. */
inline juce::MemoryBlock pngFileOf (const PngHeader& header, const juce::MemoryBlock& imageData,
                                    const std::vector<PngChunk>& chunksBefore = {})
{
    juce::MemoryOutputStream file;
    file << pngStartOf (header);
    for (const auto& before : chunksBefore)
        file << pngChunkOf (before.first, before.second);
    file << pngChunkOf ("IDAT", imageData);
    file << pngChunkOf ("IEND", {});
    return bytesOf (file);
}

/** The bytes `count` times over. */
inline juce::MemoryBlock repeatedBytes (const juce::MemoryBlock& bytes, size_t count)
{
    juce::MemoryBlock out (bytes.getSize() * count);
    for (size_t i = 0; i < count; ++i)
        out.copyFrom (bytes.getData(), (int) (i * bytes.getSize()), bytes.getSize());
    return out;
}

/** The PNG with the bytes (chunks) put right after its header chunk. */
inline juce::MemoryBlock pngWithBytesAfterHeader (const juce::MemoryBlock& png, const juce::MemoryBlock& bytes)
{
    constexpr size_t signatureAndHeader = 33;
    juce::MemoryBlock out (png.getData(), std::min (signatureAndHeader, png.getSize()));
    out.append (bytes.getData(), bytes.getSize());
    if (png.getSize() > signatureAndHeader)
        out.append (static_cast<const char*> (png.getData()) + signatureAndHeader, png.getSize() - signatureAndHeader);
    return out;
}

/** `count` empty stored deflate blocks, 5 bytes each, as a flush writes them: zlib data of no
    bytes, inflated one block at a time (after a zlib header, or after each other). */
inline juce::MemoryBlock emptyDeflateBlocks (size_t count)
{
    return repeatedBytes (juce::MemoryBlock ("\x00\x00\x00\xff\xff", 5), count);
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

/** The bytes, then zeros as many as given, as one zlib stream: data that goes on after a
    picture's rows. */
inline juce::MemoryBlock zlibOfBytesThenZeros (const juce::MemoryBlock& bytes, uint64_t zeros)
{
    juce::MemoryOutputStream packed;
    {
        juce::GZIPCompressorOutputStream zlib (packed);
        zlib.write (bytes.getData(), bytes.getSize());
        const juce::MemoryBlock block (1 << 20, true);
        for (uint64_t left = zeros; left > 0;)
        {
            const auto count = (size_t) std::min<uint64_t> (left, block.getSize());
            zlib.write (block.getData(), count);
            left -= count;
        }
    }
    return bytesOf (packed);
}

/** Samples per pixel of a PNG colour type. */
inline int pngChannelsOf (int colourType)
{
    switch (colourType)
    {
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1; // grey, or an index into the palette
    }
}

/** A PNG made by hand whose image data inflates to exactly its rows, every sample zero; each
    row starts with the filter byte filterOf gives for its pass (0 for a picture that is not
    interlaced) and its row within the pass. */
inline juce::MemoryBlock pngOfFilterBytes (const PngHeader& header, const std::function<uint8_t (int pass, int row)>& filterOf)
{
    const auto bitsPerPixel = (uint64_t) header.bitDepth * (uint64_t) pngChannelsOf (header.colourType);
    juce::MemoryOutputStream rows;
    const auto addPass = [&] (int pass, uint64_t columns, uint64_t count) {
        if (columns == 0)
            return;
        const juce::MemoryBlock samples ((size_t) ((columns * bitsPerPixel + 7) / 8), true);
        for (uint64_t row = 0; row < count; ++row)
        {
            rows.writeByte ((char) filterOf (pass, (int) row));
            rows.write (samples.getData(), samples.getSize());
        }
    };
    const auto w = (png_uint_32) header.width, h = (png_uint_32) header.height;
    if (! header.interlaced)
        addPass (0, w, h);
    else
        for (int pass = 0; pass < 7; ++pass)
            addPass (pass, PNG_PASS_COLS (w, pass), PNG_PASS_ROWS (h, pass));
    return pngFileOf (header, zlibOf (bytesOf (rows)));
}

/** A compressed text chunk (zTXt, or iTXt with its compression flag set) whose text inflates to
    the count of bytes given. */
inline PngChunk compressedTextChunk (bool international, size_t textBytes)
{
    juce::MemoryOutputStream data;
    data.write ("Comment", 8); // the keyword and its terminating zero
    if (international)
        data.write ("\x01\x00\x00\x00", 4); // compressed, by deflate; no language, no translated keyword
    else
        data.writeByte (0); // deflate
    data << zlibOfBytesThenZeros ({}, textBytes);
    return { international ? "iTXt" : "zTXt", bytesOf (data) };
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

/** How libpng's full writer writes a PNG. */
struct PngWriting
{
    int filters = -1;   ///< the rows' filter types (PNG_FILTER_NONE, ..., PNG_ALL_FILTERS); -1 for libpng's choice
    bool texts = false; ///< a tEXt, a zTXt and an iTXt chunk before the image data, and the three again after it
};

/** Plain locals only: libpng's error handler jumps back to the setjmp here. */
inline bool writePngWithLibpng (png_structp png, png_infop info, const PngHeader& header, png_bytepp rows,
                                const png_color* palette, int paletteEntries, const PngWriting& how,
                                juce::MemoryOutputStream* out)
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
    if (how.filters >= 0)
        png_set_filter (png, PNG_FILTER_TYPE_BASE, how.filters);
    char key[] = "Comment", text[] = "A picture for the boot-up screen, with words enough to be worth compressing.";
    png_text texts[3] {};
    const int compressions[] = { PNG_TEXT_COMPRESSION_NONE, PNG_TEXT_COMPRESSION_zTXt, PNG_ITXT_COMPRESSION_zTXt };
    for (int i = 0; i < 3; ++i)
    {
        texts[i].compression = compressions[i];
        texts[i].key = key;
        texts[i].text = text;
    }
    if (how.texts)
        png_set_text (png, info, texts, 3);
    png_write_info (png, info);
    png_write_image (png, rows); // every pass of an interlaced picture
    if (how.texts)
        png_set_text (png, info, texts, 3); // not yet written: written at the end
    png_write_end (png, info);
    return true;
}

/** The picture as libpng's full writer writes it, interlaced when asked, from rows as the
    file holds them (samples of fewer than 8 bits packed from the high bit, 16-bit samples
    big-endian); empty when libpng refuses. */
inline juce::MemoryBlock pngWrittenByLibpng (const PngHeader& header, std::vector<std::vector<uint8_t>> rows,
                                             const std::vector<png_color>& palette = {}, const PngWriting& how = {})
{
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows)
        rowPointers.push_back (row.data());
    juce::MemoryOutputStream out;
    const bool written = info != nullptr
                         && writePngWithLibpng (png, info, header, rowPointers.data(), palette.data(),
                                                (int) palette.size(), how, &out);
    png_destroy_write_struct (&png, &info);
    return written ? bytesOf (out) : juce::MemoryBlock();
}

/** How libpng writes a large picture row by row. */
struct LargePngWriting
{
    bool rgb8 = false;     ///< 8-bit RGB in place of 16-bit RGBA
    int level = 1;         ///< zlib's compression level: 0 stores the rows as they are
    size_t chunkBytes = 0; ///< the image data chunks' size (libpng's compression buffer); 0 for libpng's 8 KB
    bool interlaced = false; ///< Adam7
};

/** The sample byte i of row r of the band a large picture repeats. */
inline uint8_t largePngSample (size_t r, size_t i) { return (uint8_t) (i * 37 + i / 7 + r * 11); }

/** Rows a large picture repeats over and over. */
constexpr size_t largePngBandRows = 64;

/** Plain locals only: libpng's error handler jumps back to the setjmp here. */
inline bool writeLargePngWithLibpng (png_structp png, png_infop info, int width, int height, const LargePngWriting* how,
                                     const std::vector<std::vector<uint8_t>>* band, juce::MemoryOutputStream* out)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    png_set_write_fn (png, out, appendPngBytes, nullptr);
    png_set_compression_level (png, how->level);
    if (how->chunkBytes > 0)
        png_set_compression_buffer_size (png, how->chunkBytes);
    png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, how->rgb8 ? 8 : 16,
                  how->rgb8 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                  how->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    // Each pass of an interlaced picture is given every row; libpng takes the pass's pixels.
    const int passes = how->interlaced ? png_set_interlace_handling (png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_write_row (png, (*band)[(size_t) y % band->size()].data());
    png_write_end (png, info);
    return true;
}

/** A large picture as libpng writes it row by row, its rows a band of 64 different ones over
    and over (largePngSample): a sound file that takes a decoder about as long as it took to
    make (decoding converts every pixel; the fastest compression without filters makes it
    quickly). */
inline juce::MemoryBlock largePngWrittenByLibpng (int width, int height, const LargePngWriting& how)
{
    std::vector<std::vector<uint8_t>> band (largePngBandRows, std::vector<uint8_t> ((size_t) width * (how.rgb8 ? 3 : 8)));
    for (size_t r = 0; r < band.size(); ++r)
        for (size_t i = 0; i < band[r].size(); ++i)
            band[r][i] = largePngSample (r, i);
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    juce::MemoryOutputStream out;
    const bool written = info != nullptr && writeLargePngWithLibpng (png, info, width, height, &how, &band, &out);
    png_destroy_write_struct (&png, &info);
    return written ? bytesOf (out) : juce::MemoryBlock();
}

/** A large 16-bit RGBA picture (8-bit RGB when asked), compressed as fast as zlib can. */
inline juce::MemoryBlock largePngWrittenByLibpng (int width, int height, bool rgb8 = false)
{
    LargePngWriting how;
    how.rgb8 = rgb8;
    return largePngWrittenByLibpng (width, height, how);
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
    int restartMcus = 0;      ///< in place of restartRows: a restart marker after every so many MCUs
    int lumaWide = 2;         ///< luma blocks per chroma block across and down: 2 x 2 is 4:2:0
    int lumaHigh = 2;
    int quality = 90;
    /** With progressive: a scan script of this many scans of its own in place of the library's
        (one scan of every component's DC, then each component's AC coefficients in bands, as
        many as make the count: at most 63 for each component); 0 for the library's. */
    int scans = 0;
    /** Without progressive: the components each sequential scan carries, in turn (a scan a
        component, as `cjpeg -scans` and `jpegtran -scans` write them, or luma and then both
        chroma components); empty for one scan of all. */
    std::vector<std::vector<int>> componentScans;
};

/** A sequential scan script: each scan every coefficient of the components given. */
inline std::vector<jpeg_scan_info> jpegSequentialScript (const std::vector<std::vector<int>>& componentScans)
{
    std::vector<jpeg_scan_info> script;
    for (const auto& components : componentScans)
    {
        jpeg_scan_info scan {};
        scan.comps_in_scan = (int) components.size();
        for (size_t c = 0; c < components.size(); ++c)
            scan.component_index[c] = components[c];
        scan.Ss = 0;
        scan.Se = 63;
        script.push_back (scan);
    }
    return script;
}

/** A progressive scan script of the count of scans given, for the components: their DC in one
    scan, then the AC coefficients of each in bands of about the same width. */
inline std::vector<jpeg_scan_info> jpegScanScript (int components, int scans)
{
    std::vector<jpeg_scan_info> script (1);
    script[0].comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        script[0].component_index[c] = c;
    for (int c = 0; c < components; ++c)
    {
        // The bands left over go to the first components.
        const int bands = (scans - 1) / components + (c < (scans - 1) % components ? 1 : 0);
        for (int band = 0; band < bands; ++band)
        {
            jpeg_scan_info scan {};
            scan.comps_in_scan = 1;
            scan.component_index[0] = c;
            scan.Ss = 1 + band * 63 / bands;
            scan.Se = (band + 1) * 63 / bands;
            script.push_back (scan);
        }
    }
    return script;
}


/** The colour of a pixel as 0xRRGGBB. */
using PixelAt = std::function<uint32_t (int x, int y)>;

/** A width x height picture of `components` samples a pixel in `space` as libjpeg's compressor
    writes it: `configure` sets it up after its defaults, `fillRow` gives each row's samples. */
inline juce::MemoryBlock jpegCompressed (int width, int height, int components, J_COLOR_SPACE space,
                                         const std::function<void (jpeg_compress_struct&)>& configure,
                                         const std::function<void (int y, JSAMPLE* row)>& fillRow)
{
    jpeg_compress_struct jpeg {};
    jpeg_error_mgr errors {};
    jpeg.err = jpeg_std_error (&errors);
    jpeg_create_compress (&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&jpeg, &buffer, &size);
    jpeg.image_width = (JDIMENSION) width;
    jpeg.image_height = (JDIMENSION) height;
    jpeg.input_components = components;
    jpeg.in_color_space = space;
    jpeg_set_defaults (&jpeg);
    configure (jpeg);
    jpeg_start_compress (&jpeg, TRUE);
    std::vector<JSAMPLE> row ((size_t) width * (size_t) components);
    while (jpeg.next_scanline < jpeg.image_height)
    {
        fillRow ((int) jpeg.next_scanline, row.data());
        auto* rows = row.data();
        jpeg_write_scanlines (&jpeg, &rows, 1);
    }
    jpeg_finish_compress (&jpeg);
    jpeg_destroy_compress (&jpeg);
    juce::MemoryBlock file (buffer, size);
    std::free (buffer);
    return file;
}

/** A width x height picture as libjpeg writes it, at quality 90 unless told otherwise. */
inline juce::MemoryBlock jpegWrittenByLibjpeg (int width, int height, const PixelAt& pixelAt, const JpegWriting& how)
{
    std::vector<jpeg_scan_info> script;
    const int channels = how.grey ? 1 : 3;
    return jpegCompressed (width, height, channels, how.grey ? JCS_GRAYSCALE : JCS_RGB,
        [&] (jpeg_compress_struct& jpeg) {
            jpeg_set_quality (&jpeg, how.quality, TRUE);
            if (! how.grey)
            {
                jpeg.comp_info[0].h_samp_factor = how.lumaWide;
                jpeg.comp_info[0].v_samp_factor = how.lumaHigh;
            }
            jpeg.arith_code = how.arithmetic ? TRUE : FALSE;
            jpeg.restart_in_rows = how.restartRows;
            if (how.restartMcus > 0)
                jpeg.restart_interval = (unsigned) how.restartMcus;
            script = how.progressive ? jpegScanScript (jpeg.num_components, how.scans)
                                     : jpegSequentialScript (how.componentScans);
            if ((how.progressive && how.scans > 0) || (! how.progressive && ! script.empty()))
            {
                jpeg.scan_info = script.data();
                jpeg.num_scans = (int) script.size();
            }
            else if (how.progressive)
                jpeg_simple_progression (&jpeg);
        },
        [&] (int y, JSAMPLE* row) {
            for (int x = 0; x < width; ++x)
            {
                const auto c = pixelAt (x, y);
                const JSAMPLE rgb[] = { (JSAMPLE) (c >> 16), (JSAMPLE) (c >> 8), (JSAMPLE) c };
                std::copy (rgb, rgb + channels, row + x * channels);
            }
        });
}

/** How a progressive JPEG is made by hand. */
struct EmptyScans
{
    int side = 64;        ///< its width and height
    int acScans = 0;      ///< scans of every AC coefficient after the DC scan
    int components = 1;   ///< 1 (grey) or 3 (colour, no subsampling), each mid grey
    bool restarts = false; ///< a restart marker after every row of blocks, in every scan
    int intervalsPerRow = 1; ///< with restarts: a restart marker after this part of a row, too
    bool dcScan = true;   ///< without it the AC scans come first, which libjpeg takes with a warning
    /** With restarts: a junk marker (0xff 0x02) and this many zero bytes before the first
        restart marker of the first scan, which libjpeg skips looking for that marker. */
    size_t junkBeforeFirstRestart = 0;
};

/** A side x side progressive JPEG made by hand, every pixel mid grey: a scan of the DC
    coefficients of every component that spends one bit on each block, then acScans scans of all
    the AC coefficients of the first component that hold none, each a few hundred bytes of runs
    of empty blocks however many blocks there are (a few more with restart markers). */
inline juce::MemoryBlock jpegOfEmptyScans (const EmptyScans& how)
{
    juce::MemoryOutputStream out;
    const auto segment = [&out] (uint8_t marker, std::vector<uint8_t> data) {
        out.writeByte ((char) 0xff);
        out.writeByte ((char) marker);
        out.writeShortBigEndian ((short) (data.size() + 2));
        out.write (data.data(), data.size());
    };
    out.writeShortBigEndian ((short) 0xffd8);
    std::vector<uint8_t> quantisation (65, 1);
    quantisation[0] = 0; // table 0, 8-bit
    segment (0xdb, quantisation);
    const auto hi = (uint8_t) (how.side >> 8), lo = (uint8_t) how.side;
    std::vector<uint8_t> frame { 8, hi, lo, hi, lo, (uint8_t) how.components };
    for (int c = 0; c < how.components; ++c)
        frame.insert (frame.end(), { (uint8_t) (c + 1), 0x11, 0 });
    segment (0xc2, frame);
    // DC: one code of one bit, for a difference of 0. AC: runs of 2^n empty blocks and more
    // (symbols 0x00 to 0xe0), each a code of four bits.
    segment (0xc4, { 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00 });
    std::vector<uint8_t> acTable { 0x10, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    for (int n = 0; n < 15; ++n)
        acTable.push_back ((uint8_t) (n << 4));
    segment (0xc4, acTable);

    const uint64_t blocksPerRow = (uint64_t) ((how.side + 7) / 8), rows = blocksPerRow;
    const uint64_t intervalsPerRow = how.restarts ? (uint64_t) std::max (1, how.intervalsPerRow) : 1;
    const uint64_t blocksPerInterval = blocksPerRow / intervalsPerRow;
    if (how.restarts)
        segment (0xdd, { (uint8_t) (blocksPerInterval >> 8), (uint8_t) blocksPerInterval });

    uint32_t pending = 0;
    int pendingBits = 0;
    const auto bits = [&] (uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
        {
            pending = (pending << 1) | ((value >> i) & 1);
            if (++pendingBits == 8)
            {
                out.writeByte ((char) pending);
                if (pending == 0xff)
                    out.writeByte (0); // stuffed
                pending = 0;
                pendingBits = 0;
            }
        }
    };
    const auto padToByte = [&] {
        while (pendingBits != 0)
            bits (1, 1);
    };
    // The blocks a run of coded data covers: all of them, or a row's part between restarts.
    const uint64_t intervalCount = how.restarts ? rows * intervalsPerRow : 1;
    const uint64_t blocksInInterval = how.restarts ? blocksPerInterval : rows * blocksPerRow;
    bool junkWritten = how.junkBeforeFirstRestart == 0;
    const auto intervals = [&] (const std::function<void (uint64_t blocks)>& code) {
        for (uint64_t interval = 0; interval < intervalCount; ++interval)
        {
            if (interval > 0 && ! junkWritten)
            {
                out.writeByte ((char) 0xff);
                out.writeByte ((char) 0x02);
                for (size_t i = 0; i < how.junkBeforeFirstRestart; ++i)
                    out.writeByte (0);
                junkWritten = true;
            }
            if (interval > 0)
            {
                out.writeByte ((char) 0xff);
                out.writeByte ((char) (0xd0 + (interval - 1) % 8));
            }
            code (blocksInInterval);
            padToByte();
        }
    };

    std::vector<uint8_t> dcScan { (uint8_t) how.components };
    for (int c = 0; c < how.components; ++c)
        dcScan.insert (dcScan.end(), { (uint8_t) (c + 1), 0x00 });
    dcScan.insert (dcScan.end(), { 0, 0, 0 });
    if (how.dcScan)
    {
        segment (0xda, dcScan);
        intervals ([&] (uint64_t blocks) {
            for (uint64_t b = 0; b < blocks * (uint64_t) how.components; ++b)
                bits (0, 1);
        });
    }
    for (int scan = 0; scan < how.acScans; ++scan)
    {
        segment (0xda, { 1, 1, 0x00, 1, 63, 0 });
        intervals ([&] (uint64_t blocks) {
            for (uint64_t left = blocks; left > 0;)
            {
                const uint64_t run = std::min<uint64_t> (left, 32767);
                int n = 0;
                while ((uint64_t { 2 } << n) <= run)
                    ++n;
                bits ((uint32_t) n, 4);
                bits ((uint32_t) (run - (uint64_t { 1 } << n)), n);
                left -= run;
            }
        });
    }
    out.writeShortBigEndian ((short) 0xffd9);
    return bytesOf (out);
}

/** A grey side x side progressive JPEG made by hand: see EmptyScans. */
inline juce::MemoryBlock jpegOfEmptyScans (int side, int acScans)
{
    EmptyScans how;
    how.side = side;
    how.acScans = acScans;
    return jpegOfEmptyScans (how);
}

/** The JPEG (which must have restart markers) with marker segments of codes that do not exist
    (the codes given, in turn) put in front of restart markers, chained: each one's length
    reaches to the next one, and the last one's to the end marker. libjpeg takes each as junk
    in the coded data and finds the restart marker after it, so it decodes the file as before;
    a walk over the markers that skips a segment by its length sees none of the scans inside.
    Empty when the file has no restart marker. */
inline juce::MemoryBlock jpegWithScansHidden (const juce::MemoryBlock& jpeg, const std::vector<uint8_t>& codes)
{
    const auto* bytes = static_cast<const uint8_t*> (jpeg.getData());
    const size_t size = jpeg.getSize();
    std::vector<size_t> restarts;
    for (size_t i = 0; i + 1 < size; ++i)
        if (bytes[i] == 0xff && bytes[i + 1] >= 0xd0 && bytes[i + 1] <= 0xd7)
            restarts.push_back (i);
    if (restarts.empty() || size < 2 || bytes[size - 2] != 0xff || bytes[size - 1] != 0xd9)
        return {};
    const size_t endMarker = size - 2;
    // A segment's length counts its two bytes and at most 65,533 more; no byte of it may be
    // 0xff, which libjpeg would take as the start of a marker when it looks for the next one.
    const auto lengthTo = [] (size_t from, size_t to) { return to - from + 2; };
    const auto canReach = [&] (size_t from, size_t to) {
        const auto length = lengthTo (from, to);
        return length <= 65535 && (length >> 8) != 0xff && (length & 0xff) != 0xff;
    };
    std::vector<size_t> junk { restarts.front() };
    for (size_t next = 1;;)
    {
        if (canReach (junk.back(), endMarker))
            break;
        size_t farthest = 0;
        for (; next < restarts.size() && restarts[next] - junk.back() <= 65533; ++next)
            if (canReach (junk.back(), restarts[next]))
                farthest = restarts[next];
        if (farthest == 0)
            return {};
        junk.push_back (farthest);
    }
    juce::MemoryOutputStream out;
    size_t copied = 0;
    for (size_t i = 0; i < junk.size(); ++i)
    {
        out.write (bytes + copied, junk[i] - copied);
        copied = junk[i];
        out.writeByte ((char) 0xff);
        out.writeByte ((char) codes[i % codes.size()]);
        out.writeShortBigEndian ((short) lengthTo (junk[i], i + 1 < junk.size() ? junk[i + 1] : endMarker));
    }
    out.write (bytes + copied, size - copied);
    return bytesOf (out);
}

/** The JPEG with the coded data of every scan taken out: its segments, markers and scan headers
    as they were, nothing between a scan's header and the marker after it (restart markers
    included). */
inline juce::MemoryBlock jpegWithoutCodedData (const juce::MemoryBlock& jpeg)
{
    const auto* bytes = static_cast<const uint8_t*> (jpeg.getData());
    const size_t size = jpeg.getSize();
    juce::MemoryOutputStream out;
    out.write (bytes, std::min<size_t> (2, size));
    for (size_t at = 2; at + 3 < size;)
    {
        const uint8_t marker = bytes[at + 1];
        if (bytes[at] != 0xff || marker == 0xd9)
            break;
        const size_t length = ((size_t) bytes[at + 2] << 8) | bytes[at + 3];
        out.write (bytes + at, std::min (2 + length, size - at));
        at += 2 + length;
        if (marker != 0xda)
            continue;
        // The coded data runs to the next marker that is neither a stuffed zero nor a restart.
        while (at + 1 < size && ! (bytes[at] == 0xff && bytes[at + 1] != 0 && (bytes[at + 1] < 0xd0 || bytes[at + 1] > 0xd7)))
            ++at;
    }
    out.writeShortBigEndian ((short) 0xffd9);
    return bytesOf (out);
}

/** A width x height CMYK JPEG as libjpeg writes it at quality 95 without subsampling, from the
    colours as RGB: K = 255 - max (R, G, B), and each of C, M, Y what leaves its colour of the
    rest, every value stored inverted as print workflows store them. `adobe`: with an Adobe
    marker, as Photoshop, ImageMagick and PIL write them. `ycck`: stored as YCCK (which has the
    marker). */
inline juce::MemoryBlock cmykJpegOf (int width, int height, const PixelAt& pixelAt, bool adobe, bool ycck = false)
{
    const bool marked = adobe || ycck;
    return jpegCompressed (width, height, 4, JCS_CMYK,
        [&] (jpeg_compress_struct& jpeg) {
            jpeg_set_colorspace (&jpeg, ycck ? JCS_YCCK : JCS_CMYK);
            jpeg_set_quality (&jpeg, 95, TRUE);
            for (int c = 0; c < 4; ++c)
                jpeg.comp_info[c].h_samp_factor = jpeg.comp_info[c].v_samp_factor = 1;
            jpeg.write_Adobe_marker = marked ? TRUE : FALSE;
            jpeg.write_JFIF_header = FALSE;
        },
        [&] (int y, JSAMPLE* row) {
            for (int x = 0; x < width; ++x)
            {
                const auto c = pixelAt (x, y);
                const int rgb[] = { (int) (c >> 16) & 0xff, (int) (c >> 8) & 0xff, (int) c & 0xff };
                const int most = std::max ({ rgb[0], rgb[1], rgb[2] });
                int cmyk[] = { 0, 0, 0, 255 - most };
                for (int i = 0; i < 3; ++i)
                    cmyk[i] = most == 0 ? 0 : 255 - (rgb[i] * 255 + most / 2) / most;
                for (int i = 0; i < 4; ++i)
                    row[x * 4 + i] = (JSAMPLE) (255 - cmyk[i]);
            }
        });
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

/** The JPEG with another file in an APP1 segment after its start marker, as a camera puts its
    thumbnail there (the other file at most 65,529 bytes). */
inline juce::MemoryBlock jpegWithThumbnail (const juce::MemoryBlock& jpeg, const juce::MemoryBlock& thumbnail)
{
    constexpr size_t startMarker = 2;
    juce::MemoryOutputStream out;
    out.write (jpeg.getData(), startMarker);
    out.writeShortBigEndian ((short) 0xffe1);
    out.writeShortBigEndian ((short) (2 + 6 + thumbnail.getSize()));
    out.write ("Exif\0\0", 6);
    out << thumbnail;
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

/** Where each scan header of the JPEG starts: a marker no coded data holds (it stuffs a zero
    after each 0xff). */
inline std::vector<size_t> jpegScanStarts (const juce::MemoryBlock& jpeg)
{
    const auto* bytes = static_cast<const uint8_t*> (jpeg.getData());
    std::vector<size_t> starts;
    for (size_t i = 0; i + 1 < jpeg.getSize(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xda)
            starts.push_back (i);
    return starts;
}

/** The first count bytes of the file, then so many zeros: a copy cut short into a file made
    at its full size, as an interrupted download leaves it. */
inline juce::MemoryBlock cutThenZeros (const juce::MemoryBlock& file, size_t count, size_t zeros)
{
    count = std::min (count, file.getSize());
    juce::MemoryBlock filled (count + zeros, true);
    filled.copyFrom (file.getData(), 0, count);
    return filled;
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
