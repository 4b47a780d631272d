// The page's import of a sound picture file (bootpicture::loadPicture of a juce::File) against
// the library's own plainest decode of the same file: for a PNG libpng's simplified API
// (png_image_finish_read to 8-bit RGBA into one buffer), for a JPEG libjpeg's
// jpeg_read_scanlines to RGB into one buffer of the whole picture. Each decode in a forked
// copy, the two in turn (import, library, import, ...) after a warm-up of each, the file in the
// page cache: their processor time (min, median and max), the ratio of the medians and the
// median of the ratios of each pair, and their peak memory beyond the process's own. Run under
// Xvfb, as the other benchmarks of the page.

#include <benchmark/benchmark.h>

#include "panels/bootpicture/BootPictureRules.h"
#include "support/ChildRun.h"

#include "PictureKinds.h"

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace benchpictures;

bool importedByPage (const juce::File& file)
{
    return bootpicture::loadPicture (file).isValid();
}

bool decodedBySimplifiedLibpng (const char* path)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file (&image, path) == 0)
        return false;
    image.format = PNG_FORMAT_RGBA;
    void* buffer = std::malloc (PNG_IMAGE_SIZE (image));
    const bool decoded = buffer != nullptr && png_image_finish_read (&image, nullptr, buffer, 0, nullptr) != 0;
    png_image_free (&image);
    std::free (buffer);
    return decoded;
}

struct JpegFailure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFailed (j_common_ptr jpeg) { std::longjmp (reinterpret_cast<JpegFailure*> (jpeg->err)->jump, 1); }

/** Plain locals only across the setjmp. */
bool readScanlines (jpeg_decompress_struct* jpeg, JpegFailure* failure, std::FILE* in, unsigned char** buffer)
{
    if (setjmp (failure->jump) != 0)
        return false;
    jpeg_stdio_src (jpeg, in);
    jpeg_read_header (jpeg, TRUE);
    jpeg->out_color_space = JCS_RGB;
    jpeg_start_decompress (jpeg);
    const size_t stride = (size_t) jpeg->output_width * (size_t) jpeg->output_components;
    *buffer = static_cast<unsigned char*> (std::malloc (stride * jpeg->output_height));
    if (*buffer == nullptr)
        return false;
    while (jpeg->output_scanline < jpeg->output_height)
    {
        JSAMPROW rows[16];
        const auto at = jpeg->output_scanline;
        for (JDIMENSION i = 0; i < 16; ++i)
            rows[i] = *buffer + std::min<size_t> (at + i, jpeg->output_height - 1) * stride;
        jpeg_read_scanlines (jpeg, rows, std::min<JDIMENSION> (16, jpeg->output_height - at));
    }
    jpeg_finish_decompress (jpeg);
    return true;
}

bool decodedByLibjpeg (const char* path)
{
    std::FILE* in = std::fopen (path, "rb");
    if (in == nullptr)
        return false;
    jpeg_decompress_struct jpeg {};
    JpegFailure failure {};
    jpeg.err = jpeg_std_error (&failure.manager);
    failure.manager.error_exit = jpegFailed;
    jpeg_create_decompress (&jpeg);
    unsigned char* buffer = nullptr;
    const bool decoded = readScanlines (&jpeg, &failure, in, &buffer);
    jpeg_destroy_decompress (&jpeg);
    std::free (buffer);
    std::fclose (in);
    return decoded;
}

/** Reads the file through once, so that every run finds it in the page cache. */
void readThrough (const juce::File& file)
{
    juce::FileInputStream in (file);
    std::vector<char> piece (size_t { 1 } << 20);
    while (in.openedOk() && in.read (piece.data(), (int) piece.size()) > 0)
    {
    }
}

struct Spread
{
    double least = 0.0, median = 0.0, most = 0.0;
};

Spread spreadOf (std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort (values.begin(), values.end());
    const size_t n = values.size();
    return { values.front(), n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0, values.back() };
}

/** Pairs of runs of the page's import and the library's decode of the kind and size. */
void pictureAgainstLibrary (benchmark::State& state, Kind kind, int w, int h)
{
    const int pairs = (int) state.range (0);
    const auto file = kindFile (kind, w, h);
    if (file.getSize() <= 0)
    {
        state.SkipWithError ("the picture could not be written");
        return;
    }
    const std::string path = file.getFullPathName().toStdString();
    const bool jpeg = isJpeg (kind);
    const auto page = [&file] { return importedByPage (file); };
    const auto library = [&path, jpeg] { return jpeg ? decodedByLibjpeg (path.c_str()) : decodedBySimplifiedLibpng (path.c_str()); };
    constexpr int boundMs = 300 * 1000;

    std::vector<double> pageCpu, libraryCpu, pairRatios, pageSeconds;
    long pagePeakKb = 0, libraryPeakKb = 0;
    bool allDecoded = true;
    for (auto _ : state)
    {
        readThrough (file);
        allDecoded = testsupport::runInChild (page, boundMs).answer && testsupport::runInChild (library, boundMs).answer;
        for (int i = 0; i < pairs && allDecoded; ++i)
        {
            const auto a = testsupport::runInChild (page, boundMs);
            const auto b = testsupport::runInChild (library, boundMs);
            allDecoded = a.answer && b.answer;
            pageCpu.push_back (a.processorSeconds);
            libraryCpu.push_back (b.processorSeconds);
            pageSeconds.push_back (a.seconds);
            pairRatios.push_back (b.processorSeconds > 0.0 ? a.processorSeconds / b.processorSeconds : 0.0);
            pagePeakKb = std::max (pagePeakKb, a.grownKilobytes);
            libraryPeakKb = std::max (libraryPeakKb, b.grownKilobytes);
        }
        state.SetIterationTime (spreadOf (pageSeconds).median);
    }
    if (! allDecoded)
    {
        state.SkipWithError ("a decode failed");
        return;
    }
    const auto a = spreadOf (pageCpu), b = spreadOf (libraryCpu), r = spreadOf (pairRatios);
    state.counters["pairs"] = (double) pairs;
    state.counters["import_cpu_s"] = a.median;
    state.counters["import_cpu_min_s"] = a.least;
    state.counters["import_cpu_max_s"] = a.most;
    state.counters["library_cpu_s"] = b.median;
    state.counters["library_cpu_min_s"] = b.least;
    state.counters["library_cpu_max_s"] = b.most;
    state.counters["ratio"] = b.median > 0.0 ? a.median / b.median : 0.0;
    state.counters["pair_ratio_median"] = r.median;
    state.counters["pair_ratio_min"] = r.least;
    state.counters["pair_ratio_max"] = r.most;
    // A copy starts without the program's pages it has not touched yet, so its growth reads a
    // few MB short.
    state.counters["import_peak_MB"] = (double) std::max (0L, pagePeakKb) / 1024.0;
    state.counters["library_peak_MB"] = (double) std::max (0L, libraryPeakKb) / 1024.0;
    state.counters["file_MB"] = (double) file.getSize() / (1024.0 * 1024.0);
}
} // namespace

// The argument: pairs of runs.
BENCHMARK_CAPTURE (pictureAgainstLibrary, rgb8_png_4000x3000, Kind::rgbPng, 4000, 3000)->Arg (9)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureAgainstLibrary, rgba8_png_4000x3000, Kind::rgbaPng, 4000, 3000)->Arg (9)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureAgainstLibrary, rgba16_png_4000x3000, Kind::rgba16Png, 4000, 3000)->Arg (9)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureAgainstLibrary, rgb8_png_chunks64_4000x3000, Kind::rgbPngSmallChunks, 4000, 3000)->Arg (9)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureAgainstLibrary, rgb8_png_16384x16384, Kind::rgbPng, 16384, 16384)->Arg (5)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureAgainstLibrary, sequential_jpeg_16384x16384, Kind::sequentialJpeg, 16384, 16384)->Arg (7)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
