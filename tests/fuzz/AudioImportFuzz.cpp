// Impulse-response import: the converter (WAV, AIFF, FLAC, Ogg Vorbis) bounded as the import
// sets it, then both families' readers of the converted response.

#include "FuzzSupport.h"

#include "ImportSteps.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg" };
    const auto input = fuzz::scratchFile (data + 1, size - 1, extensions[data[0] % 4]);

    std::vector<float> samples (2048);
    irwav::readIRWav (data + 1, size - 1, samples.data());
    fuzz::importWhole (input);
    return 0;
}
