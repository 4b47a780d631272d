/*
 * Turns a parsed model description into a ready-to-run model. The version is checked first, then
 * the optional metadata is read, then the architecture name selects which config keys are read and
 * which class is built. Config integers go through one range check, and numbers stored as float go
 * through one narrowing helper. Errors leave as exceptions, so a caller gets either a complete,
 * warmed-up model or none.
 */
#include "models/nam/NamModelFactory.h"

#include "models/nam/NamConvNet.h"
#include "models/nam/NamLinear.h"
#include "models/nam/NamLstm.h"
#include "models/nam/NamWaveNet.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace nam
{

namespace
{
using json = nlohmann::json;

/** A config integer. The JSON library converts out-of-range numbers without notice, so the range
    is checked here; other JSON types get the library's own type error. */
int toInt (const json& value, const std::string& name)
{
    // Both int limits are exactly representable as double, so the floating-point comparison below
    // has no rounding at the edges.
    constexpr auto lowest = (double) std::numeric_limits<int>::min();
    constexpr auto highest = (double) std::numeric_limits<int>::max();

    bool fits = true;
    // Unsigned must be tested first: the library also counts unsigned values as integers, and one
    // beyond the long long range would wrap if read as signed.
    if (value.is_number_unsigned())
        fits = value.get<unsigned long long>() <= (unsigned long long) std::numeric_limits<int>::max();
    else if (value.is_number_integer())
        fits = value.get<long long>() >= std::numeric_limits<int>::min()
               && value.get<long long>() <= std::numeric_limits<int>::max();
    else if (value.is_number_float())
        fits = value.get<double>() >= lowest && value.get<double>() <= highest; // false for NaN

    if (! fits)
        throw std::runtime_error ("Model config value out of range: " + name + " is " + value.dump());
    // A fractional value that fits is truncated, so 2.7 becomes 2.
    return value.get<int>();
}

// A missing key throws the library's out_of_range error from at().
int readInt (const json& object, const char* key) { return toInt (object.at (key), key); }

std::vector<int> readIntList (const json& object, const char* key)
{
    const json& value = object.at (key);
    if (! value.is_array())
        return value.get<std::vector<int>>(); // throws the library's type error

    std::vector<int> result;
    result.reserve (value.size());
    // Converted one at a time so that each element gets the range check, which a direct conversion
    // to a vector would skip.
    for (const auto& element : value)
        result.push_back (toInt (element, key));
    return result;
}

/** A double narrowed to float without undefined behaviour for values beyond the float range. */
float toFloat (double value)
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    // Only finite values beyond the range need replacing, such as 1e39, which becomes infinity.
    // Infinities and NaN convert directly.
    if (std::isfinite (value) && std::fabs (value) > (double) FLT_MAX)
        return value > 0 ? infinity : -infinity;
    return (float) value;
}

// Returns false and leaves result untouched when the key is absent or null. A value of the wrong
// type, such as a string, throws instead of counting as absent.
bool readOptionalNumber (const json& metadata, const char* key, double& result)
{
    if (! metadata.is_object() || ! metadata.contains (key) || metadata.at (key).is_null())
        return false;
    result = metadata.at (key).get<double>();
    return true;
}

// Keeps the exception type std::stoi throws but puts the whole version string in the message.
// std::stoi stops at the first non-digit after the number, so "5rc" reads as 5, while an empty
// part is invalid.
int readVersionPart (const std::string& part, const std::string& version)
{
    try
    {
        return std::stoi (part);
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range ("Version string out of range: " + version);
    }
    catch (const std::invalid_argument&)
    {
        throw std::invalid_argument ("Invalid version string: " + version);
    }
}

// A null or an empty object gives an empty list. For anything else every key read below is
// required, and a missing one throws.
std::vector<wavenet::WaveNetLayerGroupConfig> readLayerGroups (const json& layers)
{
    std::vector<wavenet::WaveNetLayerGroupConfig> configs;
    if (layers.is_null() || (layers.is_object() && layers.empty()))
        return configs;
    if (! layers.is_array())
        layers.get<std::vector<json>>(); // throws the library's type error

    for (size_t i = 0; i < layers.size(); ++i)
    {
        const json& layer = layers[i];
        wavenet::WaveNetLayerGroupConfig config;
        config.inputSize = readInt (layer, "input_size");
        config.conditionSize = readInt (layer, "condition_size");
        config.headSize = readInt (layer, "head_size");
        config.channels = readInt (layer, "channels");
        config.kernelSize = readInt (layer, "kernel_size");
        config.dilations = readIntList (layer, "dilations");
        config.activation = layer.at ("activation").get<std::string>();
        config.gated = layer.at ("gated").get<bool>();
        config.headHasBias = layer.at ("head_bias").get<bool>();
        configs.push_back (std::move (config));
    }
    return configs;
}
} // namespace

// Splits at the first two dots: "0.5.2" gives 0, 5 and 2. With fewer dots the remaining parts are
// empty, so "0.5" is rejected as invalid.
NamVersion parseNamVersionString (const std::string& version)
{
    const auto firstDot = version.find ('.');
    // Without the guard, npos + 1 would wrap to 0 and the search would restart at the beginning of
    // the string.
    const auto secondDot = firstDot == std::string::npos ? std::string::npos : version.find ('.', firstDot + 1);

    const std::string major = version.substr (0, firstDot);
    // The length excludes both dots: in "0.5.2" they sit at 1 and 3, so one character is taken
    // from index 2.
    const std::string minor = firstDot == std::string::npos
                                  ? std::string()
                                  : version.substr (firstDot + 1, secondDot == std::string::npos
                                                                      ? std::string::npos
                                                                      : secondDot - firstDot - 1);
    std::string patch = secondDot == std::string::npos ? std::string() : version.substr (secondDot + 1);
    // Drops anything from the first newline on; if there is none, find returns npos and the whole
    // part is kept.
    patch = patch.substr (0, patch.find ('\n'));

    NamVersion result;
    result.major = readVersionPart (major, version);
    result.minor = readVersionPart (minor, version);
    result.patch = readVersionPart (patch, version);

    // Needed because std::stoi accepts a minus sign, as in "0.-5.0".
    if (result.major < 0 || result.minor < 0 || result.patch < 0)
        throw std::invalid_argument ("Negative version component: " + version);
    return result;
}

// Accepts 0.5 with any patch number. A malformed string throws from the parser before the
// comparison.
void checkNamConfigVersion (const std::string& version)
{
    const auto parsed = parseNamVersionString (version);
    if (parsed.major != 0 || parsed.minor != 5)
        throw std::runtime_error ("Model config is an unsupported version " + version
                                  + ". Try either converting the model to a more recent version, or update your "
                                    "version of the NAM plugin.");
}

// The version check comes before any config key is read, so an unsupported file is reported as
// such and not as a missing key.
std::unique_ptr<DSP> createNamModel (const ModelDescription& data)
{
    checkNamConfigVersion (data.version);

    // Metadata is read before the model is built, so a value of the wrong type throws before that
    // work starts. The flags carry the results to the end, where the model exists to receive them.
    double loudness = 0.0, inputLevel = 0.0, outputLevel = 0.0;
    bool hasLoudness = false, hasInputLevel = false, hasOutputLevel = false;
    if (! data.metadata.is_null())
    {
        hasLoudness = readOptionalNumber (data.metadata, "loudness", loudness);
        hasInputLevel = readOptionalNumber (data.metadata, "input_level_dbu", inputLevel);
        hasOutputLevel = readOptionalNumber (data.metadata, "output_level_dbu", outputLevel);
    }

    const json& config = data.config;
    std::unique_ptr<DSP> model;

    // Names are matched exactly, including case, so "linear" falls through to the error.
    if (data.architecture == "Linear")
    {
        const int receptiveField = readInt (config, "receptive_field");
        const bool bias = config.at ("bias").get<bool>();
        model = std::make_unique<Linear> (receptiveField, bias, data.weights, data.sampleRate);
    }
    else if (data.architecture == "ConvNet")
    {
        const int channels = readInt (config, "channels");
        const auto dilations = readIntList (config, "dilations");
        const bool batchnorm = config.at ("batchnorm").get<bool>();
        const auto activation = config.at ("activation").get<std::string>();
        model = std::make_unique<convnet::ConvNet> (channels, dilations, batchnorm, activation, data.weights,
                                                    data.sampleRate);
    }
    else if (data.architecture == "LSTM")
    {
        const int numLayers = readInt (config, "num_layers");
        const int inputSize = readInt (config, "input_size");
        const int hiddenSize = readInt (config, "hidden_size");
        model = std::make_unique<lstm::LSTM> (numLayers, inputSize, hiddenSize, data.weights, data.sampleRate);
    }
    else if (data.architecture == "WaveNet")
    {
        const auto layers = readLayerGroups (config.at ("layers"));
        // An absent head and a null head mean the same; any other value counts as having one.
        const bool withHead = config.contains ("head") && ! config.at ("head").is_null();
        const float headScale = toFloat (config.at ("head_scale").get<double>());
        model = std::make_unique<wavenet::WaveNet> (layers, headScale, withHead, data.weights, data.sampleRate);
    }
    else
    {
        throw std::runtime_error ("Unrecognized architecture");
    }

    // Only values that were present are stored, so the model's own defaults stand for the rest.
    if (hasLoudness)
        model->storeLoudness (loudness);
    if (hasInputLevel)
    {
        model->inputLevelKnown = true;
        model->inputLevelDbu = toFloat (inputLevel);
    }
    if (hasOutputLevel)
    {
        model->outputLevelKnown = true;
        model->outputLevelDbu = toFloat (outputLevel);
    }

    // Comes last, when the derived object is fully constructed and its levels are set.
    model->warmUp();
    return model;
}

} // namespace nam
