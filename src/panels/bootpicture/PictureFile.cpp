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
#include <zlib.h>

// Both libraries report a fatal error by calling a handler that must not return; each handler
// here jumps back to the setjmp of the function that called the library. Those functions hold
// only plain locals, so the jump skips no destructor; buffers are owned outside them.
//
// Nothing is allocated for a size the file only claims: the size must be one a picture can
// have, and the file must be long enough to hold that many pixels. A PNG's image data is
// inflated once through a small buffer, and its rows are taken only when it gives every byte
// they need, each row with a filter type libpng takes; nothing after the rows is inflated, and
// chunks that change no pixel are skipped unread. A JPEG is watched as libjpeg reads it: a scan
// beyond what an encoder writes is refused before it is decoded, and so are Huffman-coded blocks
// the coded data read so far cannot hold; its rows are taken as they are read. Both libraries
// are asked whether to stop between rows (and libjpeg between its steps through the scans).

namespace bootpicture
{
namespace
{
/** The largest sides taken, and the most bytes the decoded rows (4 bytes a pixel) may take:
    268 megapixels, beyond a 200-megapixel photo, a 16384 x 16384 picture or a long panorama. */
constexpr uint64_t largestSide = 65535;
constexpr uint64_t mostDecodedBytes = uint64_t { 1 } << 30;
constexpr uint64_t decodedPixelBytes = 4;

bool sizeCanBeReal (uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= largestSide && height <= largestSide
           && width * height * decodedPixelBytes <= mostDecodedBytes;
}

uint32_t bigEndian32 (const uint8_t* at)
{
    return (uint32_t (at[0]) << 24) | (uint32_t (at[1]) << 16) | (uint32_t (at[2]) << 8) | uint32_t (at[3]);
}

/** Where the rows lie in the inflated image data: for each pass of an interlaced picture that
    holds any pixel (the one pass of a picture that is not interlaced), the bytes of each of its
    rows (a filter byte and the packed pixels) and how many rows it has. */
struct PngRows
{
    uint64_t rowBytes[7] {};
    uint64_t rows[7] {};
    int passes = 0;
    uint64_t totalBytes = 0;
};

PngRows pngRowsOf (uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced)
{
    PngRows layout;
    const auto add = [&layout, bitsPerPixel] (uint64_t columns, uint64_t rows) {
        if (columns == 0 || rows == 0)
            return;
        layout.rowBytes[layout.passes] = 1 + (columns * bitsPerPixel + 7) / 8;
        layout.rows[layout.passes] = rows;
        layout.totalBytes += rows * layout.rowBytes[layout.passes];
        ++layout.passes;
    };
    if (! interlaced)
        add (width, height);
    else
        for (int pass = 0; pass < 7; ++pass)
            add (PNG_PASS_COLS (width, pass), PNG_PASS_ROWS (height, pass));
    return layout;
}

/** Follows the rows through the inflated bytes as they come out, and checks the filter byte
    that starts each: libpng refuses a row whose filter type does not exist. */
class PngFilterBytes
{
public:
    explicit PngFilterBytes (const PngRows& layout) : rows (layout) {}

    /** False when a row that starts among the bytes has a filter type that does not exist. */
    bool take (const uint8_t* bytes, size_t count)
    {
        for (size_t i = 0; i < count && pass < rows.passes;)
        {
            if (inRow == 0 && bytes[i] >= PNG_FILTER_VALUE_LAST)
                return false;
            const uint64_t step = std::min<uint64_t> (rows.rowBytes[pass] - inRow, count - i);
            i += static_cast<size_t> (step);
            inRow += step;
            if (inRow == rows.rowBytes[pass])
            {
                inRow = 0;
                if (++row == rows.rows[pass])
                {
                    row = 0;
                    ++pass;
                }
            }
        }
        return true;
    }

private:
    const PngRows& rows;
    int pass = 0;
    uint64_t row = 0, inRow = 0;
};

/** Whether the file's image data holds every row as libpng takes them: it inflates to at least
    the rows' bytes, every row's filter type exists, and the data after them is sound as far as
    libpng would check it once they are out (which the decoder does not let it do): each image
    data chunk whole with its checksum right, and the zlib stream ending with its own checksum
    right. The data is the first run of IDAT chunks, as libpng reads it; it is inflated once
    through a small buffer, up to the rows' last byte and at most one buffer beyond it: data
    that goes on longer after the rows is left unread, as libpng takes it with a warning. So
    this takes no memory for the rows and costs one inflation of their bytes, whatever follows
    them. */
bool pngRowsAreWhole (const uint8_t* data, size_t size, const PngRows& layout, const DecodeStop* stop)
{
    z_stream zlib {};
    if (inflateInit (&zlib) != Z_OK)
        return false;

    constexpr size_t signatureBytes = 8, chunkFrameBytes = 12;
    uint8_t out[16384];
    PngFilterBytes filters (layout);
    const uint64_t mostInflated = layout.totalBytes + sizeof (out);
    uint64_t inflated = 0;
    int result = Z_OK;
    bool inData = false, sound = true;
    const auto going = [&result] { return result == Z_OK || result == Z_BUF_ERROR; }; // the latter: it needs the next chunk
    for (size_t at = signatureBytes; sound && going() && inflated < mostInflated && at + 8 <= size;)
    {
        const uint64_t length = bigEndian32 (data + at);
        const bool imageData = std::memcmp (data + at + 4, "IDAT", 4) == 0;
        if (! imageData && inData)
            break;
        inData = imageData;
        if (imageData)
        {
            sound = length + chunkFrameBytes <= size - at
                    && crc32_z (0, data + at + 4, static_cast<z_size_t> (length + 4)) == bigEndian32 (data + at + 8 + length);
            zlib.next_in = const_cast<Bytef*> (data + at + 8);
            zlib.avail_in = static_cast<uInt> (length);
            // A full buffer may leave output behind in the inflater, so it is asked again. The
            // rows' bytes are taken to their last one exactly, so none of what follows is
            // taken for a row.
            bool full = false;
            while (sound && going() && inflated < mostInflated && (zlib.avail_in > 0 || full))
            {
                if (stopAsked (stop))
                {
                    sound = false;
                    break;
                }
                const uint64_t room = inflated < layout.totalBytes ? layout.totalBytes - inflated : mostInflated - inflated;
                zlib.next_out = out;
                zlib.avail_out = static_cast<uInt> (std::min<uint64_t> (sizeof (out), room));
                const uInt asked = zlib.avail_out;
                result = inflate (&zlib, Z_NO_FLUSH);
                const size_t produced = asked - zlib.avail_out;
                if (inflated < layout.totalBytes)
                    sound = filters.take (out, produced);
                inflated += produced;
                full = zlib.avail_out == 0;
            }
        }
        at += chunkFrameBytes + static_cast<size_t> (length);
    }
    inflateEnd (&zlib);
    return sound && inflated >= layout.totalBytes && (result == Z_STREAM_END || inflated >= mostInflated);
}

//==============================================================================
struct PngSource
{
    const uint8_t* data;
    size_t size;
    const DecodeStop* stop;
    size_t position;
    png_uint_32 height; ///< 0 until the rows are read
    bool rowsAreOut; ///< libpng asked for more after the last row, and was stopped
};

/** After the last row libpng would inflate the rest of the image data to its end, however long
    it goes on; pngRowsAreWhole has made the checks libpng makes there, so it is stopped when it
    asks for more. Its row number reaches the height at the end of a picture that is not
    interlaced, and its pass goes beyond the last at the end of one that is. */
void readPngBytes (png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*> (png_get_io_ptr (png));
    if (source->height > 0
        && (png_get_current_pass_number (png) > 6 || png_get_current_row_number (png) >= source->height))
    {
        source->rowsAreOut = true;
        png_error (png, "rows are out");
    }
    if (length > source->size - source->position)
        png_error (png, "file ends early");
    std::memcpy (out, source->data + source->position, length);
    source->position += length;
}

void pngFailed (png_structp png, png_const_charp) { png_longjmp (png, 1); }
void pngWarning (png_structp, png_const_charp) {}

/** After each row: a decode no longer wanted ends here. */
void pngRowDone (png_structp png, png_uint_32, int)
{
    if (stopAsked (static_cast<const PngSource*> (png_get_io_ptr (png))->stop))
        png_error (png, "stopped");
}

/** Reads the header and asks for 8-bit RGBA rows, whatever the file holds; false for a size no
    picture has, or image data that does not hold every row as libpng takes them. Chunks that
    do not change the pixels taken here (text, colour profiles, ...) are skipped unread. */
bool readPngHeader (png_structp png, png_infop info, PngSource* source, png_uint_32* width, png_uint_32* height,
                    bool* hasAlpha)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_set_read_fn (png, source, readPngBytes);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND.
    png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info (png, info);
    int bitDepth = 0, colourType = 0;
    png_get_IHDR (png, info, width, height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    const uint64_t bitsPerPixel = static_cast<uint64_t> (bitDepth) * png_get_channels (png, info);
    if (! sizeCanBeReal (*width, *height)
        || ! pngRowsAreWhole (source->data, source->size,
                              pngRowsOf (*width, *height, bitsPerPixel,
                                         png_get_interlace_type (png, info) != PNG_INTERLACE_NONE),
                              source->stop))
        return false;
    source->height = *height;
    *hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid (png, info, PNG_INFO_tRNS) != 0;

    if (bitDepth == 16)
        png_set_strip_16 (png);
    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8 || png_get_valid (png, info, PNG_INFO_tRNS) != 0)
        png_set_expand (png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);
    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_set_read_status_fn (png, pngRowDone);
    png_read_update_info (png, info);
    return png_get_rowbytes (png, info) == static_cast<png_size_t> (*width) * 4;
}

/** Nothing after the rows is read: see readPngBytes. */
bool readPngRows (png_structp png, png_bytepp rows, const PngSource* source)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return source->rowsAreOut;

    png_read_image (png, rows);
    return true;
}

DecodedPicture decodePng (const uint8_t* data, size_t size, const DecodeStop* stop)
{
    DecodedPicture picture;
    png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct (&png, nullptr, nullptr);
        return picture;
    }

    PngSource source { data, size, stop, 0, 0, false };
    png_uint_32 width = 0, height = 0;
    bool hasAlpha = false, decoded = false;
    if (! readPngHeader (png, info, &source, &width, &height, &hasAlpha))
        picture.end = stopAsked (stop) ? DecodeEnd::stopped : DecodeEnd::refused;
    else
    {
        try
        {
            // An interlaced picture's passes each fill every row. Taking a gigabyte of rows takes
            // a moment too.
            std::vector<std::vector<uint8_t>> rgba (height);
            std::vector<png_bytep> rows (height);
            for (size_t y = 0; y < height && ! stopAsked (stop); ++y)
            {
                rgba[y].resize (static_cast<size_t> (width) * decodedPixelBytes);
                rows[y] = rgba[y].data();
            }

            if (! stopAsked (stop) && readPngRows (png, rows.data(), &source))
            {
                picture.rows = std::move (rgba);
                decoded = true;
            }
            picture.end = decoded ? DecodeEnd::decoded : stopAsked (stop) ? DecodeEnd::stopped : DecodeEnd::refused;
        }
        catch (const std::bad_alloc&)
        {
            picture.end = DecodeEnd::tooLarge;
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
/** libjpeg's progressive scripts write 10 scans for a colour picture, 6 for grey and 18 for four
    components. A progressive file is decoded into coefficients for every block before the first
    row comes out, with a pass over the blocks of each scan, and a scan of an empty band costs a
    few hundred bytes however many blocks it covers: a scan beyond this many is refused before
    it is decoded. */
constexpr int mostJpegScans = 64;

/** What libjpeg may take for its own buffers, above all the coefficients of every block of a
    progressive or multi-scan file (128 bytes a block): 100 megapixels of four components, or
    268 megapixels of colour at 4:2:0. */
constexpr long mostJpegLibraryBytes = 1L << 30;

constexpr int bitsPerByte = 8;
constexpr unsigned fullValue = 255;

/** A Huffman-coded scan spends at least one bit on each block the first time a scan reaches
    it (a DC difference, or a DC and an end of block), so blocks are only held by as many bits
    of coded data. Arithmetic coding's adaptive coder spends far less than a bit on a block that
    repeats (a sound 16384 x 16384 picture of one colour takes a few hundred bytes), so no count
    of bytes tells a sound arithmetic-coded file from one of no data: such files are held to
    the scan count, the library's memory bound, the sizes taken and the stop alone. */
bool blocksAreHeld (uint64_t blocks, uint64_t codedBytes, bool arithmetic)
{
    return arithmetic || codedBytes * bitsPerByte >= blocks;
}

struct JpegErrors
{
    jpeg_error_mgr manager; // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    bool fileEnded = false; ///< the data ended with no end marker
    DecodeEnd end = DecodeEnd::refused; ///< why the decode jumped out
    uint64_t skippedBytes = 0; ///< bytes the library passed over looking for a marker
};

void jpegFailed (j_common_ptr common)
{
    auto* errors = reinterpret_cast<JpegErrors*> (common->err);
    const int code = errors->manager.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
        errors->end = DecodeEnd::tooLarge;
    std::longjmp (errors->jump, 1);
}

/** Warnings pass, as most damage in a JPEG only spoils some blocks; but coded data that ran out
    before the last block was cut short (a half-copied file, or one that claims more than it
    holds), and its blocks from there on would go out grey. A file that lacks only its end
    marker holds every block. */
void jpegNote (j_common_ptr common, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<JpegErrors*> (common->err);
    const auto* jpeg = reinterpret_cast<j_decompress_ptr> (common);
    switch (errors->manager.msg_code)
    {
        case JWRN_EXTRANEOUS_DATA: // junk before a marker (a restart's resync skips to it)
            errors->skippedBytes += static_cast<unsigned> (errors->manager.msg_parm.i[0]);
            return;

        case JWRN_HIT_MARKER: // Huffman-coded data needed bits beyond its end
            std::longjmp (errors->jump, 1);

        case JWRN_JPEG_EOF:
            errors->fileEnded = true;
            // The arithmetic decoder goes on with zeros at the end of its data without a word,
            // as a sound file may leave its last zero bytes out: a file that ends before the
            // decoder reached the last row of blocks was cut.
            if (jpeg->arith_code && jpeg->input_iMCU_row + 1 < jpeg->total_iMCU_rows)
                std::longjmp (errors->jump, 1);
            return;

        default:
            return;
    }
}

/** libjpeg's progress hook, called before each step it takes through the file: a row of blocks
    of a scan, the markers up to the next scan, or a row out. It sees what the library has read
    so far, and ends the decode when the library starts a scan beyond mostJpegScans, when the
    blocks its scans have reached are more than the coded data read for them holds, or when the
    decode is no longer wanted. Coded data is what the library read in the steps through rows
    of blocks, less what it skipped there looking for a restart marker; what it read in the
    steps through markers (tables, comments, other segments, anything it skipped) is not. */
struct JpegWatch
{
    jpeg_progress_mgr manager; // first, so the library's pointer to it is a pointer to this
    const uint8_t* data;
    size_t size;
    const DecodeStop* stop;
    int scan = -1; ///< the scan and row of blocks at the last step; none before the first
    JDIMENSION row = 0;
    size_t consumed = 0;
    uint64_t skipped = 0; ///< of the bytes the library had skipped by the last step
    uint64_t codedBytes = 0;
    JDIMENSION blockRowsReached[MAX_COMPONENTS] {}; ///< of each component, by any scan so far
};

/** How many of the file's bytes libjpeg has taken. At the end of the data the memory source
    hands out an end marker of its own. */
size_t consumedOf (const jpeg_decompress_struct* jpeg, const JpegWatch* watch)
{
    const auto at = reinterpret_cast<uintptr_t> (jpeg->src->next_input_byte);
    const auto start = reinterpret_cast<uintptr_t> (watch->data);
    if (at < start || at > start + watch->size)
        return watch->size;
    return static_cast<size_t> (at - start);
}

void jpegStep (j_common_ptr common)
{
    auto* watch = reinterpret_cast<JpegWatch*> (common->progress);
    auto* errors = reinterpret_cast<JpegErrors*> (common->err);
    const auto* jpeg = reinterpret_cast<j_decompress_ptr> (common);
    const size_t consumed = consumedOf (jpeg, watch);
    if (jpeg->input_scan_number == watch->scan && jpeg->input_iMCU_row > watch->row)
    {
        const uint64_t read = consumed - watch->consumed, skipped = errors->skippedBytes - watch->skipped;
        watch->codedBytes += read > skipped ? read - skipped : 0;
    }
    watch->scan = jpeg->input_scan_number;
    watch->row = jpeg->input_iMCU_row;
    watch->consumed = consumed;
    watch->skipped = errors->skippedBytes;

    // A row of blocks of the scan (an iMCU row) holds v_samp_factor rows of each of its
    // components, interleaved or not.
    for (int i = 0; i < jpeg->comps_in_scan; ++i)
    {
        const auto* component = jpeg->cur_comp_info[i];
        const auto rows = std::min<uint64_t> (uint64_t { jpeg->input_iMCU_row } * component->v_samp_factor,
                                              component->height_in_blocks);
        auto& reached = watch->blockRowsReached[component->component_index];
        reached = std::max (reached, static_cast<JDIMENSION> (rows));
    }
    uint64_t blocks = 0;
    for (int c = 0; c < jpeg->num_components; ++c)
        blocks += uint64_t { watch->blockRowsReached[c] } * jpeg->comp_info[c].width_in_blocks;

    if (stopAsked (watch->stop))
        errors->end = DecodeEnd::stopped;
    else if (jpeg->input_scan_number > mostJpegScans)
        errors->end = DecodeEnd::tooManyScans;
    else if (! blocksAreHeld (blocks, watch->codedBytes, jpeg->arith_code))
        errors->end = DecodeEnd::blocksNotHeld;
    else
        return;
    std::longjmp (errors->jump, 1);
}

/** Before anything is decoded: every component is in a scan, so the whole file must be able to
    hold every block as blocksAreHeld counts them. */
bool jpegCanHoldItsBlocks (const jpeg_decompress_struct* jpeg, size_t fileBytes)
{
    uint64_t blocks = 0;
    for (int i = 0; i < jpeg->num_components; ++i)
        blocks += uint64_t { jpeg->comp_info[i].width_in_blocks } * jpeg->comp_info[i].height_in_blocks;
    return blocksAreHeld (blocks, fileBytes, jpeg->arith_code);
}

/** Whether every bit of every coefficient arrived. A progressive file may leave some out, but
    one that ended without its end marker and did was cut between its scans. */
bool jpegHasEveryCoefficient (const jpeg_decompress_struct* jpeg)
{
    if (! jpeg->progressive_mode)
        return true;
    for (int i = 0; i < jpeg->num_components; ++i)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (jpeg->coef_bits[i][k] != 0)
                return false;
    return true;
}

bool isFourComponentColour (const jpeg_decompress_struct* jpeg)
{
    return jpeg->jpeg_color_space == JCS_CMYK || jpeg->jpeg_color_space == JCS_YCCK;
}

bool createJpeg (jpeg_decompress_struct* jpeg, JpegErrors* errors)
{
    if (setjmp (errors->jump) != 0)
        return false;

    jpeg_create_decompress (jpeg);
    jpeg->mem->max_memory_to_use = mostJpegLibraryBytes;
    return true;
}

bool readJpegHeader (jpeg_decompress_struct* jpeg, JpegErrors* errors, JpegWatch* watch)
{
    if (setjmp (errors->jump) != 0)
        return false;

    jpeg_mem_src (jpeg, watch->data, static_cast<unsigned long> (watch->size));
    if (jpeg_read_header (jpeg, TRUE) != JPEG_HEADER_OK || ! sizeCanBeReal (jpeg->image_width, jpeg->image_height))
        return false;
    if (! jpegCanHoldItsBlocks (jpeg, watch->size))
    {
        errors->end = DecodeEnd::blocksNotHeld;
        return false;
    }
    // Print workflows write CMYK (YCCK is converted to it by the library); the rows are made
    // RGB from it.
    const bool fourComponents = isFourComponentColour (jpeg);
    jpeg->out_color_space = fourComponents ? JCS_CMYK : JCS_RGB;
    jpeg->progress = &watch->manager;
    // A progressive file is read whole here, into coefficients for every block.
    jpeg_start_decompress (jpeg);
    if (errors->fileEnded && ! jpegHasEveryCoefficient (jpeg))
        return false;
    return jpeg->output_components == (fourComponents ? 4 : 3);
}

/** RGB from CMYK as the libraries that read such files make it: each colour is what its ink
    and the black leave of white, R = (255 - C)(255 - K) / 255. The files print workflows write
    store every value inverted (255 - C), and PIL and ImageMagick take every CMYK file so, with
    an Adobe marker or without one. In place: a CMYK pixel takes the 4 bytes of its RGBA pixel. */
void rgbaFromCmyk (uint8_t* row, size_t width)
{
    for (size_t i = 0; i < width; ++i)
    {
        uint8_t* pixel = row + i * decodedPixelBytes;
        const unsigned k = pixel[3];
        for (int channel = 0; channel < 3; ++channel)
            pixel[channel] = static_cast<uint8_t> ((pixel[channel] * k + fullValue / 2) / fullValue);
        pixel[3] = fullValue;
    }
}

/** RGB spread to RGBA from the end backwards. */
void rgbaFromRgb (uint8_t* row, size_t width)
{
    for (size_t i = width; i-- > 0;)
    {
        row[i * 4 + 3] = fullValue;
        row[i * 4 + 2] = row[i * 3 + 2];
        row[i * 4 + 1] = row[i * 3 + 1];
        row[i * 4 + 0] = row[i * 3 + 0];
    }
}

/** Reads the next row into the start of a new row of rgba (taken only now, so a file refused
    after a few rows has cost only those) and makes it RGBA. */
bool readJpegRow (jpeg_decompress_struct* jpeg, JpegErrors* errors, std::vector<std::vector<uint8_t>>* rgba)
{
    if (setjmp (errors->jump) != 0)
        return false;

    auto& row = rgba->emplace_back (static_cast<size_t> (jpeg->output_width) * decodedPixelBytes);
    JSAMPROW samples = row.data();
    if (jpeg_read_scanlines (jpeg, &samples, 1) != 1)
        return false;
    if (jpeg->out_color_space == JCS_CMYK)
        rgbaFromCmyk (row.data(), jpeg->output_width);
    else
        rgbaFromRgb (row.data(), jpeg->output_width);
    return true;
}

bool finishJpeg (jpeg_decompress_struct* jpeg, JpegErrors* errors)
{
    if (setjmp (errors->jump) != 0)
        return false;

    jpeg_finish_decompress (jpeg);
    return true;
}

DecodedPicture decodeJpeg (const uint8_t* data, size_t size, const DecodeStop* stop)
{
    DecodedPicture picture;
    jpeg_decompress_struct jpeg {};
    JpegErrors errors {};
    jpeg.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegNote;
    JpegWatch watch {};
    watch.manager.progress_monitor = jpegStep;
    watch.data = data;
    watch.size = size;
    watch.stop = stop;

    if (! createJpeg (&jpeg, &errors))
        return picture;

    if (readJpegHeader (&jpeg, &errors, &watch))
    {
        try
        {
            std::vector<std::vector<uint8_t>> rgba;
            bool read = true;
            while (read && jpeg.output_scanline < jpeg.output_height)
                read = readJpegRow (&jpeg, &errors, &rgba);
            if (read && finishJpeg (&jpeg, &errors))
            {
                picture.width = static_cast<int> (jpeg.output_width);
                picture.height = static_cast<int> (jpeg.output_height);
                picture.rows = std::move (rgba);
                errors.end = DecodeEnd::decoded;
            }
        }
        catch (const std::bad_alloc&)
        {
            errors.end = DecodeEnd::tooLarge;
        }
    }
    picture.end = errors.end;
    picture.scan = std::max (watch.scan, 0);
    picture.scanRows = watch.row;
    jpeg_destroy_decompress (&jpeg);
    return picture;
}
} // namespace

DecodedPicture decodePicture (const void* data, size_t size, const DecodeStop* stop)
{
    const auto* bytes = static_cast<const uint8_t*> (data);
    if (bytes == nullptr)
        return {};
    if (size >= 8 && png_sig_cmp (bytes, 0, 8) == 0)
        return decodePng (bytes, size, stop);
    if (size >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff)
        return decodeJpeg (bytes, size, stop);
    return {};
}
} // namespace bootpicture
