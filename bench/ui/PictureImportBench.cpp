// Reading the picture file the user picks for the boot-up picture, through the page's loader from
// memory (pictureImport) and with the decoder alone (pictureImportDecoder): the time, and the peak
// memory beyond the process's own (measured in a forked copy), for tiny files whose headers
// claim pictures of 400 and 3,600 megapixels, JPEGs whose data runs out long before the
// picture they claim, files cut in half, and sound files for comparison. The target for a
// file that only claims a size: under a second and under 100 MB.
//
// On the boot-up picture page against a simulated KR58 (pictureDecodeWindow, pictureDrop): the
// longest the window goes unanswered (the largest gap between the callbacks of a 5 ms timer on
// the message thread) while a large picture decodes, and from a drop of its decode (Cancel, a
// release outside the box, a second pick) until the page is gone or the second pick has been
// handled, against the same for a Cancel with no decode. Run under Xvfb.
//
// Sound pictures of each kind a user may pick, at 4000 x 3000 and 16384 x 16384
// (pictureImportKind), and streams that never end, or end late, as a device or a named pipe
// gives them, and PNGs of chunks that carry nothing (pictureImportStream): how the import ended,
// its time, its processor time and its peak memory, each in a forked copy; the streams' copies
// are stopped after 30 s.

#include <benchmark/benchmark.h>

#include "demo/KrFamilyProfile.h"
#include "panels/bootpicture/BootPicturePage.h"
#include "panels/bootpicture/BootPictureRules.h"
#include "panels/bootpicture/PictureFile.h"
#include "support/ChildRun.h"
#include "support/Pipes.h"
#include "support/Waits.h"
#include "support/ui/PictureFiles.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"

#include "PictureKinds.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace benchpictures;

/** A photograph-like picture: smooth gradients with fine detail, as a camera gives. */
juce::Image photoLike (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, false);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (x * 255 / w), (juce::uint8) (y * 255 / h),
                                                       (juce::uint8) ((x * 7 + y * 13) % 256)));
    return image;
}

/** A JPEG of the small picture claiming 16384 x 16384, padded to a length in bytes. */
juce::MemoryBlock jpegClaimingHugeSize (const testsupport::JpegWriting& how, size_t bytes)
{
    return testsupport::jpegPaddedTo (
        testsupport::jpegClaiming (testsupport::jpegWrittenByLibjpeg (photoLike (64, 48), how), 16384, 16384), bytes);
}

const juce::MemoryBlock& fileFor (const juce::String& what)
{
    static std::map<juce::String, juce::MemoryBlock> files;
    auto& file = files[what];
    if (file.isEmpty())
    {
        using testsupport::JpegWriting;
        JpegWriting progressive, arithmetic, wideLuma, arithmeticGreyProgressive;
        progressive.progressive = arithmeticGreyProgressive.progressive = true;
        arithmetic.arithmetic = arithmeticGreyProgressive.arithmetic = true;
        arithmeticGreyProgressive.grey = true;
        wideLuma.lumaWide = 4;
        // Long enough to hold a bit for each chroma block of 16384 x 16384 at 4:2:0 (131,072
        // bytes) and with 4 x 2 luma (65,536), and for each of its blocks at 4:2:0 (786,432).
        constexpr size_t chromaBlockBytes = 131200, wideLumaChromaBlockBytes = 66000, allBlockBytes = 790000;

        const auto smallJpeg = testsupport::jpegOf (photoLike (64, 48));
        if (what == "png_claims_20000_square")
            file = testsupport::pngClaiming (20000, 20000);
        else if (what == "jpeg_claims_20000_square")
            file = testsupport::jpegClaiming (smallJpeg, 20000, 20000);
        else if (what == "png_claims_60000_square")
            file = testsupport::pngClaiming (60000, 60000);
        else if (what == "jpeg_claims_60000_square")
            file = testsupport::jpegClaiming (smallJpeg, 60000, 60000);
        else if (what == "jpeg_claims_16384_square_data_cut_short_behind_end_marker")
            file = jpegClaimingHugeSize ({}, chromaBlockBytes);
        else if (what == "progressive_jpeg_claims_16384_square_data_cut_short_behind_end_marker")
            file = jpegClaimingHugeSize (progressive, chromaBlockBytes);
        else if (what == "jpeg_4x2_luma_claims_16384_square_data_cut_short")
            file = jpegClaimingHugeSize (wideLuma, wideLumaChromaBlockBytes);
        else if (what == "arithmetic_jpeg_claims_16384_square")
            file = jpegClaimingHugeSize (arithmetic, 0);
        else if (what == "arithmetic_grey_progressive_jpeg_claims_4096x2048")
            file = testsupport::jpegClaiming (testsupport::jpegWrittenByLibjpeg (photoLike (64, 48), arithmeticGreyProgressive), 4096, 2048);
        else if (what == "jpeg_claims_16384_square_bit_per_block_data_cut_short_behind_end_marker")
            file = jpegClaimingHugeSize ({}, allBlockBytes);
        else if (what == "jpeg_claims_16384_square_bit_per_block_data_cut_short")
            file = testsupport::jpegWithoutEndMarker (jpegClaimingHugeSize ({}, allBlockBytes));
        else if (what == "grey_progressive_jpeg_16384_square_100_empty_scans")
            file = testsupport::jpegOfEmptyScans (16384, 100);
        else if (what == "grey_progressive_jpeg_16384_square_1001_scans_behind_junk_markers")
        {
            testsupport::EmptyScans how;
            how.side = 16384;
            how.acScans = 1000;
            how.restarts = true;
            file = testsupport::jpegWithScansHidden (testsupport::jpegOfEmptyScans (how), { 0x02, 0xbf });
        }
        else if (what == "arithmetic_jpeg_16384_square_64_scans_no_coded_data"
                 || what == "arithmetic_jpeg_16384_square_no_coded_data")
        {
            JpegWriting how = arithmetic;
            how.progressive = what.contains ("64_scans");
            how.scans = how.progressive ? 64 : 0;
            file = testsupport::jpegPaddedTo (
                testsupport::jpegClaiming (testsupport::jpegWithoutCodedData (testsupport::jpegWrittenByLibjpeg (photoLike (64, 48), how)),
                                           16384, 16384),
                25 * 65536);
        }
        else if (what == "colour_progressive_jpeg_16384_square_without_subsampling")
        {
            testsupport::EmptyScans how;
            how.side = 16384;
            how.components = 3;
            file = testsupport::jpegOfEmptyScans (how);
        }
        else if (what == "cmyk_jpeg_4000x3000")
            file = testsupport::cmykJpegOf (4000, 3000, [] (int x, int y) {
                return (uint32_t) ((x * 255 / 4000) << 16 | (y * 255 / 3000) << 8 | ((x * 7 + y * 13) % 256));
            }, true);
        else if (what == "png_16384_square_last_row_of_filter_type_5")
        {
            testsupport::PngHeader greyBits;
            greyBits.width = greyBits.height = 16384;
            greyBits.bitDepth = 1;
            greyBits.colourType = PNG_COLOR_TYPE_GRAY;
            file = testsupport::pngOfFilterBytes (greyBits, [] (int, int row) { return row == 16383 ? 5 : 0; });
        }
        else if (what == "png_1x1_1GiB_after_its_row" || what == "png_1x1_200_zTXt_of_7900000_bytes")
        {
            testsupport::PngHeader pixel;
            pixel.width = pixel.height = 1;
            pixel.colourType = PNG_COLOR_TYPE_GRAY;
            const juce::MemoryBlock row ("\0\x4d", 2);
            file = what == "png_1x1_1GiB_after_its_row"
                       ? testsupport::pngFileOf (pixel, testsupport::zlibOfBytesThenZeros (row, uint64_t { 1 } << 30))
                       : testsupport::pngFileOf (pixel, testsupport::zlibOf (row),
                                                 std::vector<testsupport::PngChunk> (200, testsupport::compressedTextChunk (false, 7900000)));
        }
        else if (what == "jpeg_1000x600")
            file = testsupport::jpegWrittenByLibjpeg (photoLike (1000, 600), JpegWriting {});
        else if (what == "jpeg_1000x600_without_end_marker")
            file = testsupport::jpegWithoutEndMarker (testsupport::jpegWrittenByLibjpeg (photoLike (1000, 600), JpegWriting {}));
        else if (what == "progressive_jpeg_1000x600_without_end_marker")
            file = testsupport::jpegWithoutEndMarker (testsupport::jpegWrittenByLibjpeg (photoLike (1000, 600), progressive));
        else if (what == "arithmetic_jpeg_1000x600_without_end_marker")
            file = testsupport::jpegWithoutEndMarker (testsupport::jpegWrittenByLibjpeg (photoLike (1000, 600), arithmetic));
        else if (what == "png_4000x3000_cut_in_half" || what == "png_4000x3000")
            file = testsupport::pngOf (photoLike (4000, 3000));
        else if (what == "jpeg_4000x3000_cut_in_half" || what == "jpeg_4000x3000")
            file = testsupport::jpegOf (photoLike (4000, 3000));
        if (what.endsWith ("_cut_in_half"))
            file = testsupport::firstBytes (file, file.getSize() / 2);
    }
    return file;
}

bool imports (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return bootpicture::loadPicture (in).isValid();
}

bool decodes (const juce::MemoryBlock& bytes)
{
    return bootpicture::decodePicture (bytes.getData(), bytes.getSize()).width > 0;
}

void measure (benchmark::State& state, const char* what, bool (*read) (const juce::MemoryBlock&))
{
    const auto& bytes = fileFor (what);
    // First, while the heap holds no freed pages of an earlier import for it to reuse.
    const auto child = testsupport::runInChild ([&bytes, read] { return read (bytes); });
    bool decoded = false;
    for (auto _ : state)
        decoded = read (bytes);
    state.counters["file_bytes"] = (double) bytes.getSize();
    state.counters["decoded"] = decoded ? 1.0 : 0.0;
    state.counters["peak_MB"] = child.ended ? (double) child.grownKilobytes / 1024.0 : -1.0;
}

void pictureImport (benchmark::State& state, const char* what) { measure (state, what, imports); }
void pictureImportDecoder (benchmark::State& state, const char* what) { measure (state, what, decodes); }

/** The largest gap between the callbacks of a short timer on the message thread. */
class MessageGaps final : private juce::Timer
{
public:
    MessageGaps()
    {
        last = juce::Time::getMillisecondCounterHiRes();
        startTimer (5);
    }

    /** Up to now, which counts as a callback. */
    double largestMs()
    {
        timerCallback();
        return largest;
    }

private:
    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();
        largest = juce::jmax (largest, now - last);
        last = now;
    }

    double last = 0.0, largest = 0.0;
};

/** A 16-bit RGBA PNG of 16384 x 16384 (17 MB, seconds to decode) in the temporary folder. */
const juce::File& largePicture()
{
    static const auto file = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-bench-large.png");
        const auto bytes = testsupport::largePngWrittenByLibpng (16384, 16384);
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }();
    return file;
}

const juce::File& exactPicture()
{
    static const auto file = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("marovista-bench-exact.png");
        const auto bytes = testsupport::pngOf (juce::Image (juce::Image::RGB, 800, 480, true));
        f.replaceWithData (bytes.getData(), bytes.getSize());
        return f;
    }();
    return file;
}

/** The page open against a simulated KR58. */
struct BootPage
{
    BootPage()
    {
        profile = sim::makeKr58Profile();
        profile->fillTestData (5);
        device = shell.ports().addDevice (profile);
        shell.open();
        connected = shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); })
                    && waits::sentAndAnswered (shell.engine(), shell.ports());
        CommonCode::getInstance()->showBootUpPicturePanel();
        page = dynamic_cast<BootPicturePage*> (CommonCode::getInstance()->getOverlay());
    }

    int languagePosts() const { return shell.bus.count (NOTIFY_LANGUAGE_CHANGED); }

    void pick (const juce::File& file)
    {
        chooser.next = file;
        page->getImportButton().triggerClick();
        const auto asked = chooser.requests.size();
        (void) waits::until ([&] { return chooser.requests.size() > asked; });
    }

    ChooserAnswers chooser;
    ShellHarness shell;
    std::shared_ptr<sim::KrFamilyProfile> profile;
    std::shared_ptr<sim::SimDevice> device;
    juce::Component::SafePointer<BootPicturePage> page;
    bool connected = false;
};

/** From the pick of the large picture until the crop editor is open. */
void pictureDecodeWindow (benchmark::State& state)
{
    const auto& file = largePicture();
    double unanswered = 0.0;
    for (auto _ : state)
    {
        BootPage p;
        if (! p.connected || p.page == nullptr)
        {
            state.SkipWithError ("the page did not open against the simulated device");
            return;
        }
        const int answered = p.languagePosts();
        MessageGaps gaps;
        p.pick (file);
        if (! waits::until ([&] { return p.languagePosts() > answered; }, 10 * waits::deadlineMs))
        {
            state.SkipWithError ("the decode did not end");
            return;
        }
        unanswered = juce::jmax (unanswered, gaps.largestMs());
        state.counters["editor"] = p.page != nullptr && p.page->getCropEditor() != nullptr ? 1.0 : 0.0;
    }
    state.counters["unanswered_ms"] = unanswered; // the most of any iteration
}

/** How a decode is dropped: 0 Cancel with no decode, 1 Cancel, 2 a release outside the box,
    3 a second pick (of an 800 x 480 picture, sent at once). The drop comes 1.5 s into the decode. */
void pictureDrop (benchmark::State& state)
{
    const int how = (int) state.range (0);
    const auto& file = largePicture();
    const auto& second = exactPicture();
    double unanswered = 0.0, longest = 0.0;
    for (auto _ : state)
    {
        BootPage p;
        if (! p.connected || p.page == nullptr)
        {
            state.SkipWithError ("the page did not open against the simulated device");
            return;
        }
        if (how > 0)
        {
            p.pick (file);
            waits::runFor (1500);
        }
        const int answered = p.languagePosts();
        MessageGaps gaps;
        const auto clicked = juce::Time::getMillisecondCounterHiRes();
        if (how <= 1)
            p.page->getCancelButton().triggerClick();
        else if (how == 2)
            clickAt (*p.page, { 20, 700 }, { 20, 700 });
        else
            p.pick (second);
        const bool ended = how == 3 ? waits::until ([&] { return p.languagePosts() >= answered + 2; })
                                    : waits::until ([&] { return p.page == nullptr; });
        longest = juce::jmax (longest, juce::Time::getMillisecondCounterHiRes() - clicked);
        unanswered = juce::jmax (unanswered, gaps.largestMs());
        if (! ended)
        {
            state.SkipWithError ("the drop did not end");
            return;
        }
    }
    // The most of any iteration: the longest gap, and the time from the click until the page
    // was gone (or the second pick handled).
    state.counters["unanswered_ms"] = unanswered;
    state.counters["to_end_ms"] = longest;
}

/** The page's import of a picked file: the one call every case below goes through. */
bool importFile (const juce::File& file)
{
    return bootpicture::loadPicture (file).isValid();
}

std::string outcomeOf (const testsupport::InChild& child)
{
    if (child.ended)
        return child.answer ? "decoded" : "refused";
    if (child.crashSignal != 0)
        return "crashed with signal " + std::to_string (child.crashSignal);
    if (child.seconds <= 0.0)
        return "not run";
    return "still running when stopped";
}

void reportChild (benchmark::State& state, const testsupport::InChild& child)
{
    state.SetLabel (outcomeOf (child));
    state.counters["decoded"] = child.ended && child.answer ? 1.0 : 0.0;
    state.counters["seconds"] = child.seconds;
    state.counters["cpu_seconds"] = child.processorSeconds;
    // A copy starts without the program's pages it has not touched yet, so its growth reads a
    // few MB short: below zero for an import that takes next to nothing.
    state.counters["peak_MB"] = (double) std::max (0L, child.grownKilobytes) / 1024.0;
}

/** The import of a sound picture of the kind and size. */
void pictureImportKind (benchmark::State& state, Kind kind, int w, int h)
{
    const auto file = kindFile (kind, w, h);
    if (file.getSize() <= 0)
    {
        state.SkipWithError ("the picture could not be written");
        return;
    }
    testsupport::InChild child;
    for (auto _ : state)
    {
        child = testsupport::runInChild ([&file] { return importFile (file); }, 300 * 1000);
        state.SetIterationTime (child.seconds);
    }
    reportChild (state, child);
    // The picture the page keeps: 3 bytes a pixel, 4 with alpha.
    state.counters["picture_MB"] = (double) w * h * (hasAlpha (kind) ? 4.0 : 3.0) / (1024.0 * 1024.0);
    state.counters["file_bytes"] = (double) file.getSize();
}

/** The JPEG up to the end of its first scan header: start marker, tables, frame and the scan's
    header, none of its coded data. */
juce::MemoryBlock jpegUpToFirstScanData (const juce::MemoryBlock& jpeg)
{
    const auto* b = static_cast<const uint8_t*> (jpeg.getData());
    for (size_t at = 2; at + 4 <= jpeg.getSize();)
    {
        if (b[at] != 0xff)
            break;
        if (b[at + 1] == 0xff) // fill byte
        {
            ++at;
            continue;
        }
        const size_t end = at + 2 + (size_t) (b[at + 2] << 8 | b[at + 3]);
        if (b[at + 1] == 0xda)
            return testsupport::firstBytes (jpeg, end);
        at = end;
    }
    return {};
}

/** What a named pipe is fed. */
enum class Feed
{
    none, ///< no pipe: the device is read
    zerosForever,
    pngHeaderThenJunk,
    jpegScanHeaderThenZeros,
    progressiveJpegScanHeaderThenZeros,
    pngSlowly,
    jpegSlowly,
    pngHeader16384ThenEmptyImageDataChunks,
    pngHeader4096ThenEmptyImageDataChunks,
    pngHeaderThenEmptyAncillaryChunks,
    pngHeader1024ThenEmptyDeflateBlocks,
    fileOfEmptyChunksBeforeAPng1024 ///< no pipe: a file of 15 MB of empty chunks before a sound picture
};

/** A square PNG header of 8-bit RGB. */
testsupport::PngHeader rgbPngHeader (int side)
{
    testsupport::PngHeader header;
    header.width = header.height = side;
    return header;
}

/** In the forked copy: an import that runs away ends in a failed allocation (12 GiB beyond
    what the copy holds, far beyond the 4 GiB any import may read) before it takes the
    machine's memory, and a crash leaves no core file. */
void boundThisCopy()
{
    long pages = 0;
    std::ifstream ("/proc/self/statm") >> pages;
    const auto most = (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + (rlim_t { 12 } << 30);
    const rlimit addressSpace { most, most }, noCore { 0, 0 };
    setrlimit (RLIMIT_AS, &addressSpace);
    setrlimit (RLIMIT_CORE, &noCore);
}

/** The import of a stream a user could pick: a device that never ends, or a named pipe (or a
    file, for the chunks before a picture). One forked copy at a time, stopped after 30 s. */
void pictureImportStream (benchmark::State& state, const char* device, Feed feed)
{
    using testsupport::FedPipe;
    constexpr int width = 1024, height = 768;
    juce::MemoryBlock first;
    auto then = FedPipe::Then::zerosForever;
    size_t pieceBytes = 0; // all at once
    juce::MemoryBlock repeated;
    const auto emptyAncillaryChunk = testsupport::pngChunkOf ("prVt", {});
    juce::File file;
    switch (feed)
    {
        case Feed::none:
        case Feed::zerosForever: break;
        case Feed::pngHeaderThenJunk:
        {
            testsupport::PngHeader header;
            header.width = width;
            header.height = height;
            // The signature and IHDR: 8 + 25 bytes.
            first = testsupport::firstBytes (testsupport::pngFileOf (header, {}), 33);
            then = FedPipe::Then::junkForever;
            break;
        }
        case Feed::jpegScanHeaderThenZeros:
        case Feed::progressiveJpegScanHeaderThenZeros:
            first = jpegUpToFirstScanData (photoJpeg (
                feed == Feed::jpegScanHeaderThenZeros ? Kind::sequentialJpeg : Kind::progressiveJpeg, width, height));
            break;
        case Feed::pngSlowly:
        {
            juce::MemoryOutputStream out;
            if (photoPng (Kind::rgbPng, width, height, out))
                first = testsupport::bytesOf (out);
            then = FedPipe::Then::close;
            pieceBytes = 4096;
            break;
        }
        case Feed::jpegSlowly:
            first = photoJpeg (Kind::sequentialJpeg, width, height);
            then = FedPipe::Then::close;
            pieceBytes = 4096;
            break;
        case Feed::pngHeader16384ThenEmptyImageDataChunks:
        case Feed::pngHeader4096ThenEmptyImageDataChunks:
            first = testsupport::pngStartOf (rgbPngHeader (feed == Feed::pngHeader4096ThenEmptyImageDataChunks ? 4096 : 16384));
            then = FedPipe::Then::repeatForever;
            repeated = testsupport::pngChunkOf ("IDAT", {});
            break;
        case Feed::pngHeaderThenEmptyAncillaryChunks:
        {
            testsupport::PngHeader header;
            header.width = width;
            header.height = height;
            first = testsupport::pngStartOf (header);
            then = FedPipe::Then::repeatForever;
            repeated = emptyAncillaryChunk;
            break;
        }
        case Feed::pngHeader1024ThenEmptyDeflateBlocks:
        {
            // A zlib header, then image data chunks of empty stored blocks.
            juce::MemoryOutputStream start;
            start << testsupport::pngStartOf (rgbPngHeader (1024)) << testsupport::pngChunkOf ("IDAT", juce::MemoryBlock ("\x78\x01", 2));
            first = testsupport::bytesOf (start);
            then = FedPipe::Then::repeatForever;
            repeated = testsupport::pngChunkOf ("IDAT", testsupport::emptyDeflateBlocks (13107));
            break;
        }
        case Feed::fileOfEmptyChunksBeforeAPng1024:
        {
            constexpr size_t chunks = 15 * 1024 * 1024 / 12;
            const auto bytes = testsupport::pngWithBytesAfterHeader (testsupport::pngOf (1024, 1024, PNG_FORMAT_RGB),
                                                                     testsupport::repeatedBytes (emptyAncillaryChunk, chunks));
            file = benchFolder().getChildFile ("marovista-bench-empty-chunks-then-png-1024.png");
            if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
            {
                state.SkipWithError ("the file could not be written");
                return;
            }
            break;
        }
    }
    const bool piped = feed != Feed::none && feed != Feed::fileOfEmptyChunksBeforeAPng1024;
    if (piped && feed != Feed::zerosForever && first.isEmpty())
    {
        state.SkipWithError ("the stream's first bytes could not be made");
        return;
    }

    testsupport::InChild child;
    uint64_t fed = 0;
    for (auto _ : state)
    {
        // A pipe's writer serves one reader: a new pipe for each copy.
        std::unique_ptr<FedPipe> pipe;
        auto source = file != juce::File() ? file : juce::File (device);
        if (piped)
        {
            pipe = std::make_unique<FedPipe> ("bench-stream", first, then, pieceBytes, repeated);
            if (! pipe->isReady())
            {
                state.SkipWithError ("the named pipe could not be made");
                break;
            }
            source = pipe->getFile();
        }
        child = testsupport::runInChild ([&source] {
            boundThisCopy();
            return importFile (source);
        }, 30 * 1000);
        // The copy was the pipe's only reader: with it gone, nothing more is written.
        if (pipe != nullptr)
            fed = pipe->bytesWritten();
        state.SetIterationTime (child.seconds);
    }
    reportChild (state, child);
    if (piped)
        state.counters["fed_MB"] = (double) fed / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (pictureDecodeWindow)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (pictureDrop)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_CAPTURE (pictureImport, png_claims_20000_square, "png_claims_20000_square")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, jpeg_claims_20000_square, "jpeg_claims_20000_square")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, png_claims_60000_square, "png_claims_60000_square")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, jpeg_claims_60000_square, "jpeg_claims_60000_square")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, png_4000x3000_cut_in_half, "png_4000x3000_cut_in_half")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImport, jpeg_4000x3000_cut_in_half, "jpeg_4000x3000_cut_in_half")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImport, png_4000x3000, "png_4000x3000")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImport, jpeg_4000x3000, "jpeg_4000x3000")->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_CAPTURE (pictureImportDecoder, jpeg_claims_16384_square_data_cut_short_behind_end_marker, "jpeg_claims_16384_square_data_cut_short_behind_end_marker")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, progressive_jpeg_claims_16384_square_data_cut_short_behind_end_marker, "progressive_jpeg_claims_16384_square_data_cut_short_behind_end_marker")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, jpeg_4x2_luma_claims_16384_square_data_cut_short, "jpeg_4x2_luma_claims_16384_square_data_cut_short")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, arithmetic_jpeg_claims_16384_square, "arithmetic_jpeg_claims_16384_square")->Unit (benchmark::kMillisecond)->Iterations (1);
// The most blocks an arithmetic-coded file is taken for whatever it holds: the most this
// costs.
BENCHMARK_CAPTURE (pictureImportDecoder, arithmetic_grey_progressive_jpeg_claims_4096x2048, "arithmetic_grey_progressive_jpeg_claims_4096x2048")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, arithmetic_grey_progressive_jpeg_claims_4096x2048, "arithmetic_grey_progressive_jpeg_claims_4096x2048")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, jpeg_claims_16384_square_bit_per_block_data_cut_short_behind_end_marker, "jpeg_claims_16384_square_bit_per_block_data_cut_short_behind_end_marker")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, jpeg_claims_16384_square_bit_per_block_data_cut_short, "jpeg_claims_16384_square_bit_per_block_data_cut_short")->Unit (benchmark::kMillisecond)->Iterations (1);
// Files whose work, before, did not follow what they hold: scans of nothing, rows refused only
// at the last, a stream going on after the rows, compressed texts.
BENCHMARK_CAPTURE (pictureImportDecoder, grey_progressive_jpeg_16384_square_100_empty_scans, "grey_progressive_jpeg_16384_square_100_empty_scans")->Unit (benchmark::kMillisecond)->Iterations (1);
// Scans counted and coded data weighed as libjpeg reads them, and its buffers bounded.
BENCHMARK_CAPTURE (pictureImportDecoder, grey_progressive_jpeg_16384_square_1001_scans_behind_junk_markers, "grey_progressive_jpeg_16384_square_1001_scans_behind_junk_markers")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, arithmetic_jpeg_16384_square_64_scans_no_coded_data, "arithmetic_jpeg_16384_square_64_scans_no_coded_data")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, arithmetic_jpeg_16384_square_no_coded_data, "arithmetic_jpeg_16384_square_no_coded_data")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, colour_progressive_jpeg_16384_square_without_subsampling, "colour_progressive_jpeg_16384_square_without_subsampling")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, cmyk_jpeg_4000x3000, "cmyk_jpeg_4000x3000")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImportDecoder, png_16384_square_last_row_of_filter_type_5, "png_16384_square_last_row_of_filter_type_5")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, png_1x1_1GiB_after_its_row, "png_1x1_1GiB_after_its_row")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, png_1x1_200_zTXt_of_7900000_bytes, "png_1x1_200_zTXt_of_7900000_bytes")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportDecoder, jpeg_1000x600, "jpeg_1000x600")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImportDecoder, jpeg_1000x600_without_end_marker, "jpeg_1000x600_without_end_marker")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImportDecoder, progressive_jpeg_1000x600_without_end_marker, "progressive_jpeg_1000x600_without_end_marker")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImportDecoder, arithmetic_jpeg_1000x600_without_end_marker, "arithmetic_jpeg_1000x600_without_end_marker")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImportDecoder, jpeg_4000x3000, "jpeg_4000x3000")->Unit (benchmark::kMillisecond)->Iterations (3);

// Sound pictures of each kind (written once into the temporary folder and kept), each import
// in a forked copy.
BENCHMARK_CAPTURE (pictureImportKind, sequential_jpeg_4000x3000, Kind::sequentialJpeg, 4000, 3000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, progressive_jpeg_4000x3000, Kind::progressiveJpeg, 4000, 3000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, arithmetic_jpeg_4000x3000, Kind::arithmeticJpeg, 4000, 3000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, rgb8_png_4000x3000, Kind::rgbPng, 4000, 3000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, rgba8_png_4000x3000, Kind::rgbaPng, 4000, 3000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, rgba16_png_4000x3000, Kind::rgba16Png, 4000, 3000)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, sequential_jpeg_16384x16384, Kind::sequentialJpeg, 16384, 16384)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, progressive_jpeg_16384x16384, Kind::progressiveJpeg, 16384, 16384)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, arithmetic_jpeg_16384x16384, Kind::arithmeticJpeg, 16384, 16384)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, rgb8_png_16384x16384, Kind::rgbPng, 16384, 16384)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, rgba8_png_16384x16384, Kind::rgbaPng, 16384, 16384)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportKind, rgba16_png_16384x16384, Kind::rgba16Png, 16384, 16384)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

// Streams that never end, or end late: each import in a forked copy stopped after 30 s.
BENCHMARK_CAPTURE (pictureImportStream, dev_zero, "/dev/zero", Feed::none)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, dev_urandom, "/dev/urandom", Feed::none)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_of_zeros_forever, "", Feed::zerosForever)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_png_header_1024x768_then_junk_forever, "", Feed::pngHeaderThenJunk)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_jpeg_1024x768_to_scan_header_then_zeros_forever, "", Feed::jpegScanHeaderThenZeros)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_progressive_jpeg_1024x768_to_first_scan_header_then_zeros_forever, "", Feed::progressiveJpegScanHeaderThenZeros)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_png_1024x768_fed_slowly, "", Feed::pngSlowly)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_jpeg_1024x768_fed_slowly, "", Feed::jpegSlowly)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
// Chunks that carry nothing, paid for by their number: image data chunks up to what the rows
// may take, ancillary chunks up to what metadata may, and empty deflate blocks up to the image
// data's bound.
BENCHMARK_CAPTURE (pictureImportStream, pipe_png_header_16384_square_then_empty_image_data_chunks_forever, "", Feed::pngHeader16384ThenEmptyImageDataChunks)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_png_header_4096_square_then_empty_image_data_chunks_forever, "", Feed::pngHeader4096ThenEmptyImageDataChunks)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_png_header_1024x768_then_empty_ancillary_chunks_forever, "", Feed::pngHeaderThenEmptyAncillaryChunks)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, pipe_png_header_1024_square_then_empty_deflate_blocks_forever, "", Feed::pngHeader1024ThenEmptyDeflateBlocks)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImportStream, file_png_1024_square_after_15MB_of_empty_chunks, "", Feed::fileOfEmptyChunksBeforeAPng1024)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
