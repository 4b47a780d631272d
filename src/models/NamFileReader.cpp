#include "models/NamFileReader.h"

#include "models/JsonNesting.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace nam
{
namespace
{
/** A JSON number as float32. Values beyond the float range become infinities explicitly (a
    plain conversion of such a double is undefined). */
float toFloat (const nlohmann::json& value)
{
    const double number = value.get<double>();
    if (std::isfinite (number) && std::fabs (number) > (double) FLT_MAX)
        return std::copysign (HUGE_VALF, (float) std::copysign (1.0, number));
    return (float) number;
}
} // namespace

std::vector<float> readNamWeights (const nlohmann::json& document)
{
    if (! document.is_object() || ! document.contains ("weights"))
        throw std::runtime_error ("Corrupted model file is missing weights.");

    const auto& weights = document.at ("weights");
    if (! weights.is_array())
        weights.get<std::vector<float>>(); // the library's "type must be array, but is ..." error

    std::vector<float> result;
    result.reserve (weights.size());
    for (const auto& value : weights)
        result.push_back (toFloat (value));
    return result;
}

std::unique_ptr<DSP> readNamModelStream (std::istream& stream, NamModelData& data)
{
    // Read whole and measured before parsing: copying a value nests as deep as the file does.
    const std::string text { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    if (! jsonNestingWithin (text.data(), text.size(), maxModelNesting))
        throw std::runtime_error (nestingTooDeepError);

    std::istringstream textStream (text);
    nlohmann::json document;
    textStream >> document;

    const auto version = document.at ("version").get<std::string>();
    checkNamConfigVersion (version);

    auto weights = readNamWeights (document);

    data.version = version;
    data.architecture = document.at ("architecture").get<std::string>();
    data.config = document.contains ("config") ? document.at ("config") : nlohmann::json();
    data.metadata = document.contains ("metadata") ? document.at ("metadata") : nlohmann::json();
    data.weights = std::move (weights);
    data.sampleRate = document.contains ("sample_rate") ? document.at ("sample_rate").get<double>() : -1.0;

    const NamModelData copy = data;
    return createNamModel (copy);
}

std::unique_ptr<DSP> readNamModelFile (const std::filesystem::path& path, NamModelData& data)
{
    std::error_code error;
    const auto status = std::filesystem::status (path, error);
    if (! std::filesystem::status_known (status))
        throw std::filesystem::filesystem_error ("exists", path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        throw std::runtime_error ("Config file doesn't exist!\n");

    // A folder or an unreadable file gives empty input, which the JSON reader refuses with its
    // parse error; so do a named pipe or a device, whose opening may wait for a writer and
    // whose reading may never end.
    std::string text;
    if (status.type() == std::filesystem::file_type::regular)
    {
        try
        {
            std::ifstream stream (path, std::ios::binary);
            text.assign (std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>());
        }
        catch (const std::ios_base::failure&)
        {
            text.clear();
        }
    }
    std::istringstream stream (text);
    return readNamModelStream (stream, data);
}

std::unique_ptr<DSP> loadNamModelFile (const std::filesystem::path& path)
{
    NamModelData data;
    return readNamModelFile (path, data);
}
} // namespace nam
