#include "panels/bootpicture/PictureFile.h"

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>

#include <jpeglib.h>
// jpeglib.h first: jerror.h needs its types.
#include <jerror.h>
#include <png.h>

// Both libraries report a fatal error by calling a handler that must not return; each handler
// here jumps back to the setjmp of the function that called the library. Those functions hold
// only plain locals, so the jump skips no destructor; buffers are allocated outside them.
//
// Nothing is allocated for a size the file only claims: the size must be one a picture can
// have, and the file must be long enough to hold that many pixels.

namespace bootpicture
{
namespace
{
/** The largest sides and pixel count taken: beyond a 200-megapixel photo or a long panorama. */
constexpr uint64_t largestSide = 65535;
constexpr uint64_t largestPixelCount = uint64_t { 1 } << 28;

/** Deflate writes at least two bits for a run of 258 bytes, so no data inflates more. */
constexpr uint64_t deflateMostRatio = 1032;

bool sizeCanBeReal (uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= largestSide && height <= largestSide
           && width * height <= largestPixelCount;
}

uint32_t bigEndian32 (const uint8_t* at)
{
    return (uint32_t (at[0]) << 24) | (uint32_t (at[1]) << 16) | (uint32_t (at[2]) << 8) | uint32_t (at[3]);
}

/** Bytes the file's image data chunks hold, as far as the file goes. */
uint64_t pngImageDataBytes (const uint8_t* data, size_t size)
{
    constexpr size_t signatureBytes = 8, chunkFrameBytes = 12;
    uint64_t total = 0;
    for (size_t at = signatureBytes; at + 8 <= size;)
    {
        const uint64_t length = bigEndian32 (data + at);
        const auto* type = data + at + 4;
        if (std::memcmp (type, "IDAT", 4) == 0)
            total += std::min<uint64_t> (length, size - at - 8);
        if (std::memcmp (type, "IEND", 4) == 0 || length > size - at - 8)
            break;
        at += chunkFrameBytes + static_cast<size_t> (length);
    }
    return total;
}

//==============================================================================
struct PngSource
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

void readPngBytes (png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*> (png_get_io_ptr (png));
    if (length > source->size - source->position)
        png_error (png, "file ends early");
    std::memcpy (out, source->data + source->position, length);
    source->position += length;
}

void pngFailed (png_structp png, png_const_charp) { png_longjmp (png, 1); }
void pngWarning (png_structp, png_const_charp) {}

/** Reads the header and asks for 8-bit RGBA rows, whatever the file holds; false for a size no
    picture has, or more pixels than the file's image data can hold. */
bool readPngHeader (png_structp png, png_infop info, PngSource* source, png_uint_32* width, png_uint_32* height,
                    bool* hasAlpha)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, source, readPngBytes);
    png_read_info (png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, width, height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    const uint64_t bitsPerPixel = static_cast<uint64_t> (bitDepth) * png_get_channels (png, info);
    const uint64_t pixelBytes = uint64_t { *width } * *height * bitsPerPixel / 8;
    if (! sizeCanBeReal (*width, *height)
        || pngImageDataBytes (source->data, source->size) * deflateMostRatio < pixelBytes)
        return false;
    *hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;

    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_read_update_info (png, info);
    return png_get_rowbytes (png, info) == static_cast<png_size_t> (*width) * 4;
}

bool readPngRows (png_structp png, png_bytepp rows)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_image (png, rows);
    png_read_end (png, nullptr);
    return true;
}

DecodedPicture decodePng (const uint8_t* data, size_t size)
{
    DecodedPicture picture;
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return picture;
    }

    PngSource source { data, size, 0 };
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false, decoded = false;
    if (readPngHeader (png, info, &source, &width, &height, &hasAlpha))
    {
        try
        {
            std::vector<uint8_t> rgba (static_cast<size_t> (width) * height * 4);
            std::vector<png_bytep> rows (height);
            for (size_t y = 0; y < height; ++y)
                rows[y] = rgba.data() + y * width * 4;

            if (readPngRows (png, rows.data()))
            {
                picture.rgba = std::move (rgba);
                decoded = true;
            }
        }
        catch (const std::bad_alloc&)
        {
        }
    }
    png_destroy_read_struct (&png, &info, nullptr);

    if (decoded)
    {
        picture.width = static_cast<int> (width);
        picture.height = static_cast<int> (height);
        picture.hasAlpha = hasAlpha;
    }
    return picture;
}

//==============================================================================
struct JpegErrors
{
    jpeg_error_mgr manager; // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    bool rowsRead = false;
};

void jpegFailed (j_common_ptr common) { std::longjmp (reinterpret_cast<JpegErrors*> (common->err)->jump, 1); }

/** Warnings pass, as most damage in a JPEG only spoils some blocks; but a file that ends before
    its last row was cut off (a half-copied file), and its rows would go out half grey. */
void jpegNote (j_common_ptr common, int level)
{
    auto* errors = reinterpret_cast<JpegErrors*> (common->err);
    if (level < 0 && errors->manager.msg_code == JWRN_JPEG_EOF && ! errors->rowsRead)
        std::longjmp (errors->jump, 1);
}

/** A Huffman-coded scan spends at least one bit on every block of the components it holds, so
    the file must hold a bit for each block of its smallest component. Arithmetic coding has no
    such floor. */
bool jpegCanHoldItsBlocks (const jpeg_decompress_struct* jpeg, size_t fileBytes)
{
    if (jpeg->arith_code)
        return true;
    uint64_t fewestBlocks = UINT64_MAX;
    for (int i = 0; i < jpeg->num_components; ++i)
        fewestBlocks = std::min (fewestBlocks, uint64_t { jpeg->comp_info[i].width_in_blocks }
                                                   * jpeg->comp_info[i].height_in_blocks);
    return uint64_t { fileBytes } * 8 >= fewestBlocks;
}

bool createJpeg (jpeg_decompress_struct* jpeg, JpegErrors* errors)
{
    if (setjmp (errors->jump) != 0)
        return false;

    jpeg_create_decompress (jpeg);
    return true;
}

bool readJpegHeader (jpeg_decompress_struct* jpeg, JpegErrors* errors, const uint8_t* data, size_t size)
{
    if (setjmp (errors->jump) != 0)
        return false;

    jpeg_mem_src (jpeg, data, static_cast<unsigned long> (size));
    if (jpeg_read_header (jpeg, TRUE) != JPEG_HEADER_OK || ! sizeCanBeReal (jpeg->image_width, jpeg->image_height)
        || ! jpegCanHoldItsBlocks (jpeg, size))
        return false;
    jpeg->out_color_space = JCS_RGB;
    // A progressive file is read whole here, into coefficients for every block.
    jpeg_start_decompress (jpeg);
    return jpeg->output_components == 3;
}

/** Reads the RGB rows into the top of rgba and spreads them to RGBA from the end backwards. */
bool readJpegRows (jpeg_decompress_struct* jpeg, JpegErrors* errors, uint8_t* rgba)
{
    if (setjmp (errors->jump) != 0)
        return false;

    const size_t width = jpeg->output_width;
    const size_t height = jpeg->output_height;
    while (jpeg->output_scanline < jpeg->output_height)
    {
        JSAMPROW row = rgba + static_cast<size_t> (jpeg->output_scanline) * width * 3;
        if (jpeg_read_scanlines (jpeg, &row, 1) != 1)
            return false;
    }
    errors->rowsRead = true; // a file that lacks only its end marker holds every row
    jpeg_finish_decompress (jpeg);

    for (size_t i = width * height; i-- > 0;)
    {
        rgba[i * 4 + 3] = 0xff;
        rgba[i * 4 + 2] = rgba[i * 3 + 2];
        rgba[i * 4 + 1] = rgba[i * 3 + 1];
        rgba[i * 4 + 0] = rgba[i * 3 + 0];
    }
    return true;
}

DecodedPicture decodeJpeg (const uint8_t* data, size_t size)
{
    DecodedPicture picture;
    jpeg_decompress_struct jpeg {};
    JpegErrors errors {};
    jpeg.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegNote;

    if (! createJpeg (&jpeg, &errors))
        return picture;

    if (readJpegHeader (&jpeg, &errors, data, size))
    {
        try
        {
            std::vector<uint8_t> rgba (static_cast<size_t> (jpeg.output_width) * jpeg.output_height * 4);
            if (readJpegRows (&jpeg, &errors, rgba.data()))
            {
                picture.width = static_cast<int> (jpeg.output_width);
                picture.height = static_cast<int> (jpeg.output_height);
                picture.rgba = std::move (rgba);
            }
        }
        catch (const std::bad_alloc&)
        {
        }
    }
    jpeg_destroy_decompress (&jpeg);
    return picture;
}
} // namespace

DecodedPicture decodePicture (const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr)
        return {};
    if (size >= 8 && png_sig_cmp (bytes, 0, 8) == 0)
        return decodePng (bytes, size);
    if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return decodeJpeg (bytes, size);
    return {};
}
} // namespace bootpicture
