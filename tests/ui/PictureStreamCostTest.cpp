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

TEST (BootPictureStreams, AFileOfMillionsOfEmptyChunksBeforeItsPictureDecodesWithinAFewTenthsOfASecond)
{
    // 15 MB of empty ancillary chunks, 1.3 million, before a sound 1024 x 1024 picture: within
    // what metadata may take, so the picture decodes; each read of a chunk was a system call
    // (1.7 s of processor time; the picture alone takes 0.03 s).
    constexpr double mostProcessorSeconds = 0.3;
    const auto picture = testsupport::pngOf (1024, 1024, PNG_FORMAT_RGB);
    constexpr size_t chunks = 15 * 1024 * 1024 / 12;
    const auto bytes = testsupport::pngWithBytesAfterHeader (picture, testsupport::repeatedBytes (emptyAncillaryChunk(), chunks));
    const auto file = streamTestFile ("empty-chunks-then-picture.png");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto result = runWithinProcessorTime ([&file] {
        return bootpicture::loadPicture (file).getBounds() == juce::Rectangle<int> (1024, 1024);
    }, mostProcessorSeconds);
    file.deleteFile();
    EXPECT_TRUE (result.ended) << "the decode " << endOfBoundRun (result);
    EXPECT_TRUE (result.answer) << "it did not decode";
    EXPECT_LT (result.processorSeconds, mostProcessorSeconds);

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
    const std::pair<const char*, PngHeader> pngKinds[] = {
        { "8-bit RGB PNG", rgb }, { "interlaced 8-bit RGBA PNG", interlacedRgba }, { "16-bit grey PNG", grey16 }
    };
    juce::int64 seed = 1;
    for (const auto& kind : pngKinds)
    {
        const auto png = streamTestPng (kind.second, seed++);
        const auto chunks = imageDataChunksOf (png);
        ASSERT_GE (chunks.size(), 3u) << kind.first;
        const auto last = chunks.back(), middle = chunks[chunks.size() / 2];
        const juce::String name (kind.first);
        picks.push_back ({ name, png, Expect::decodes });
        // Its rows are all there: nothing after the last row is read.
        picks.push_back ({ name + " cut before its last image data chunk's checksum",
                           firstBytes (png, last.first + 8 + last.second), Expect::decodes, png });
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
