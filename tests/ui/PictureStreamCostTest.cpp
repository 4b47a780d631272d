#include <gtest/gtest.h>

#include "panels/bootpicture/BootPictureRules.h"
#include "panels/bootpicture/PictureFile.h"
#include "support/ChildRun.h"
#include "support/PictureBytes.h"
#include "support/Pipes.h"
#include "support/Waits.h"

// After PictureBytes.h, which brings jpeglib.h: jerror.h needs its types.
#include <jerror.h>

#include <cmath>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// What a pick costs by what it is made of, not only by its bytes, and what a pick decodes to
// from a file and from a named pipe: the same bytes are the same picture, or refused, from both.

namespace
{
using bootpicture::DecodeEnd;
using testsupport::FedPipe;
using testsupport::firstBytes;
using testsupport::PngHeader;
using testsupport::pngChunkOf;
using testsupport::pngStartOf;

/** For failure messages: the ends in the order the header lists them. */
const char* streamEndName (DecodeEnd end)
{
    static const char* const names[] = { "decoded", "refused", "too large", "too many scans", "blocks not held", "overlong", "stopped" };
    return names[(size_t) end];
}

/** Runs the step in a process of its own, which the system ends once it has used a second of
    processor time beyond `mostSeconds`: a decode that runs away fails within that, whatever the
    load. Stopped by the clock only if it hangs. */
template <typename Step>
testsupport::InChild runWithinProcessorTime (Step step, double mostSeconds)
{
    return testsupport::runInChild ([&step, mostSeconds] {
        const auto seconds = (rlim_t) std::ceil (mostSeconds) + 1;
        const rlimit processor { seconds, seconds + 1 }, noCore { 0, 0 };
        setrlimit (RLIMIT_CORE, &noCore);
        setrlimit (RLIMIT_CPU, &processor);
        return step();
    }, 4 * waits::deadlineMs);
}

juce::File streamTestFile (const juce::String& name)
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("marovista-boot-test")
                    .getChildFile (juce::String ((int) ::getpid()) + "-" + name);
    file.getParentDirectory().createDirectory();
    return file;
}

/** How a run of runWithinProcessorTime ended, for a failure message. */
std::string endOfBoundRun (const testsupport::InChild& run)
{
    return run.crashSignal == SIGXCPU ? "was ended at its processor-time bound" : run.howItEnded();
}

/** A chunk of no data that no reader knows and none needs (its type's first letter small). */
juce::MemoryBlock emptyAncillaryChunk() { return pngChunkOf ("prVt", {}); }
} // namespace

TEST (BootPictureStreams, EmptyImageDataChunksWithoutEndCostLessThanASoundPictureOfTheirSize)
{
    // libpng reads a chunk as its length and type, its data and its checksum: empty image data
    // chunks cost it work by their number, each for 12 bytes. Read from a pipe up to what the
    // picture's rows may take, they took 130 to 260 s of processor time, a system call or two for
    // each read. Compared with the cheapest sound picture of the size to decode: 8-bit RGB, the
    // fastest compression, no filters, measured here on the same machine and load.
    constexpr int side = 16384;
    const auto soundFile = streamTestFile ("sound-16384.png");
    {
        const auto bytes = testsupport::largePngWrittenByLibpng (side, side, true);
        ASSERT_TRUE (soundFile.replaceWithData (bytes.getData(), bytes.getSize()));
    }
    const auto sound = testsupport::runInChild ([&soundFile] {
        return bootpicture::loadPicture (soundFile).getBounds() == juce::Rectangle<int> (side, side);
    }, 4 * waits::deadlineMs);
    soundFile.deleteFile();
    ASSERT_TRUE (sound.ended) << "the sound picture's decode " << sound.howItEnded();
    ASSERT_TRUE (sound.answer) << "the sound picture did not decode";

    PngHeader header;
    header.width = header.height = side;
    FedPipe pipe ("empty-image-data", pngStartOf (header), FedPipe::Then::repeatForever, 0, pngChunkOf ("IDAT", {}));
    ASSERT_TRUE (pipe.isReady());
    const auto endless = runWithinProcessorTime ([&pipe] { return ! bootpicture::loadPicture (pipe.getFile()).isValid(); },
                                                 sound.processorSeconds);
    EXPECT_TRUE (endless.ended) << "the decode " << endOfBoundRun (endless) << " (the sound picture took "
                                << sound.processorSeconds << " s of processor time)";
    EXPECT_TRUE (endless.answer) << "it decoded";
    EXPECT_LT (endless.processorSeconds, sound.processorSeconds);
}

TEST (BootPictureStreams, PipesOfChunksThatCarryNothingEndWithinASecondOfProcessorTime)
{
    // Before its image data a PNG may take 64 MiB; within it, twice its rows' bytes and a
    // megabyte. Each stream ends there, refused, within a second of processor time: the
    // ancillary chunks took 11.6 s, a system call or two for each read libpng asked for; the
    // empty deflate blocks 0.05 s, and 11.5 s without the image data's bound. What the pipe's
    // writer got rid of tells where the decode gave up: the pipe, the decoder's buffer and the
    // writer's block in hand hold a megabyte at most beyond it.
    constexpr double mostProcessorSeconds = 1.0;
    constexpr uint64_t slack = 1 << 20;
    PngHeader large, tiny, rgb1024;
    large.width = large.height = 16384;
    tiny.width = tiny.height = 1;
    rgb1024.width = rgb1024.height = 1024;
    const uint64_t rowBytes1024 = 1024 * (1 + 1024 * 3);
    // A zlib header, then image data chunks of empty stored blocks, 65,535 bytes each.
    juce::MemoryOutputStream deflateStart;
    deflateStart << pngStartOf (rgb1024) << pngChunkOf ("IDAT", juce::MemoryBlock ("\x78\x01", 2));
    const struct
    {
        const char* name;
        juce::MemoryBlock first, repeated;
        uint64_t mostFedBytes;
    } streams[] = {
        { "a 16384 x 16384 header, then empty ancillary chunks", pngStartOf (large), emptyAncillaryChunk(),
          (uint64_t { 64 } << 20) + slack },
        { "a 1 x 1 header, then empty ancillary chunks", pngStartOf (tiny), emptyAncillaryChunk(),
          (uint64_t { 64 } << 20) + slack },
        { "a 1024 x 1024 header, then image data of empty deflate blocks", testsupport::bytesOf (deflateStart),
          pngChunkOf ("IDAT", testsupport::emptyDeflateBlocks (13107)), 2 * rowBytes1024 + (1 << 20) + slack },
    };
    for (const auto& stream : streams)
    {
        SCOPED_TRACE (stream.name);
        FedPipe pipe ("empty-chunks", stream.first, FedPipe::Then::repeatForever, 0, stream.repeated);
        ASSERT_TRUE (pipe.isReady());
        const auto result = runWithinProcessorTime ([&pipe] { return ! bootpicture::loadPicture (pipe.getFile()).isValid(); },
                                                    mostProcessorSeconds);
        EXPECT_TRUE (result.ended) << "the decode " << endOfBoundRun (result);
        EXPECT_TRUE (result.answer) << "it decoded";
        EXPECT_LT (result.processorSeconds, mostProcessorSeconds);
        pipe.close();
        EXPECT_LT (pipe.bytesWritten(), stream.mostFedBytes);
    }
}

TEST (BootPictureStreams, AFileOfMillionsOfEmptyChunksBeforeItsPictureCostsWhatTheSameBytesCostFromMemory)
{
    // 15 MB of empty ancillary chunks, 1.3 million, before a sound 1024 x 1024 picture: within
    // what metadata may take, so the picture decodes. Each read of a chunk was a system call: 1.7 s
    // of processor time from the file, against 0.1 s for the same bytes from memory. Read a
    // buffer at a time, the file costs what the bytes cost from memory, measured here in the same
    // build and on the same load (twice that and 50 ms at the most).
    const auto picture = testsupport::pngOf (1024, 1024, PNG_FORMAT_RGB);
    constexpr size_t chunks = 15 * 1024 * 1024 / 12;
    const auto bytes = testsupport::pngWithBytesAfterHeader (picture, testsupport::repeatedBytes (emptyAncillaryChunk(), chunks));
    const auto fromMemory = testsupport::runInChild ([&bytes] {
        return bootpicture::decodePicture (bytes.getData(), bytes.getSize()).width == 1024;
    }, 4 * waits::deadlineMs);
    ASSERT_TRUE (fromMemory.ended) << "the decode from memory " << fromMemory.howItEnded();
    ASSERT_TRUE (fromMemory.answer) << "it did not decode from memory";

    const auto file = streamTestFile ("empty-chunks-then-picture.png");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    const double mostProcessorSeconds = 2 * fromMemory.processorSeconds + 0.05;
    const auto result = runWithinProcessorTime ([&file] {
        return bootpicture::loadPicture (file).getBounds() == juce::Rectangle<int> (1024, 1024);
    }, mostProcessorSeconds);
    file.deleteFile();
    EXPECT_TRUE (result.ended) << "the decode " << endOfBoundRun (result);
    EXPECT_TRUE (result.answer) << "it did not decode";
    EXPECT_LT (result.processorSeconds, mostProcessorSeconds) << "from memory: " << fromMemory.processorSeconds << " s";

    const auto decoded = bootpicture::decodePicture (bytes.getData(), bytes.getSize());
    const auto alone = bootpicture::decodePicture (picture.getData(), picture.getSize());
    ASSERT_EQ (alone.end, DecodeEnd::decoded);
    EXPECT_TRUE (decoded.rows == alone.rows) << "the chunks changed the pixels";
}

namespace
{
/** How a pick's decode ended, and its pixels (straight RGBA, rows from the top) when decoded. */
struct PickOutcome
{
    DecodeEnd end = DecodeEnd::refused;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    bool decoded() const { return end == DecodeEnd::decoded; }
};

/** The picture in one block, taken when the first row comes. */
class OutcomePixels final : public bootpicture::PictureTarget
{
public:
    explicit OutcomePixels (std::vector<uint8_t>& p) : pixels (p) {}

    bool allocate (int w, int h, bool, bootpicture::RowLayout& layout) override
    {
        rowBytes = (size_t) w * 4;
        rows = (size_t) h;
        layout = {};
        return true;
    }

    uint8_t* row (int y) override
    {
        if (pixels.empty())
            pixels.resize (rowBytes * rows);
        return pixels.data() + (size_t) y * rowBytes;
    }

    void rowDone (int) override {}

private:
    std::vector<uint8_t>& pixels;
    size_t rowBytes = 0, rows = 0;
};

PickOutcome outcomeOfSource (bootpicture::PictureSource& source)
{
    PickOutcome outcome;
    OutcomePixels target (outcome.pixels);
    const auto report = bootpicture::decodePicture (source, target);
    outcome.end = report.end;
    outcome.width = report.width;
    outcome.height = report.height;
    if (! outcome.decoded())
        outcome.pixels.clear();
    return outcome;
}

/** The bytes picked as a file (written to `file`). */
PickOutcome decodedFromFile (const juce::MemoryBlock& bytes, const juce::File& file)
{
    if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
    {
        ADD_FAILURE() << "the file could not be written";
        return {};
    }
    bootpicture::FileSource source (file.getFullPathName().toRawUTF8(), nullptr);
    return outcomeOfSource (source);
}

/** The bytes picked as a named pipe whose writer comes once the pick is open, writes them all at
    once and goes: the pipe is read as it comes, up to its end. The writer comes after the
    opening, as a reader that opened after a writer had gone would wait for the next one. */
PickOutcome decodedFromPipe (const juce::MemoryBlock& bytes, const testsupport::NamedPipe& pipe)
{
    const auto path = pipe.getFile().getFullPathName();
    bootpicture::FileSource source (path.toRawUTF8(), nullptr);
    const int writer = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (! source.isOpen() || writer < 0)
    {
        ADD_FAILURE() << "the pipe could not be opened";
        if (writer >= 0)
            ::close (writer);
        return {};
    }
    if (bytes.getSize() > (size_t) ::fcntl (writer, F_GETPIPE_SZ))
        (void) ::fcntl (writer, F_SETPIPE_SZ, (int) bytes.getSize());
    const auto written = ::write (writer, bytes.getData(), bytes.getSize());
    ::close (writer);
    if (written != (ssize_t) bytes.getSize())
    {
        ADD_FAILURE() << "the pipe holds " << written << " of " << bytes.getSize() << " bytes";
        return {};
    }
    return outcomeOfSource (source);
}

//==============================================================================
/** What libjpeg's own decoder makes of a JPEG: its pixels (straight RGBA, as the decoder here
    gives them), how many scans it read, and where it met the end of the data, if it did (its
    warning of a premature end): the scan and the row of blocks it was in. */
struct LibjpegDecode
{
    bool decoded = false;
    std::vector<uint8_t> pixels;
    int scans = 0;
    bool endMet = false;
    int endScan = 0;
    JDIMENSION endRow = 0, rowsOfBlocks = 0;
};

struct LibjpegRun
{
    jpeg_error_mgr manager; // first, so the library's pointer to it is a pointer to this
    std::jmp_buf jump;
    LibjpegDecode* decode;
};

void libjpegRunFailed (j_common_ptr common) { std::longjmp (reinterpret_cast<LibjpegRun*> (common->err)->jump, 1); }

void libjpegRunNote (j_common_ptr common, int level)
{
    auto* run = reinterpret_cast<LibjpegRun*> (common->err);
    if (level >= 0 || run->manager.msg_code != JWRN_JPEG_EOF || run->decode->endMet)
        return;
    const auto* jpeg = reinterpret_cast<j_decompress_ptr> (common);
    run->decode->endMet = true;
    run->decode->endScan = jpeg->input_scan_number;
    run->decode->endRow = jpeg->input_iMCU_row;
    run->decode->rowsOfBlocks = jpeg->total_iMCU_rows;
}

/** Plain locals only: the error handler jumps back to the setjmp here. */
bool runLibjpeg (jpeg_decompress_struct* jpeg, LibjpegRun* run, const juce::MemoryBlock* bytes)
{
    if (setjmp (run->jump) != 0)
        return false;
    jpeg_mem_src (jpeg, static_cast<const unsigned char*> (bytes->getData()), (unsigned long) bytes->getSize());
    jpeg_read_header (jpeg, TRUE);
    jpeg->out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress (jpeg);
    auto& pixels = run->decode->pixels;
    const size_t rowBytes = (size_t) jpeg->output_width * 4;
    pixels.assign (rowBytes * jpeg->output_height, 0);
    while (jpeg->output_scanline < jpeg->output_height)
    {
        JSAMPROW row = pixels.data() + jpeg->output_scanline * rowBytes;
        jpeg_read_scanlines (jpeg, &row, 1);
    }
    run->decode->scans = jpeg->input_scan_number;
    return true;
}

LibjpegDecode decodedByLibjpeg (const juce::MemoryBlock& bytes)
{
    LibjpegDecode decode;
    jpeg_decompress_struct jpeg {};
    LibjpegRun run {};
    run.decode = &decode;
    jpeg.err = jpeg_std_error (&run.manager);
    run.manager.error_exit = libjpegRunFailed;
    run.manager.emit_message = libjpegRunNote;
    jpeg_create_decompress (&jpeg);
    decode.decoded = runLibjpeg (&jpeg, &run, &bytes);
    jpeg_destroy_decompress (&jpeg);
    return decode;
}

/** The lengths a JPEG can be cut to within the coded data of the last row of blocks of its last
    scan, as libjpeg's decoder finds them: from the first byte it does not read before that row
    to the last before the end marker. */
std::vector<size_t> cutsInTheLastRowOfBlocks (const juce::MemoryBlock& jpeg)
{
    const int lastScan = decodedByLibjpeg (jpeg).scans;
    std::vector<size_t> cuts;
    for (size_t cut = jpeg.getSize() - 2; cut-- > 0;)
    {
        const auto decode = decodedByLibjpeg (firstBytes (jpeg, cut));
        if (! decode.endMet || decode.endScan != lastScan || decode.endRow + 1 != decode.rowsOfBlocks)
            break;
        cuts.push_back (cut);
    }
    return cuts;
}

/** A picture of fine detail everywhere, so every row of blocks takes coded data. */
uint32_t detailedPixelAt (int x, int y)
{
    const auto grain = (uint32_t) ((x * 7919 + y * 104729) ^ (x * y)) & 0x0f;
    return (uint32_t) ((x * 5 + grain) & 0xff) << 16 | (uint32_t) ((y * 3 + grain * 2) & 0xff) << 8
           | (uint32_t) ((x * y / 4 + grain) & 0xff);
}
} // namespace

TEST (BootPictureStreams, ArithmeticJpegsCutInTheirLastRowOfBlocksAreRefusedFromAFileAndFromAPipe)
{
    // The arithmetic decoder goes on with zeros where its data ends without a word, as its
    // encoder leaves its last zero bytes out for the marker after them to stand for: a file cut
    // in its last row of blocks decoded with wrong blocks there. libjpeg's own decoder says
    // the data ended early at every one of these cuts. Each is picked as a file and as a pipe.
    const testsupport::NamedPipe pipe ("cut-arithmetic");
    ASSERT_TRUE (pipe.isReady());
    const auto file = streamTestFile ("cut-arithmetic.jpg");
    for (const bool progressive : { false, true })
        for (const int lumaSide : { 2, 1 })
            for (const int restartMcus : { 0, 2 })
            {
                const auto name = juce::String (progressive ? "progressive" : "sequential")
                                  + (lumaSide == 2 ? ", 4:2:0" : ", 4:4:4")
                                  + (restartMcus > 0 ? ", a restart every 2 MCUs" : "");
                SCOPED_TRACE (name);
                testsupport::JpegWriting how;
                how.arithmetic = true;
                how.progressive = progressive;
                how.lumaWide = how.lumaHigh = lumaSide;
                how.restartMcus = restartMcus;
                const auto jpeg = testsupport::jpegWrittenByLibjpeg (64, 48, detailedPixelAt, how);
                const auto byLibjpeg = decodedByLibjpeg (jpeg);
                ASSERT_TRUE (byLibjpeg.decoded && ! byLibjpeg.endMet);

                // Whole, it decodes as libjpeg decodes it.
                for (const auto& whole : { decodedFromFile (jpeg, file), decodedFromPipe (jpeg, pipe) })
                {
                    EXPECT_EQ (streamEndName (whole.end), std::string ("decoded"));
                    EXPECT_TRUE (whole.pixels == byLibjpeg.pixels) << "pixels other than libjpeg's";
                }

                const auto cuts = cutsInTheLastRowOfBlocks (jpeg);
                ASSERT_GE (cuts.size(), 16u) << "the last row of blocks holds little coded data";
                int taken = 0;
                for (const auto cut : cuts)
                {
                    const auto bytes = firstBytes (jpeg, cut);
                    const auto fromFile = decodedFromFile (bytes, file), fromPipe = decodedFromPipe (bytes, pipe);
                    if (fromFile.end == DecodeEnd::refused && fromPipe.end == DecodeEnd::refused)
                        continue;
                    if (++taken <= 3)
                        ADD_FAILURE() << "cut to " << cut << " of " << jpeg.getSize() << " bytes: from a file "
                                      << streamEndName (fromFile.end) << ", from a pipe " << streamEndName (fromPipe.end);
                }
                EXPECT_EQ (taken, 0) << "of " << cuts.size() << " cuts, from " << cuts.back() << " to " << cuts.front()
                                     << " bytes";
            }
    file.deleteFile();
}

namespace
{
/** Where each image data chunk of a PNG starts (its length), and its data's length. */
std::vector<std::pair<size_t, size_t>> imageDataChunksOf (const juce::MemoryBlock& png)
{
    const auto* bytes = static_cast<const uint8_t*> (png.getData());
    std::vector<std::pair<size_t, size_t>> chunks;
    for (size_t at = 8; at + 12 <= png.getSize();)
    {
        const size_t length = (size_t) bytes[at] << 24 | (size_t) bytes[at + 1] << 16 | (size_t) bytes[at + 2] << 8 | bytes[at + 3];
        if (std::memcmp (bytes + at + 4, "IDAT", 4) == 0)
            chunks.emplace_back (at, length);
        at += 12 + length;
    }
    return chunks;
}

/** A PNG as libpng writes it, in image data chunks of 1000 bytes, its samples random bytes. */
juce::MemoryBlock streamTestPng (const PngHeader& header, juce::int64 seed)
{
    const auto rowBytes = (size_t) header.width * (size_t) testsupport::pngChannelsOf (header.colourType)
                          * (size_t) header.bitDepth / 8;
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < header.height; ++y)
    {
        const auto row = testsupport::randomBytes (rowBytes, seed * 1000 + y);
        rows.emplace_back (static_cast<const uint8_t*> (row.getData()), static_cast<const uint8_t*> (row.getData()) + rowBytes);
    }
    return testsupport::pngWrittenByLibpng (header, rows);
}

/** The kinds of PNG the stream tests pick: 8-bit RGB, interlaced 8-bit RGBA, 16-bit grey. */
std::vector<std::pair<const char*, PngHeader>> streamTestPngKinds()
{
    PngHeader rgb, interlacedRgba, grey16;
    rgb.width = 64;
    rgb.height = 48;
    interlacedRgba.width = 48;
    interlacedRgba.height = 32;
    interlacedRgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    interlacedRgba.interlaced = true;
    grey16.width = grey16.height = 40;
    grey16.colourType = PNG_COLOR_TYPE_GRAY;
    grey16.bitDepth = 16;
    return { { "8-bit RGB PNG", rgb }, { "interlaced 8-bit RGBA PNG", interlacedRgba }, { "16-bit grey PNG", grey16 } };
}
} // namespace

TEST (BootPictureStreams, CutAndSoundPicturesDecodeTheSameFromAFileAndFromAPipe)
{
    // A pipe can only be read once, as it comes; a file was once checked ahead of its rows, and
    // a PNG whose rows were all there but whose last chunk's checksum was not was refused from a
    // file and decoded from a pipe. Every pick here gives the same from both: the same pixels,
    // or refused. A JPEG claiming more blocks than its file can hold is refused from a file at
    // once, and from a pipe as its data runs out.
    enum class Expect
    {
        decodes,
        refused,
        either ///< no rule says which, as long as both give the same
    };
    struct Pick
    {
        juce::String name;
        juce::MemoryBlock bytes;
        Expect expect;
        juce::MemoryBlock sameAs = {}; ///< the pick it decodes to the pixels of
        bool endsMayDiffer = false;
    };
    std::vector<Pick> picks;

    juce::int64 seed = 1;
    for (const auto& kind : streamTestPngKinds())
    {
        const auto png = streamTestPng (kind.second, seed++);
        const auto chunks = imageDataChunksOf (png);
        ASSERT_GE (chunks.size(), 3u) << kind.first;
        const auto last = chunks.back(), middle = chunks[chunks.size() / 2];
        const juce::String name (kind.first);
        picks.push_back ({ name, png, Expect::decodes });
        // Its rows are all there, but the image data is read to its end, as libpng reads it.
        picks.push_back ({ name + " cut before its last image data chunk's checksum",
                           firstBytes (png, last.first + 8 + last.second), Expect::refused });
        picks.push_back ({ name + " cut between its image data chunks", firstBytes (png, middle.first), Expect::refused });
        picks.push_back ({ name + " cut inside an image data chunk", firstBytes (png, middle.first + 8 + middle.second / 2),
                           Expect::refused });
    }
    picks.push_back ({ "PNG claiming 480 rows, holding 48", testsupport::handMadePng (64, 480, 48, -1), Expect::refused });
    picks.push_back ({ "PNG with a row of a filter type that does not exist", testsupport::pngWithBadFilter (64, 48, 20),
                       Expect::refused });

    testsupport::JpegWriting baseline, progressive, arithmetic, arithmeticProgressive, restarts;
    progressive.progressive = arithmeticProgressive.progressive = true;
    arithmetic.arithmetic = arithmeticProgressive.arithmetic = true;
    restarts.restartRows = 1;
    const auto jpegOfHow = [] (const testsupport::JpegWriting& how) {
        return testsupport::jpegWrittenByLibjpeg (96, 72, detailedPixelAt, how);
    };
    const std::pair<const char*, testsupport::JpegWriting> jpegKinds[] = {
        { "baseline JPEG", baseline },
        { "progressive JPEG", progressive },
        { "arithmetic-coded JPEG", arithmetic },
        { "arithmetic-coded progressive JPEG", arithmeticProgressive },
        { "JPEG with restart markers", restarts },
    };
    for (const auto& kind : jpegKinds)
    {
        const auto jpeg = jpegOfHow (kind.second);
        const juce::String name (kind.first);
        const bool arithmeticCoded = kind.second.arithmetic;
        picks.push_back ({ name, jpeg, Expect::decodes });
        // Arithmetic-coded data needs the zeros its encoder left out for the marker to stand for.
        picks.push_back ({ name + " without its end marker", testsupport::jpegWithoutEndMarker (jpeg),
                           arithmeticCoded ? Expect::either : Expect::decodes, arithmeticCoded ? juce::MemoryBlock() : jpeg });
        picks.push_back ({ name + " cut in half", firstBytes (jpeg, jpeg.getSize() / 2), Expect::refused });
    }
    const auto arithmeticJpeg = jpegOfHow (arithmetic);
    const auto lastRow = cutsInTheLastRowOfBlocks (arithmeticJpeg);
    ASSERT_FALSE (lastRow.empty());
    picks.push_back ({ "arithmetic-coded JPEG cut in its last row of blocks",
                       firstBytes (arithmeticJpeg, lastRow[lastRow.size() / 2]), Expect::refused });
    picks.push_back ({ "progressive JPEG without its last scan", testsupport::jpegCutBeforeLastScan (jpegOfHow (progressive)),
                       Expect::refused });
    picks.push_back ({ "JPEG claiming more blocks than its file holds",
                       testsupport::jpegClaiming (jpegOfHow (baseline), 2048, 2048), Expect::refused, {}, true });

    const testsupport::NamedPipe pipe ("file-or-pipe");
    ASSERT_TRUE (pipe.isReady());
    const auto file = streamTestFile ("file-or-pipe");
    for (const auto& pick : picks)
    {
        SCOPED_TRACE (pick.name);
        ASSERT_FALSE (pick.bytes.isEmpty());
        const auto fromFile = decodedFromFile (pick.bytes, file), fromPipe = decodedFromPipe (pick.bytes, pipe);
        EXPECT_EQ (fromFile.decoded(), fromPipe.decoded())
            << "from a file " << streamEndName (fromFile.end) << ", from a pipe " << streamEndName (fromPipe.end);
        if (! pick.endsMayDiffer)
        {
            EXPECT_EQ (streamEndName (fromFile.end), std::string (streamEndName (fromPipe.end)));
        }
        else
        {
            EXPECT_EQ (streamEndName (fromFile.end), std::string ("blocks not held"));
        }
        EXPECT_TRUE (fromFile.pixels == fromPipe.pixels) << "other pixels";
        if (pick.expect != Expect::either)
        {
            EXPECT_EQ (fromFile.decoded(), pick.expect == Expect::decodes) << streamEndName (fromFile.end);
            EXPECT_EQ (fromPipe.decoded(), pick.expect == Expect::decodes) << streamEndName (fromPipe.end);
        }
        if (! pick.sameAs.isEmpty())
        {
            EXPECT_TRUE (fromPipe.pixels == decodedFromFile (pick.sameAs, file).pixels) << "other pixels than the whole file's";
        }
    }
    file.deleteFile();
}

namespace
{
/** The bytes picked as a named pipe whose writer feeds them as the reader takes them, then
    closes it: for picks larger than a pipe holds. */
PickOutcome decodedFromFedPipe (const juce::MemoryBlock& bytes)
{
    FedPipe pipe ("fed-pick", bytes, FedPipe::Then::close);
    if (! pipe.isReady())
    {
        ADD_FAILURE() << "the pipe could not be made";
        return {};
    }
    bootpicture::FileSource source (pipe.getFile().getFullPathName().toRawUTF8(), nullptr);
    return outcomeOfSource (source);
}

/** The pick gives the same from a file and from a pipe, and is refused from both. */
void expectRefusedFromFileAndPipe (const juce::MemoryBlock& bytes, const juce::File& file,
                                   const testsupport::NamedPipe& pipe)
{
    const auto fromFile = decodedFromFile (bytes, file), fromPipe = decodedFromPipe (bytes, pipe);
    EXPECT_EQ (streamEndName (fromFile.end), std::string ("refused")) << "from a file";
    EXPECT_EQ (streamEndName (fromPipe.end), std::string ("refused")) << "from a pipe";
}

/** The pick decodes to these pixels from a file and from a pipe. */
void expectDecodesFromFileAndPipe (const juce::MemoryBlock& bytes, const std::vector<uint8_t>& pixels,
                                   const juce::File& file, const testsupport::NamedPipe& pipe)
{
    for (const auto& outcome : { decodedFromFile (bytes, file), decodedFromPipe (bytes, pipe) })
    {
        EXPECT_EQ (streamEndName (outcome.end), std::string ("decoded"));
        EXPECT_TRUE (outcome.pixels == pixels) << "other pixels";
    }
}

/** The bytes of a PNG's chunk that starts at `at`: its length, type, data and checksum. */
struct ChunkAt
{
    size_t at = 0, length = 0;

    size_t dataAt() const { return at + 8; }
    size_t checksumAt() const { return at + 8 + length; }
};

ChunkAt lastImageDataChunkOf (const juce::MemoryBlock& png)
{
    const auto chunks = imageDataChunksOf (png);
    return chunks.empty() ? ChunkAt {} : ChunkAt { chunks.back().first, chunks.back().second };
}

/** The chunk's checksum made right for what its type and data now hold. */
void recomputeChecksum (juce::MemoryBlock& png, const ChunkAt& chunk)
{
    const juce::MemoryBlock typed (static_cast<const char*> (png.getData()) + chunk.at + 4, chunk.length + 4);
    const auto crc = testsupport::crcOf (typed);
    auto* bytes = static_cast<uint8_t*> (png.getData()) + chunk.checksumAt();
    for (int i = 0; i < 4; ++i)
        bytes[i] = (uint8_t) (crc >> (24 - 8 * i));
}
} // namespace

TEST (BootPictureStreams, SequentialJpegsOfSeveralScansCutBeforeALaterScanAreRefused)
{
    // A sequential file may carry its components in scans of their own. Cut before a later scan,
    // the components that never came were left at zero coefficients: the picture decoded grey
    // or tinted. libjpeg's own decoder says the data ended early at each cut. Each is picked as
    // a file and as a pipe, cut and with an end marker put behind the cut.
    const testsupport::NamedPipe pipe ("cut-between-scans");
    ASSERT_TRUE (pipe.isReady());
    const auto file = streamTestFile ("cut-between-scans.jpg");
    const std::pair<const char*, std::vector<std::vector<int>>> layouts[] = {
        { "a scan a component", { { 0 }, { 1 }, { 2 } } },
        { "luma, then both chroma components", { { 0 }, { 1, 2 } } },
        { "both chroma components, then luma", { { 1, 2 }, { 0 } } },
    };
    for (const bool arithmetic : { false, true })
        for (const int lumaSide : { 2, 1 })
            for (const auto& layout : layouts)
            {
                SCOPED_TRACE (juce::String (arithmetic ? "arithmetic-coded" : "Huffman-coded") + (lumaSide == 2 ? ", 4:2:0, " : ", 4:4:4, ")
                              + layout.first);
                testsupport::JpegWriting how;
                how.arithmetic = arithmetic;
                how.lumaWide = how.lumaHigh = lumaSide;
                how.componentScans = layout.second;
                const auto jpeg = testsupport::jpegWrittenByLibjpeg (96, 72, detailedPixelAt, how);
                const auto scans = testsupport::jpegScanStarts (jpeg);
                ASSERT_EQ (scans.size(), layout.second.size());
                const auto byLibjpeg = decodedByLibjpeg (jpeg);
                ASSERT_TRUE (byLibjpeg.decoded && ! byLibjpeg.endMet);
                expectDecodesFromFileAndPipe (jpeg, byLibjpeg.pixels, file, pipe);

                for (size_t scan = 1; scan < scans.size(); ++scan)
                {
                    SCOPED_TRACE ("cut before scan " + juce::String ((int) scan + 1));
                    const auto cut = firstBytes (jpeg, scans[scan]);
                    EXPECT_TRUE (decodedByLibjpeg (cut).endMet);
                    expectRefusedFromFileAndPipe (cut, file, pipe);
                    expectRefusedFromFileAndPipe (testsupport::jpegCutWithEndMarker (jpeg, scans[scan]), file, pipe);
                }
                SCOPED_TRACE ("cut in its last scan");
                expectRefusedFromFileAndPipe (firstBytes (jpeg, (scans.back() + jpeg.getSize()) / 2), file, pipe);
            }
    file.deleteFile();
}

TEST (BootPictureStreams, CutJpegsFilledWithZerosAreRefusedAndZerosAfterTheEndMarkerAreNot)
{
    // A copy cut short is often filled with zeros up to its length, as an interrupted download
    // into a file made at its full size leaves it. Zero bytes are coded data that decodes, so
    // its blocks decoded from them and only the file's end was met: a file cut at 99 % with
    // 4 KB of zeros decoded with thousands of wrong pixels. Each is picked as a file and as a
    // pipe.
    const testsupport::NamedPipe pipe ("zero-filled");
    ASSERT_TRUE (pipe.isReady());
    const auto file = streamTestFile ("zero-filled.jpg");
    testsupport::JpegWriting baseline, arithmetic, progressive, arithmeticProgressive, restarts, scanAComponent, grey;
    arithmetic.arithmetic = arithmeticProgressive.arithmetic = true;
    progressive.progressive = arithmeticProgressive.progressive = true;
    restarts.restartRows = 1;
    scanAComponent.componentScans = { { 0 }, { 1 }, { 2 } };
    grey.grey = true;
    const std::pair<const char*, testsupport::JpegWriting> kinds[] = {
        { "baseline JPEG", baseline },
        { "arithmetic-coded JPEG", arithmetic },
        { "progressive JPEG", progressive },
        { "arithmetic-coded progressive JPEG", arithmeticProgressive },
        { "JPEG with restart markers", restarts },
        { "JPEG of a scan a component", scanAComponent },
        { "grey JPEG", grey },
    };
    const struct
    {
        const char* name;
        double cutAt;
        size_t zeros;
    } fills[] = {
        { "cut at 99 %, then 4 KB of zeros", 0.99, 4096 },
        { "cut at 80 %, then 64 KB of zeros", 0.80, 65536 },
        { "cut at 50 %, then zeros to its length", 0.50, 0 },
        { "cut at 99.9 %, then 64 zeros", 0.999, 64 },
        { "without its end marker, then 64 zeros", 1.0, 64 },
        { "without its end marker, then 16 zeros", 1.0, 16 },
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.first);
        const auto jpeg = testsupport::jpegWrittenByLibjpeg (320, 240, detailedPixelAt, kind.second);
        const auto withoutEnd = testsupport::jpegWithoutEndMarker (jpeg);
        for (const auto& fill : fills)
        {
            SCOPED_TRACE (fill.name);
            const auto cut = std::min ((size_t) ((double) jpeg.getSize() * fill.cutAt), withoutEnd.getSize());
            const auto zeros = fill.zeros > 0 ? fill.zeros : jpeg.getSize() - cut;
            expectRefusedFromFileAndPipe (testsupport::cutThenZeros (jpeg, cut, zeros), file, pipe);
        }

        // Zeros after the end marker belong to no picture: the file is whole.
        const auto byLibjpeg = decodedByLibjpeg (jpeg);
        ASSERT_TRUE (byLibjpeg.decoded);
        SCOPED_TRACE ("whole, then 64 KB of zeros");
        expectDecodesFromFileAndPipe (testsupport::cutThenZeros (jpeg, jpeg.getSize(), 65536), byLibjpeg.pixels, file, pipe);
    }
    file.deleteFile();
}

TEST (BootPictureStreams, PngsWhoseLastImageDataIsDamagedAreRefused)
{
    // Nothing after the last row was read, so neither the last image data chunk's checksum nor
    // the zlib stream's was looked at: bytes changed in the last chunk decoded to wrong pixels
    // in the last rows. Now the rest of the image data is read as libpng reads it, to the end
    // of the zlib stream and of its chunk. A byte flipped in the last chunk is refused, or (when
    // its checksum is made right for it, and the byte changes nothing the stream says) gives
    // the whole file's pixels; never other pixels. Each is picked as a file and as a pipe.
    std::vector<std::pair<const char*, juce::MemoryBlock>> pngs;
    juce::int64 seed = 11;
    for (const auto& kind : streamTestPngKinds())
        pngs.emplace_back (kind.first, streamTestPng (kind.second, seed++));
    pngs.emplace_back ("RGBA PNG of 8 KB chunks", testsupport::pngOf (300, 200, PNG_FORMAT_RGBA));
    pngs.emplace_back ("RGB PNG of 8 KB chunks", testsupport::pngOf (500, 300, PNG_FORMAT_RGB));
    const testsupport::NamedPipe pipe ("damaged-last-data");
    ASSERT_TRUE (pipe.isReady());
    const auto file = streamTestFile ("damaged-last-data.png");
    int refusedWithRightChecksums = 0;
    for (const auto& png : pngs)
    {
        SCOPED_TRACE (png.first);
        const auto whole = decodedFromFile (png.second, file);
        ASSERT_TRUE (whole.decoded());
        const auto last = lastImageDataChunkOf (png.second);
        ASSERT_GT (last.length, 8u);
        for (const int percent : { 50, 60, 70, 80, 90, 95, 99 })
            for (const bool rightChecksum : { false, true })
            {
                SCOPED_TRACE (juce::String ("a byte flipped at ") + juce::String (percent) + " % of the last chunk"
                              + (rightChecksum ? ", its checksum made right" : ""));
                auto damaged = png.second;
                static_cast<uint8_t*> (damaged.getData())[last.dataAt() + last.length * (size_t) percent / 100] ^= 0x5a;
                if (rightChecksum)
                    recomputeChecksum (damaged, last);
                const auto fromFile = decodedFromFile (damaged, file), fromPipe = decodedFromPipe (damaged, pipe);
                EXPECT_EQ (streamEndName (fromFile.end), std::string (streamEndName (fromPipe.end)));
                EXPECT_TRUE (fromFile.pixels == fromPipe.pixels);
                if (! rightChecksum)
                {
                    EXPECT_EQ (streamEndName (fromFile.end), std::string ("refused"));
                }
                else if (fromFile.decoded())
                {
                    EXPECT_TRUE (fromFile.pixels == whole.pixels) << "other pixels than the whole file's";
                }
                else
                    ++refusedWithRightChecksums;
            }

        // The zlib stream's own checksum, its last four bytes, wrong or missing.
        auto badStreamChecksum = png.second;
        static_cast<uint8_t*> (badStreamChecksum.getData())[last.checksumAt() - 1] ^= 0x01;
        recomputeChecksum (badStreamChecksum, last);
        {
            SCOPED_TRACE ("the zlib stream's checksum wrong");
            expectRefusedFromFileAndPipe (badStreamChecksum, file, pipe);
        }
        {
            SCOPED_TRACE ("the zlib stream without its checksum");
            juce::MemoryOutputStream cut;
            cut.write (png.second.getData(), last.at);
            juce::MemoryBlock data (static_cast<const char*> (png.second.getData()) + last.dataAt(), last.length - 4);
            cut << pngChunkOf ("IDAT", data) << pngChunkOf ("IEND", {});
            expectRefusedFromFileAndPipe (testsupport::bytesOf (cut), file, pipe);
        }
        // libpng reads no further than the end of the image data: the end chunk is not needed.
        SCOPED_TRACE ("without its end chunk");
        expectDecodesFromFileAndPipe (firstBytes (png.second, last.checksumAt() + 4), whole.pixels, file, pipe);
    }
    EXPECT_GT (refusedWithRightChecksums, 0) << "no byte changed the stream";

    // Data after the end of the zlib stream, in its last chunk, changes no pixel: libpng loads
    // such a file, and so does the decoder.
    const auto png = pngs[0].second;
    const auto last = lastImageDataChunkOf (png);
    juce::MemoryOutputStream extra;
    extra.write (png.getData(), last.at);
    juce::MemoryBlock data (static_cast<const char*> (png.getData()) + last.dataAt(), last.length);
    data.append ("extra data", 10);
    extra << pngChunkOf ("IDAT", data) << pngChunkOf ("IEND", {});
    SCOPED_TRACE ("extra compressed data");
    expectDecodesFromFileAndPipe (testsupport::bytesOf (extra), decodedFromFile (png, file).pixels, file, pipe);
    file.deleteFile();
}

TEST (BootPictureStreams, SoundPngsOfSmallImageDataChunksLoad)
{
    // libpng writes image data chunks of its compression buffer's size. Each read libpng asks
    // for within the image data was charged 256 bytes against a bound of twice the rows' bytes:
    // files of 256-byte chunks were refused from 1920 x 1080 on. Picked as a file and as a pipe.
    const struct
    {
        const char* name;
        int width, height;
        testsupport::LargePngWriting how;
    } pictures[] = {
        { "4000 x 3000 RGB in 64-byte chunks, stored", 4000, 3000, { true, 0, 64 } },
        { "4000 x 3000 RGB in 64-byte chunks, compressed", 4000, 3000, { true, 6, 64 } },
        { "4000 x 3000 RGB in 256-byte chunks, stored", 4000, 3000, { true, 0, 256 } },
        { "4000 x 3000 RGB in 256-byte chunks, compressed", 4000, 3000, { true, 6, 256 } },
        { "2000 x 1500 16-bit RGBA in 64-byte chunks, stored", 2000, 1500, { false, 0, 64 } },
        { "2000 x 1500 interlaced RGB in 64-byte chunks, stored", 2000, 1500, { true, 0, 64, true } },
        { "6000 x 4000 RGB in 64-byte chunks, stored", 6000, 4000, { true, 0, 64 } },
    };
    const auto file = streamTestFile ("small-chunks.png");
    for (const auto& picture : pictures)
    {
        SCOPED_TRACE (picture.name);
        const auto png = testsupport::largePngWrittenByLibpng (picture.width, picture.height, picture.how);
        ASSERT_FALSE (png.isEmpty());
        ASSERT_LE (imageDataChunksOf (png).front().second, picture.how.chunkBytes);
        // Straight RGBA: the high byte of a 16-bit sample.
        const auto expectBand = [&picture] (const PickOutcome& outcome) {
            ASSERT_EQ (streamEndName (outcome.end), std::string ("decoded"));
            ASSERT_EQ (outcome.pixels.size(), (size_t) picture.width * (size_t) picture.height * 4);
            const size_t channels = picture.how.rgb8 ? 3 : 4, sampleBytes = picture.how.rgb8 ? 1 : 2;
            size_t wrong = 0;
            for (size_t y = 0; y < (size_t) picture.height; ++y)
                for (size_t x = 0; x < (size_t) picture.width; ++x)
                    for (size_t c = 0; c < 4; ++c)
                    {
                        const auto sample = c < channels ? testsupport::largePngSample (y % testsupport::largePngBandRows,
                                                                                          (x * channels + c) * sampleBytes)
                                                         : (uint8_t) 0xff;
                        wrong += outcome.pixels[(y * (size_t) picture.width + x) * 4 + c] != sample ? 1 : 0;
                    }
            EXPECT_EQ (wrong, 0u) << "samples other than the file's";
        };
        expectBand (decodedFromFile (png, file));
        expectBand (decodedFromFedPipe (png));
    }
    file.deleteFile();
}
