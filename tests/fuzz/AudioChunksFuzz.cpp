// Impulse-response import of WAV, RF64, AIFF and AIFF-C files built from the input
// (AudioChunks.h), so that every container, chunk and format size takes extreme values
// directly: the whole import as AudioImportFuzz runs it, and both readers of a copy fed the
// built bytes themselves.

#include "AudioChunks.h"
#include "FuzzSupport.h"

#include "ImportSteps.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto recipe = audiochunks::read (data, size);
    const auto file = audiochunks::build (recipe);

    fuzz::readAsACopy (file.data(), file.size());
    fuzz::importWhole (fuzz::scratchFile (file.data(), file.size(), audiochunks::extension (recipe)));
    return 0;
}
