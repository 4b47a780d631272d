#pragma once

#include "models/nam/NamModelFactory.h"

#include <filesystem>
#include <istream>
#include <memory>

#include <nlohmann/json.hpp>

// The ".nam" file reader: a JSON document ("version", "architecture", "config", "weights",
// optional "sample_rate" and "metadata"; other keys are ignored) read into a ready model of the
// neural amp model core. Every failure is thrown (std::filesystem::filesystem_error,
// std::runtime_error, std::invalid_argument, std::out_of_range or the JSON library's errors)
// and leaves no model behind. Runs on the caller's thread; keeps no state.

namespace nam
{
/** Reads the model file at path and returns its model, warmed up. */
std::unique_ptr<DSP> loadNamModelFile (const std::filesystem::path& path);

/** Checks that path exists ("Config file doesn't exist!\n" otherwise; a failed status query
    throws the file-system error of "exists"), parses it, fills data and returns the model that
    createNamModel builds from a copy of it. */
std::unique_ptr<DSP> readNamModelFile (const std::filesystem::path& path, NamModelData& data);

/** The part of readNamModelFile after the file is open: parses one JSON value from the stream
    (no comments; text after the value is not read), checks the version first, reads the
    weights and the keys, and builds the model. */
std::unique_ptr<DSP> readNamModelStream (std::istream& stream, NamModelData& data);

/** The "weights" array as float32 values: "Corrupted model file is missing weights." when the
    document is not an object or has no "weights"; the JSON library's type errors for a value
    that is not an array of numbers. */
std::vector<float> readNamWeights (const nlohmann::json& document);
} // namespace nam
