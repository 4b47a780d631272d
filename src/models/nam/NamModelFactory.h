#pragma once

#include "models/nam/NamDsp.h"

#include <memory>
#include <string>

namespace nam
{

/** A parsed model-config version. */
struct NamVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

/** The record a model-file reader hands to createNamModel. */
using NamModelData = ModelDescription;

/** Splits "major.minor.patch" (the patch ends at the first line break) and converts each part
    like std::stoi. Throws std::invalid_argument "Invalid version string: <version>",
    std::out_of_range "Version string out of range: <version>" or std::invalid_argument
    "Negative version component: <version>". */
NamVersion parseNamVersionString (const std::string& version);

/** Accepts 0.5.x; otherwise throws "Model config is an unsupported version <version>. Try either
    converting the model to a more recent version, or update your version of the NAM plugin.". */
void checkNamConfigVersion (const std::string& version);

/** The model factory: checks the version, reads the metadata numbers ("loudness",
    "input_level_dbu", "output_level_dbu") and the architecture's config keys, builds the model
    ("Linear", "ConvNet", "LSTM" or "WaveNet"; otherwise "Unrecognized architecture"), stores the
    metadata and warms the model up. Config values of the wrong JSON type fail with the JSON
    library's error; integers must fit 32 bits and sizes the limits of NamLimits. Every failure
    is thrown and leaves no model. Runs on the caller's thread. */
std::unique_ptr<DSP> createNamModel (const ModelDescription& data);

} // namespace nam
