#pragma once

// Seeds of the picture target: pictures as libpng and libjpeg write them, and crafted ones of
// each kind that once made the decoder work for what the file only claimed. Small, so that the
// fuzzer's mutations of them stay quick.

#include "support/PictureBytes.h"

#include <string>

namespace pictureseeds
{
using Seed = std::function<void (const std::string& name, const juce::MemoryBlock& bytes)>;

/** A sample for every pixel and channel, differing from its neighbours. */
inline uint8_t sampleOf (int x, int y, int channel) { return (uint8_t) (x * 7 + y * 13 + channel * 71 + x * y); }

/** Rows as a PNG of the header's format holds them, every byte of them varied. */
inline std::vector<std::vector<uint8_t>> pngRowsOf (const testsupport::PngHeader& header)
{
    const auto rowBytes = ((size_t) header.width * (size_t) testsupport::pngChannelsOf (header.colourType)
                           * (size_t) header.bitDepth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows ((size_t) header.height, std::vector<uint8_t> (rowBytes));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            rows[y][i] = sampleOf ((int) i, (int) y, 0);
    return rows;
}

inline void write (const Seed& seed)
{
    using namespace testsupport;

    // Sound PNGs: each filter type, palette, interlaced, 16 bits, text chunks.
    std::vector<png_color> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back ({ sampleOf (i, 0, 0), sampleOf (i, 1, 1), sampleOf (i, 2, 2) });
    const struct
    {
        const char* name;
        int bitDepth, colourType;
        bool interlaced;
        int filters;
        bool texts;
    } pngs[] = {
        { "png-filter-none", 8, PNG_COLOR_TYPE_RGB, false, PNG_FILTER_NONE, false },
        { "png-filter-sub", 8, PNG_COLOR_TYPE_RGB, false, PNG_FILTER_SUB, false },
        { "png-filter-up", 8, PNG_COLOR_TYPE_RGB, false, PNG_FILTER_UP, false },
        { "png-filter-average", 8, PNG_COLOR_TYPE_RGB, false, PNG_FILTER_AVG, false },
        { "png-filter-paeth", 8, PNG_COLOR_TYPE_RGB, false, PNG_FILTER_PAETH, false },
        { "png-every-filter-interlaced", 8, PNG_COLOR_TYPE_RGB_ALPHA, true, PNG_ALL_FILTERS, false },
        { "png-palette-interlaced", 8, PNG_COLOR_TYPE_PALETTE, true, -1, false },
        { "png-grey-1-bit-interlaced", 1, PNG_COLOR_TYPE_GRAY, true, -1, false },
        { "png-grey-alpha-16-bit", 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, -1, false },
        { "png-with-text", 8, PNG_COLOR_TYPE_RGB, false, -1, true },
        { "png-interlaced-with-text", 8, PNG_COLOR_TYPE_RGB, true, -1, true },
    };
    for (const auto& p : pngs)
    {
        PngHeader header;
        header.width = 21;
        header.height = 13;
        header.bitDepth = p.bitDepth;
        header.colourType = p.colourType;
        header.interlaced = p.interlaced;
        PngWriting how;
        how.filters = p.filters;
        how.texts = p.texts;
        seed (p.name, pngWrittenByLibpng (header, pngRowsOf (header),
                                          p.colourType == PNG_COLOR_TYPE_PALETTE ? palette : std::vector<png_color>(), how));
    }
    seed ("png-palette-with-transparency", pngOf (21, 13, PNG_FORMAT_RGBA_COLORMAP));

    // Sound JPEGs: baseline, the library's progressive scripts, arithmetic coding, restart
    // markers, and a long script of its own.
    const PixelAt pixelAt = [] (int x, int y) {
        return (uint32_t) sampleOf (x, y, 0) << 16 | (uint32_t) sampleOf (x, y, 1) << 8 | sampleOf (x, y, 2);
    };
    JpegWriting baseline, progressive, greyProgressive, arithmetic, restarts, longScript;
    progressive.progressive = greyProgressive.progressive = longScript.progressive = true;
    greyProgressive.grey = true;
    arithmetic.arithmetic = true;
    restarts.restartRows = 1;
    longScript.scans = 40;
    seed ("jpeg-baseline", jpegWrittenByLibjpeg (40, 24, pixelAt, baseline));
    seed ("jpeg-progressive", jpegWrittenByLibjpeg (40, 24, pixelAt, progressive));
    seed ("jpeg-grey-progressive", jpegWrittenByLibjpeg (40, 24, pixelAt, greyProgressive));
    seed ("jpeg-arithmetic", jpegWrittenByLibjpeg (40, 24, pixelAt, arithmetic));
    seed ("jpeg-restarts", jpegWrittenByLibjpeg (40, 24, pixelAt, restarts));
    seed ("jpeg-long-scan-script", jpegWrittenByLibjpeg (40, 24, pixelAt, longScript));

    // Sound JPEGs of four components: CMYK stored straight, inverted behind an Adobe marker,
    // and YCCK.
    seed ("jpeg-cmyk", cmykJpegOf (40, 24, pixelAt, false));
    seed ("jpeg-cmyk-adobe", cmykJpegOf (40, 24, pixelAt, true));
    seed ("jpeg-ycck", cmykJpegOf (40, 24, pixelAt, true, true));

    // Crafted: scans far beyond what an encoder writes, in plain sight and behind junk markers
    // in the coded data; a size the data does not hold; no coded data at all behind comments.
    seed ("jpeg-empty-scans", jpegOfEmptyScans (64, 300));
    EmptyScans restartScans;
    restartScans.acScans = 200;
    restartScans.restarts = true;
    seed ("jpeg-hidden-scans", jpegWithScansHidden (jpegOfEmptyScans (restartScans), { 0x02, 0xbf }));
    JpegWriting restartedScript;
    restartedScript.progressive = true;
    restartedScript.scans = 64;
    restartedScript.restartRows = 1;
    seed ("jpeg-script-behind-junk", jpegWithScansHidden (jpegWrittenByLibjpeg (40, 24, pixelAt, restartedScript), { 0x02, 0xbf }));
    seed ("jpeg-claiming-16384", jpegClaiming (jpegWrittenByLibjpeg (40, 24, pixelAt, baseline), 16384, 16384));
    JpegWriting arithmeticScript;
    arithmeticScript.arithmetic = arithmeticScript.progressive = true;
    arithmeticScript.scans = 64;
    seed ("jpeg-no-coded-data",
          jpegPaddedTo (jpegClaiming (jpegWithoutCodedData (jpegWrittenByLibjpeg (40, 24, pixelAt, arithmeticScript)), 4096, 4096), 8192));

    // Crafted PNGs: a filter type that does not exist in rows that are all there, data after
    // the rows, text that inflates far, and a size the data does not hold.
    PngHeader grey, interlacedGrey, pixel;
    grey.width = grey.height = 512;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    interlacedGrey = grey;
    interlacedGrey.interlaced = true;
    pixel.width = pixel.height = 1;
    seed ("png-invalid-filter-every-row", pngOfFilterBytes (grey, [] (int, int) { return uint8_t { 9 }; }));
    seed ("png-invalid-filter-last-row", pngOfFilterBytes (grey, [] (int, int row) { return uint8_t (row == 511 ? 9 : 0); }));
    seed ("png-invalid-filter-seventh-pass", pngOfFilterBytes (interlacedGrey, [] (int pass, int) { return uint8_t (pass == 6 ? 9 : 0); }));
    const juce::MemoryBlock row ("\0\x0a\x14\x1e", 4);
    seed ("png-data-after-the-rows", pngFileOf (pixel, zlibOfBytesThenZeros (row, 4 << 20)));
    seed ("png-compressed-text", pngFileOf (pixel, zlibOf (row), std::vector<PngChunk> (16, compressedTextChunk (false, 512 << 10))));
    seed ("png-claiming-16384", pngClaiming (16384, 16384));
}
} // namespace pictureseeds
