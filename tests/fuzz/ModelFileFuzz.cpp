// Model files: ".nam" (the model reader and the validation behind the exported check), ".namb"
// and the lite-family check, tone images and deep tone images.

#include "models/NamFileReader.h"
#include "models/NamValidation.h"
#include "models/ToneImageFiles.h"

#include <exception>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    modelfiles::validateNamJson (data, size, 0);
    modelfiles::validateNamJson (data, size, 1);
    modelfiles::validateNambData (data, size);

    modelfiles::ToneImageData tone;
    modelfiles::decodeToneImageFile (data, size, tone);
    modelfiles::DeepImageData deep;
    modelfiles::decodeDeepImageFile (data, size, deep);

    try
    {
        std::istringstream stream (std::string (reinterpret_cast<const char*> (data), size));
        nam::NamModelData record;
        nam::readNamModelStream (stream, record);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
