#pragma once

#include "models/ModelInfoRecord.h"
#include "models/NamValidation.h"

// The twelve functions other programs call, by these names and with C linkage: the model-file
// loading module's loads and callback setters, the tone-image block coding and the lite-family
// check. They are exported by libmarovista_models.so and by the application itself. Each is a
// thin forwarder; nothing inside the program calls them (the program uses PFileUtility and
// modelfiles:: directly).
//
// Paths are NUL-terminated UTF-16 strings. load_and_validate_nam_model returns a C++ object
// (NamValidationResult: a std::string and a std::vector<float>) by value, so its callers must be
// C++ built against the same standard library.
//
// Threads: the loads may be called from any thread, but not while a ".nam" render is still
// running (its end callback marks the end); ".nam" callbacks arrive on "Nam File Thread".
//
// Every loadNamFile that returned true ends with exactly one end callback. A render that
// worked calls the info callback, then the end callback (gain 1). A render that failed (the
// model's output is silent or not finite, or memory ran out) calls no info callback: the end
// callback comes alone, with both filters all zero and a gain of 0.

extern "C"
{
/** Loads a ".nam" model and starts rendering it; results through the ".nam" callbacks (true:
    an end callback follows, after an info callback only when the render worked). */
bool loadNamFile (const char16_t* path);
/** Stores the ".nam" info callback. */
void setNamInfoCallBack (ModelInfoCallback callback);
/** Stores the ".nam" end callback. */
void setLoadNamEndCallBack (ToneImageEndCallback callback);
/** Decodes a ".image" file; its callbacks run before the call returns. */
bool loadImageFile (const char16_t* path);
/** Stores the ".image" info callback. */
void setLoadImageInfoCallBack (ModelInfoCallback callback);
/** Stores the ".image" end callback. */
void setLoadImageEndCallBack (ToneImageEndCallback callback);
/** Decodes a deep tone-image file; its callbacks run before the call returns. */
bool loadDeepImageFile (const char16_t* path);
/** Stores the deep-image info callback. */
void setLoadDeepImageInfoCallBack (ModelInfoCallback callback);
/** Stores the deep-image end callback (called once per used slot). */
void setLoadDeepImageEndCallBack (DeepImageEndCallback callback);
/** Codes 1,024 floats into a block of 1,148. */
void serializeData (const float* input, float* output);
/** Decodes a block of 1,148 floats into 1,024. */
void deserializeData (float* output, const float* input);
/** The lite-family check of a ".nam" or ".namb" file. */
NamValidationResult load_and_validate_nam_model (const char16_t* path, int submodel);
}
