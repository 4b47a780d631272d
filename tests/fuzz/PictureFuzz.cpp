// Boot-up pictures: the PNG and JPEG decoder the picture page loads a user's file through.

#include "panels/bootpicture/PictureFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto picture = bootpicture::decodePicture (data, size);
    // A decoded picture has its rows, each of its width.
    if (picture.width > 0 && (picture.rows.size() != (size_t) picture.height
                              || picture.rows.back().size() != (size_t) picture.width * 4))
        __builtin_trap();
    return 0;
}
