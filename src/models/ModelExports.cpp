/*
 * Forwards each C-linkage call to the model loading code: the loads, callback setters and block
 * coding go to PFileUtility, the lite-family check to modelfiles::validateNamModelFile. No state
 * is kept here, so the callbacks stored through the setters live behind PFileUtility. Set a
 * format's callbacks before calling its load, since the two image loads deliver their results
 * before they return.
 */
#include "models/ModelExports.h"

#include "models/PFileUtility.h"

#include <string>

// The exported forwarders. The loads and the check report through their results; nothing is
// thrown out of them (running out of memory in the check aside).

bool loadNamFile (const char16_t* path)
{
    return PFileUtility::loadNamFile (path);
}

void setNamInfoCallBack (ModelInfoCallback callback)
{
    PFileUtility::setNamInfoCallBack (callback);
}

void setLoadNamEndCallBack (ToneImageEndCallback callback)
{
    PFileUtility::setLoadNamEndCallBack (callback);
}

bool loadImageFile (const char16_t* path)
{
    return PFileUtility::loadImageFile (path);
}

void setLoadImageInfoCallBack (ModelInfoCallback callback)
{
    PFileUtility::setLoadImageInfoCallBack (callback);
}

void setLoadImageEndCallBack (ToneImageEndCallback callback)
{
    PFileUtility::setLoadImageEndCallBack (callback);
}

bool loadDeepImageFile (const char16_t* path)
{
    return PFileUtility::loadDeepImageFile (path);
}

void setLoadDeepImageInfoCallBack (ModelInfoCallback callback)
{
    PFileUtility::setLoadDeepImageInfoCallBack (callback);
}

void setLoadDeepImageEndCallBack (DeepImageEndCallback callback)
{
    PFileUtility::setLoadDeepImageEndCallBack (callback);
}

void serializeData (const float* input, float* output)
{
    PFileUtility::serializeData (input, output);
}

void deserializeData (float* output, const float* input)
{
    // The destination comes first here, the reverse of serializeData.
    PFileUtility::deserializeData (output, input);
}

NamValidationResult load_and_validate_nam_model (const char16_t* path, int submodel)
{
    // Building a std::u16string from a null pointer is undefined, so a null path becomes an empty
    // one.
    const std::u16string widePath = path != nullptr ? std::u16string (path) : std::u16string();
    return modelfiles::validateNamModelFile (widePath, submodel);
}
