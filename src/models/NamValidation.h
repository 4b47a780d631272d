#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The lite-family check: whether a ".nam" (JSON) or ".namb" (binary) model file holds a model
// the devices run themselves (a WaveNet of one 23-layer array with fixed kernels and dilations,
// C channels, 179 C^2 + 86 C + 2 weights), and if so its channel count and weights. Nothing is
// thrown to the caller: every outcome is a status and a message. No shared state; any thread.

/** Result of the lite-family check, handed out by value (also by the exported
    load_and_validate_nam_model, so its layout is part of that interface). */
struct NamValidationResult
{
    /** Outcomes of the check. */
    enum Status : int32_t
    {
        LiteFamily = 0,      ///< channels, weightCount and weights are set
        CannotRead = 1,      ///< the file cannot be opened or read
        CannotParse = 2,     ///< the content cannot be read as a model file
        NotLiteFamily = 3,   ///< readable, but not a supported or lite-family model
        WeightCountFits = 4  ///< shape accepted, but the weight count fits no lite-family member
    };

    int32_t status = CannotRead;
    std::string message;      ///< UTF-8; empty on success
    int32_t channels = 0;     ///< C on success, on a ".nam" count mismatch and a ".namb" bounds failure
    int32_t weightCount = 0;  ///< on success
    std::vector<float> weights;
};

namespace modelfiles
{
/** Most channels a ".namb" file may describe. */
constexpr int kMaxNambChannels = 128;
/** Bytes of a ".namb" header. */
constexpr size_t kNambHeaderSize = 32;
/** Layers of the lite family's layer array. */
constexpr int kLiteLayerCount = 23;
/** Weights one model slot takes: two arrays of 1,024 values. */
constexpr int kLiteSlotCapacity = 2048;

/** Weights of a lite-family model with C channels, 179 C^2 + 86 C + 2, exact for every int64 C
    (saturates at the int64 range, which no real count reaches). */
int64_t liteFamilyWeightCount (int64_t channels);

/** Checks the file at the UTF-16 path (submodel: index into a container root; 0 for a plain
    root). A name ending in ".namb" (any case) is read as binary, anything else as JSON. */
NamValidationResult validateNamModelFile (const std::u16string& path, int32_t submodel);

/** Checks the text of a ".nam" file. */
NamValidationResult validateNamJson (const uint8_t* bytes, size_t size, int32_t submodel);

/** Checks the bytes of a ".namb" file; every offset and count is checked against size. */
NamValidationResult validateNambData (const uint8_t* bytes, size_t size);

/** Checks a layer array against the lite family and returns C; throws std::runtime_error with
    the rule's text, or the JSON library's error for a key of the wrong type. */
int32_t checkLiteLayerConfig (const nlohmann::json& layerArray);

/** Throws "activation must be LeakyReLU(0.01)" unless the object is {"type": "LeakyReLU",
    "negative_slope": 0.01}. */
void checkLiteActivation (const nlohmann::json& activation);

/** Puts a lite-family model's weights into a slot's two arrays (1,024 each, zero-filled after
    the last weight). A model with more than 2,048 weights does not fit a slot: returns false
    with a message and leaves the arrays untouched, so no partial model reaches a device. */
bool fillLiteModelArrays (const NamValidationResult& result, float* first, float* second, std::string& error);
} // namespace modelfiles
