// Reading the picture file the user picks for the boot-up picture, as the page's import does:
// the time, and the peak memory beyond the process's own (measured in a forked copy), for
// tiny files whose headers claim pictures of 400 and 3,600 megapixels, files cut in half, and
// sound files for comparison. The target for a file that only claims a size: under a second
// and under 100 MB.

#include <benchmark/benchmark.h>

#include "panels/bootpicture/BootPictureRules.h"
#include "support/ui/PictureFiles.h"

#include <map>

namespace
{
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

const juce::MemoryBlock& fileFor (const juce::String& what)
{
    static std::map<juce::String, juce::MemoryBlock> files;
    auto& file = files[what];
    if (file.isEmpty())
    {
        const auto smallJpeg = testsupport::jpegOf (photoLike (64, 48));
        if (what == "png_claims_20000_square")
            file = testsupport::pngClaiming (20000, 20000);
        else if (what == "jpeg_claims_20000_square")
            file = testsupport::jpegClaiming (smallJpeg, 20000, 20000);
        else if (what == "png_claims_60000_square")
            file = testsupport::pngClaiming (60000, 60000);
        else if (what == "jpeg_claims_60000_square")
            file = testsupport::jpegClaiming (smallJpeg, 60000, 60000);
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

void pictureImport (benchmark::State& state, const char* what)
{
    const auto& bytes = fileFor (what);
    // First, while the heap holds no freed pages of an earlier import for it to reuse.
    const auto child = testsupport::runInChild ([&bytes] { return imports (bytes); });
    bool decoded = false;
    for (auto _ : state)
        decoded = imports (bytes);
    state.counters["file_bytes"] = (double) bytes.getSize();
    state.counters["decoded"] = decoded ? 1.0 : 0.0;
    state.counters["peak_MB"] = child.ended ? (double) child.grownKilobytes / 1024.0 : -1.0;
}
} // namespace

BENCHMARK_CAPTURE (pictureImport, png_claims_20000_square, "png_claims_20000_square")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, jpeg_claims_20000_square, "jpeg_claims_20000_square")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, png_claims_60000_square, "png_claims_60000_square")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, jpeg_claims_60000_square, "jpeg_claims_60000_square")->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (pictureImport, png_4000x3000_cut_in_half, "png_4000x3000_cut_in_half")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImport, jpeg_4000x3000_cut_in_half, "jpeg_4000x3000_cut_in_half")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImport, png_4000x3000, "png_4000x3000")->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK_CAPTURE (pictureImport, jpeg_4000x3000, "jpeg_4000x3000")->Unit (benchmark::kMillisecond)->Iterations (3);
