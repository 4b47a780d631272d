#include "panels/bootpicture/PictureFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <png.h>

// Both libraries report a fatal error by calling a handler that must not return; each handler
// here jumps back to the setjmp of the function that called the library. Those functions hold
// only plain locals, so the jump skips no destructor; buffers are allocated outside them.

namespace bootpicture
{
namespace
{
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

/** Reads the header and asks for 8-bit RGBA rows, whatever the file holds. */
bool readPngHeader (png_structp png, png_infop info, PngSource* source, png_uint_32* width, png_uint_32* height,
                    bool* hasAlpha)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, source, readPngBytes);
    png_read_info (png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, width, height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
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
};

void jpegFailed (j_common_ptr common) { std::longjmp (reinterpret_cast<JpegErrors*> (common->err)->jump, 1); }
void jpegMessage (j_common_ptr) {}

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
    if (jpeg_read_header (jpeg, TRUE) != JPEG_HEADER_OK)
        return false;
    jpeg->out_color_space = JCS_RGB;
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
    errors.manager.output_message = jpegMessage;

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
