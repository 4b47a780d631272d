#pragma once

// Seeds of the picture target: pictures as libpng and libjpeg write them, and crafted ones of
// each kind that once made the decoder work for what the file only claimed. Small, so that the
// fuzzer's mutations of them stay quick.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// After <cstdio>: libjpeg's header uses FILE.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace pictureseeds
{
using Bytes = std::vector<uint8_t>;
using Seed = std::function<void (const std::string& name, const Bytes& bytes)>;

//==============================================================================
/** A sample for every pixel and channel, differing from its neighbours. */
inline uint8_t sampleOf (int x, int y, int channel) { return (uint8_t) (x * 7 + y * 13 + channel * 71 + x * y); }

inline void appendBigEndian32 (Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back ((uint8_t) (v >> shift));
}

inline Bytes deflated (const Bytes& bytes)
{
    uLongf size = compressBound ((uLong) bytes.size());
    Bytes out (size);
    if (compress2 (out.data(), &size, bytes.data(), (uLong) bytes.size(), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize (size);
    return out;
}

/** A chunk with its length and checksum. */
inline void pngChunk (Bytes& file, const char* type, const Bytes& data)
{
    appendBigEndian32 (file, (uint32_t) data.size());
    const size_t typeAt = file.size();
    file.insert (file.end(), type, type + 4);
    file.insert (file.end(), data.begin(), data.end());
    appendBigEndian32 (file, (uint32_t) crc32 (0, file.data() + typeAt, (uInt) (file.size() - typeAt)));
}

/** A PNG made by hand: header, the chunks given, the image data in one IDAT chunk, end. */
inline Bytes handMadePng (uint32_t width, uint32_t height, int bitDepth, int colourType, bool interlaced,
                          const Bytes& imageData, const std::vector<std::pair<const char*, Bytes>>& before = {})
{
    Bytes file { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    Bytes header;
    appendBigEndian32 (header, width);
    appendBigEndian32 (header, height);
    header.insert (header.end(), { (uint8_t) bitDepth, (uint8_t) colourType, 0, 0, (uint8_t) (interlaced ? 1 : 0) });
    pngChunk (file, "IHDR", header);
    for (const auto& [type, data] : before)
        pngChunk (file, type, data);
    pngChunk (file, "IDAT", imageData);
    pngChunk (file, "IEND", {});
    return file;
}

/** The inflated image data of an 8-bit grey picture: every row zeros, its filter byte as
    filterOf (pass, row) gives it; the passes of an interlaced picture in order. */
inline Bytes greyRows (uint32_t width, uint32_t height, bool interlaced, const std::function<uint8_t (int, uint32_t)>& filterOf)
{
    Bytes rows;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass)
    {
        const auto columns = interlaced ? PNG_PASS_COLS (width, pass) : width;
        const auto passRows = interlaced ? PNG_PASS_ROWS (height, pass) : height;
        if (columns == 0)
            continue;
        for (uint32_t y = 0; y < passRows; ++y)
        {
            rows.push_back (filterOf (pass, y));
            rows.insert (rows.end(), columns, 0);
        }
    }
    return rows;
}

//==============================================================================
struct PngWriting
{
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    int filters = PNG_ALL_FILTERS;
    bool text = false; ///< a tEXt, a zTXt and an iTXt chunk
};

inline void appendPngOutput (png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*> (png_get_io_ptr (png));
    out->insert (out->end(), data, data + length);
}

/** Plain locals only: libpng's error handler jumps back to the setjmp here. */
inline bool writePng (png_structp png, png_infop info, const PngWriting& how, int width, int height, png_bytepp rows,
                      png_colorp palette, png_textp text, Bytes* out)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;
    png_set_write_fn (png, out, appendPngOutput, nullptr);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, how.bitDepth, how.colourType,
                  how.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
    png_set_filter (png, 0, how.filters);
    if (how.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE (png, info, palette, 1 << how.bitDepth);
    if (how.text)
        png_set_text (png, info, text, 3);
    png_write_info (png, info);
    png_write_image (png, rows);
    png_write_end (png, info);
    return true;
}

/** A picture of width x height as libpng writes it; empty when libpng refuses. */
inline Bytes pngWrittenByLibpng (int width, int height, const PngWriting& how)
{
    const int channels = how.colourType == PNG_COLOR_TYPE_RGB ? 3
                         : how.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : how.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    const size_t rowBytes = ((size_t) width * (size_t) channels * (size_t) how.bitDepth + 7) / 8;
    std::vector<Bytes> rows ((size_t) height, Bytes (rowBytes));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < height; ++y)
    {
        for (size_t i = 0; i < rowBytes; ++i)
            rows[(size_t) y][i] = sampleOf ((int) i, y, 0);
        rowPointers.push_back (rows[(size_t) y].data());
    }
    std::vector<png_color> palette (256);
    for (int i = 0; i < 256; ++i)
        palette[(size_t) i] = { sampleOf (i, 0, 0), sampleOf (i, 1, 1), sampleOf (i, 2, 2) };
    char keyword[] = "Comment", words[] = "written for the fuzzer's seeds";
    png_text text[3] {};
    const int compressions[] = { PNG_TEXT_COMPRESSION_NONE, PNG_TEXT_COMPRESSION_zTXt, PNG_ITXT_COMPRESSION_zTXt };
    for (int i = 0; i < 3; ++i)
    {
        text[i].compression = compressions[i];
        text[i].key = keyword;
        text[i].text = words;
    }

    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    Bytes out;
    const bool written = info != nullptr
                         && writePng (png, info, how, width, height, rowPointers.data(), palette.data(), text, &out);
    png_destroy_write_struct (&png, &info);
    return written ? out : Bytes();
}

//==============================================================================
struct JpegWriting
{
    bool progressive = false;
    bool arithmetic = false;
    bool grey = false;
    int restartRows = 0;
    const jpeg_scan_info* scans = nullptr; ///< a scan script of its own
    int scanCount = 0;
    bool flat = false; ///< one grey level all over
};

/** A picture of width x height as libjpeg writes it at quality 90. */
inline Bytes jpegWrittenByLibjpeg (int width, int height, const JpegWriting& how)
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
    const int channels = how.grey ? 1 : 3;
    jpeg.input_components = channels;
    jpeg.in_color_space = how.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults (&jpeg);
    jpeg_set_quality (&jpeg, 90, TRUE);
    jpeg.arith_code = how.arithmetic ? TRUE : FALSE;
    jpeg.restart_in_rows = how.restartRows;
    if (how.progressive)
        jpeg_simple_progression (&jpeg);
    if (how.scans != nullptr)
    {
        jpeg.scan_info = how.scans;
        jpeg.num_scans = how.scanCount;
    }
    jpeg_start_compress (&jpeg, TRUE);
    std::vector<JSAMPLE> row ((size_t) width * (size_t) channels);
    while (jpeg.next_scanline < jpeg.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = how.flat ? JSAMPLE { 128 } : sampleOf ((int) (i / (size_t) channels), (int) jpeg.next_scanline, (int) (i % (size_t) channels));
        auto* rows = row.data();
        jpeg_write_scanlines (&jpeg, &rows, 1);
    }
    jpeg_finish_compress (&jpeg);
    jpeg_destroy_compress (&jpeg);
    Bytes file (buffer, buffer + size);
    std::free (buffer);
    return file;
}

/** The JPEG with its last scan (from its marker up to the end marker) given `times` times. */
inline Bytes jpegWithLastScanRepeated (const Bytes& jpeg, int times)
{
    size_t last = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xda)
            last = i;
    if (last == 0 || jpeg.size() < last + 2)
        return {};
    const Bytes scan (jpeg.begin() + (std::ptrdiff_t) last, jpeg.end() - 2);
    Bytes out (jpeg.begin(), jpeg.begin() + (std::ptrdiff_t) last);
    for (int i = 0; i < times; ++i)
        out.insert (out.end(), scan.begin(), scan.end());
    out.insert (out.end(), { 0xff, 0xd9 });
    return out;
}

/** The JPEG with the size in its frame header changed. */
inline Bytes jpegClaiming (Bytes jpeg, int width, int height)
{
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2))
        {
            jpeg[i + 5] = (uint8_t) (height >> 8);
            jpeg[i + 6] = (uint8_t) height;
            jpeg[i + 7] = (uint8_t) (width >> 8);
            jpeg[i + 8] = (uint8_t) width;
            break;
        }
    return jpeg;
}

//==============================================================================
inline void write (const Seed& seed)
{
    // Sound pictures of every kind the page takes.
    const std::pair<const char*, int> filterChoices[] = { { "none", PNG_FILTER_NONE }, { "sub", PNG_FILTER_SUB },
                                                          { "up", PNG_FILTER_UP },     { "average", PNG_FILTER_AVG },
                                                          { "paeth", PNG_FILTER_PAETH }, { "all", PNG_ALL_FILTERS } };
    for (const auto& [name, filters] : filterChoices)
    {
        PngWriting how;
        how.filters = filters;
        seed (std::string ("png-rgb-filter-") + name, pngWrittenByLibpng (24, 16, how));
    }
    const struct
    {
        const char* name;
        int bitDepth, colourType;
        bool interlaced, text;
    } pngs[] = {
        { "png-rgba-interlaced", 8, PNG_COLOR_TYPE_RGB_ALPHA, true, false },
        { "png-palette-interlaced", 8, PNG_COLOR_TYPE_PALETTE, true, false },
        { "png-grey-1-bit-interlaced", 1, PNG_COLOR_TYPE_GRAY, true, false },
        { "png-grey-alpha-16-bit", 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, false },
        { "png-rgb-with-text", 8, PNG_COLOR_TYPE_RGB, false, true },
        { "png-rgb-interlaced-with-text", 8, PNG_COLOR_TYPE_RGB, true, true },
    };
    for (const auto& p : pngs)
    {
        PngWriting how;
        how.bitDepth = p.bitDepth;
        how.colourType = p.colourType;
        how.interlaced = p.interlaced;
        how.text = p.text;
        seed (p.name, pngWrittenByLibpng (21, 13, how));
    }

    JpegWriting baseline, progressive, greyProgressive, arithmetic, restarts, longScript;
    progressive.progressive = greyProgressive.progressive = true;
    greyProgressive.grey = true;
    arithmetic.arithmetic = true;
    restarts.restartRows = 1;
    // A script of its own: the DC of all three components, then each component's AC in bands
    // of eight coefficients.
    std::vector<jpeg_scan_info> script;
    script.push_back ({ 3, { 0, 1, 2, 0 }, 0, 0, 0, 0 });
    for (int component = 0; component < 3; ++component)
        for (int band = 1; band < 64; band += 8)
            script.push_back ({ 1, { component, 0, 0, 0 }, band, std::min (band + 7, 63), 0, 0 });
    longScript.scans = script.data();
    longScript.scanCount = (int) script.size();
    seed ("jpeg-baseline", jpegWrittenByLibjpeg (40, 24, baseline));
    seed ("jpeg-progressive", jpegWrittenByLibjpeg (40, 24, progressive));
    seed ("jpeg-grey-progressive", jpegWrittenByLibjpeg (40, 24, greyProgressive));
    seed ("jpeg-arithmetic", jpegWrittenByLibjpeg (40, 24, arithmetic));
    seed ("jpeg-restarts", jpegWrittenByLibjpeg (40, 24, restarts));
    seed ("jpeg-long-scan-script", jpegWrittenByLibjpeg (40, 24, longScript));

    // Crafted: scans repeated far beyond what an encoder writes.
    JpegWriting dcThenAc;
    dcThenAc.grey = dcThenAc.flat = true;
    const jpeg_scan_info twoScans[] = { { 1, { 0, 0, 0, 0 }, 0, 0, 0, 0 }, { 1, { 0, 0, 0, 0 }, 1, 63, 0, 0 } };
    dcThenAc.scans = twoScans;
    dcThenAc.scanCount = 2;
    seed ("jpeg-ac-scan-repeated", jpegWithLastScanRepeated (jpegWrittenByLibjpeg (256, 256, dcThenAc), 300));
    seed ("jpeg-claiming-16384", jpegClaiming (jpegWrittenByLibjpeg (40, 24, baseline), 16384, 16384));

    // Crafted PNGs: invalid filter bytes in rows that are all there, data after the rows,
    // side chunks that inflate far, and a size the data does not hold.
    const auto allRows = [] (int, uint32_t) { return uint8_t { 9 }; };
    const auto lastRow = [] (int, uint32_t y) { return uint8_t (y == 511 ? 9 : 0); };
    const auto seventhPass = [] (int pass, uint32_t) { return uint8_t (pass == 6 ? 9 : 0); };
    seed ("png-invalid-filter-every-row", handMadePng (512, 512, 8, PNG_COLOR_TYPE_GRAY, false, deflated (greyRows (512, 512, false, allRows))));
    seed ("png-invalid-filter-last-row", handMadePng (512, 512, 8, PNG_COLOR_TYPE_GRAY, false, deflated (greyRows (512, 512, false, lastRow))));
    seed ("png-invalid-filter-seventh-pass", handMadePng (512, 512, 8, PNG_COLOR_TYPE_GRAY, true, deflated (greyRows (512, 512, true, seventhPass))));

    Bytes oneRowThenZeros { 0, 10, 20, 30 };
    oneRowThenZeros.resize (4 * 1024 * 1024);
    seed ("png-data-after-the-rows", handMadePng (1, 1, 8, PNG_COLOR_TYPE_RGB, false, deflated (oneRowThenZeros)));

    Bytes text { 'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0 };
    const auto packed = deflated (Bytes (512 * 1024, 'x'));
    text.insert (text.end(), packed.begin(), packed.end());
    const std::vector<std::pair<const char*, Bytes>> sideChunks (16, { "zTXt", text });
    seed ("png-compressed-text", handMadePng (1, 1, 8, PNG_COLOR_TYPE_RGB, false, deflated ({ 0, 10, 20, 30 }), sideChunks));

    seed ("png-claiming-16384", handMadePng (16384, 16384, 8, PNG_COLOR_TYPE_GRAY, false,
                                             deflated (greyRows (16384, 2, false, [] (int, uint32_t) { return uint8_t { 0 }; }))));
}
} // namespace pictureseeds
