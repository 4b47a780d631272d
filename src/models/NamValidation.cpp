/*
 * Decides from a model file's bytes whether it has the one fixed layer layout described by the
 * constants below, and extracts its channel count and float weights. validateNamModelFile reads
 * the whole file into memory and picks a path by file name: validateNambData infers the channel
 * count from the weight count alone, while validateNamJson checks the layer settings first and
 * then compares the weight count with liteFamilyWeightCount. The layer checks report by throwing,
 * and validateNamJson turns those exceptions into a status and message. fillLiteModelArrays is a
 * later, separate step that splits a successful result over two float arrays.
 */
#include "models/NamValidation.h"

#include "models/JsonNesting.h"
#include "models/ModelPaths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

using nlohmann::json;

namespace modelfiles
{
namespace
{
// One kernel size per layer, matched by position with the dilations below: the two 15s at indices
// 14 and 15 go with dilations 1 and 13. Keep both lists at kLiteLayerCount entries, since a
// shorter initializer compiles and pads the rest with zeros.
constexpr std::array<int64_t, kLiteLayerCount> kLiteKernelPattern {
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 15, 15, 6, 6, 6, 6, 6, 6, 6
};
constexpr std::array<int64_t, kLiteLayerCount> kLiteDilationPattern {
    1, 3, 7, 17, 41, 101, 239, 1, 3, 7, 17, 41, 101, 239, 1, 13, 1, 3, 7, 17, 41, 101, 239
};
constexpr int64_t kLiteHeadKernelSize = 16;
constexpr int64_t kLiteHeadOutChannels = 1;
// Compared for exact equality, which works because a JSON 0.01 and this literal both become the
// double nearest to 0.01.
constexpr double kLiteNegativeSlope = 0.01;

/** ".namb" header fields. */
constexpr size_t kNambVersionOffset = 4;
constexpr size_t kNambWeightsOffsetOffset = 12;
constexpr size_t kNambWeightCountOffset = 16;
constexpr uint16_t kNambVersion = 1;

// Must stay lower case and without the dot: hasBinaryExtension lowers only the file name's
// characters and tests the dot separately.
constexpr const char* kBinaryExtension = "namb";

// Little-endian, assembled byte by byte so that neither the alignment of p nor the host's byte
// order matters: bytes 01 00 give 1. The caller guarantees that the bytes exist.
uint16_t readUint16 (const uint8_t* p)
{
    return (uint16_t) (p[0] | (p[1] << 8));
}

uint32_t readUint32 (const uint8_t* p)
{
    // Each byte is widened before its shift, because a top byte of 0x80 or more shifted by 24
    // would overflow a plain int.
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

/** A JSON integer as the library would give it, without the undefined conversions of floats
    beyond the integer range: integers as they are, floats truncated when in range, anything
    else the library's type error. */
int64_t toInteger (const json& value)
{
    // The JSON parser stores non-negative integers as unsigned, so ordinary sizes and counts take
    // this branch; negative integers reach the last return.
    if (value.is_number_unsigned())
    {
        const auto number = value.get<uint64_t>();
        if (number > (uint64_t) std::numeric_limits<int64_t>::max())
            throw std::out_of_range ("integer value out of range");
        return (int64_t) number;
    }
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        constexpr double limit = 9.2e18;
        // Written as a negated "less than" so that NaN, for which every comparison is false, is
        // rejected too. The limit sits just below 2^63 (about 9.223e18), so the cast is defined
        // for whatever passes; 6.9 becomes 6.
        if (! (std::fabs (number) < limit))
            throw std::out_of_range ("integer value out of range");
        return (int64_t) number;
    }
    return value.get<int64_t>();
}

std::vector<int64_t> toIntegerList (const json& value)
{
    // The array test has to come first, because iterating a bare JSON number visits that number
    // once and would make it look like a one-element list.
    if (! value.is_array())
        value.get<std::vector<int64_t>>(); // the library's type error
    std::vector<int64_t> list;
    list.reserve (value.size());
    for (const auto& element : value)
        list.push_back (toInteger (element));
    return list;
}

/** The member as an object, an empty object when absent; the library's type error when it is
    present but not an object. */
json objectOrEmpty (const json& parent, const char* key)
{
    // contains is false for a parent that is not an object, so such a parent also yields the empty
    // object. The result is a copy, independent of the parent.
    if (! parent.contains (key))
        return json::object();
    const auto& member = parent.at (key);
    if (! member.is_object())
        member.get<json::object_t>();
    return member;
}

/** The member as text, empty when absent; a root that is not an object fails with the
    library's error. */
std::string textOrEmpty (const json& parent, const char* key)
{
    // A missing "architecture" thus becomes an empty string that the caller's comparison rejects
    // with its own message, rather than the library's key error.
    if (parent.is_object() && ! parent.contains (key))
        return {};
    return parent.at (key).get<std::string>();
}

// The sizes are compared first because std::equal takes its length from the list alone and would
// read past the pattern for a list of more than 23 entries.
bool equalsPattern (const std::vector<int64_t>& list, const std::array<int64_t, kLiteLayerCount>& pattern)
{
    return list.size() == pattern.size() && std::equal (list.begin(), list.end(), pattern.begin());
}

// Narrows a weight without the undefined conversion of a finite double beyond float range: 1e39
// becomes infinity and -1e39 negative infinity. Everything else takes the ordinary cast and its
// rounding.
float toFloat (double number)
{
    if (std::isfinite (number) && std::fabs (number) > (double) FLT_MAX)
        return number > 0.0 ? HUGE_VALF : -HUGE_VALF;
    return (float) number;
}

// Builds a failed result whose weights stay empty and whose weightCount stays 0. A caller passes
// channels only where the count was already known when the check failed.
NamValidationResult failure (int32_t status, std::string message, int32_t channels = 0)
{
    NamValidationResult result;
    result.status = status;
    result.message = std::move (message);
    result.channels = channels;
    return result;
}

// Looks at the last path component only, so a folder called "x.namb" does not make the files in it
// binary. The length test keeps the index in range and still accepts a file named just ".namb".
bool hasBinaryExtension (const std::string& path)
{
    const auto name = std::filesystem::path (path).filename().string();
    const size_t length = std::strlen (kBinaryExtension);
    if (name.size() < length + 1 || name[name.size() - length - 1] != '.')
        return false;
    // tolower is defined only for unsigned char values and EOF, hence the cast: the bytes of a
    // non-ASCII UTF-8 name may be negative as char.
    for (size_t i = 0; i < length; ++i)
        if (std::tolower ((unsigned char) name[name.size() - length + i]) != kBinaryExtension[i])
            return false;
    return true;
}
} // namespace

// Gives 267 for one channel, 890 for two, 1,871 for three and 3,210 for four. From one channel up
// the count grows strictly until it saturates, so a weight count stands for at most one channel
// count.
int64_t liteFamilyWeightCount (int64_t channels)
{
    constexpr int64_t squareFactor = 179;
    constexpr int64_t linearFactor = 86;
    constexpr int64_t constant = 2;
    // Beyond 2^50 channels the count exceeds int64 whatever the sign; below, 128 bits hold it.
    constexpr int64_t exactLimit = (int64_t) 1 << 50;
    if (channels > exactLimit || channels < -exactLimit)
        return std::numeric_limits<int64_t>::max();
    // The product is formed in 128 bits because the square term alone leaves int64 at roughly 227
    // million channels, a number that an int32 channel count can still hold.
    const __int128 c = channels;
    const __int128 count = squareFactor * c * c + linearFactor * c + constant;
    if (count > (__int128) std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (count < (__int128) std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return (int64_t) count;
}

// An object without "type" is treated as having an empty type and gets the rule's message, while a
// value that is not an object fails in at() with the library's type error.
void checkLiteActivation (const json& activation)
{
    const std::string type = activation.is_object() && ! activation.contains ("type")
                                 ? std::string()
                                 : activation.at ("type").get<std::string>();
    if (type != "LeakyReLU" || ! activation.contains ("negative_slope")
        || activation.at ("negative_slope").get<double>() != kLiteNegativeSlope)
        throw std::runtime_error ("activation must be LeakyReLU(0.01)");
}

// Runs the rules in a fixed order and stops at the first one broken, so the message names only
// that one. The kernel test comes first and also turns away a layerArray that is not an object,
// before the later lookups.
int32_t checkLiteLayerConfig (const json& layerArray)
{
    std::vector<int64_t> kernels;
    // A null counts as absent here, so a config with "kernel_sizes": null falls through to
    // "kernel_size".
    if (layerArray.is_object() && layerArray.contains ("kernel_sizes") && ! layerArray.at ("kernel_sizes").is_null())
    {
        kernels = toIntegerList (layerArray.at ("kernel_sizes"));
    }
    else if (layerArray.is_object() && layerArray.contains ("kernel_size") && ! layerArray.at ("kernel_size").is_null())
    {
        const auto kernel = toInteger (layerArray.at ("kernel_size"));
        // A single size stands for every layer and is repeated once per dilation. With 23
        // dilations and a size of 6 this gives 23 sixes, which differ from the pattern at indices
        // 14 and 15 and end in the mismatch below.
        kernels.assign (layerArray.at ("dilations").size(), kernel);
    }
    else
    {
        throw std::runtime_error ("layer config has neither kernel_sizes nor kernel_size");
    }

    if (! equalsPattern (kernels, kLiteKernelPattern))
        throw std::runtime_error ("kernel pattern mismatch");

    if (! equalsPattern (toIntegerList (layerArray.at ("dilations")), kLiteDilationPattern))
        throw std::runtime_error ("dilation pattern mismatch");

    const auto head = objectOrEmpty (layerArray, "head");
    if (! head.contains ("kernel_size") || toInteger (head.at ("kernel_size")) != kLiteHeadKernelSize)
        throw std::runtime_error ("head kernel_size != 16");
    if (! head.contains ("out_channels") || toInteger (head.at ("out_channels")) != kLiteHeadOutChannels)
        throw std::runtime_error ("head out_channels != 1");
    // The bias has no default here: a head without the key is refused just like one with false.
    if (! head.contains ("bias") || ! head.at ("bias").get<bool>())
        throw std::runtime_error ("head bias must be true");

    const auto layer1x1 = objectOrEmpty (layerArray, "layer1x1");
    // A missing "active" counts as false for layer1x1 but as true for head1x1 below, so leaving
    // out either key fails its rule; both have to be spelled out.
    if (! (layer1x1.contains ("active") ? layer1x1.at ("active").get<bool>() : false))
        throw std::runtime_error ("layer1x1.active must be true");

    const auto head1x1 = objectOrEmpty (layerArray, "head1x1");
    if (head1x1.contains ("active") ? head1x1.at ("active").get<bool>() : true)
        throw std::runtime_error ("head1x1.active must be false");

    const auto& activation = layerArray.at ("activation");
    // The config may give one activation for the whole array or a list of them; in a list each
    // entry has to pass on its own.
    if (activation.is_array())
        for (const auto& element : activation)
            checkLiteActivation (element);
    else
        checkLiteActivation (activation);

    const auto channels = toInteger (layerArray.at ("channels"));

    // "bottleneck" is optional, and leaving it out means the same as giving the channel count.
    if (layerArray.contains ("bottleneck") && toInteger (layerArray.at ("bottleneck")) != channels)
        throw std::runtime_error ("bottleneck != channels");

    // A channel count below one describes no model, and the count is handed on as int32.
    if (channels < 1)
        throw std::runtime_error ("channels must be at least 1");
    if (channels > std::numeric_limits<int32_t>::max())
        throw std::runtime_error ("channels out of range");

    return (int32_t) channels;
}

// Reads three header fields, finds the channel count whose formula gives exactly the stored weight
// count, and copies the weights out. The layer settings are not examined here; the weight count
// alone identifies the model.
NamValidationResult validateNambData (const uint8_t* bytes, size_t size)
{
    // This single test covers all the header reads below, the last of which ends at byte 20 of 32.
    if (bytes == nullptr || size < kNambHeaderSize)
        return failure (NamValidationResult::CannotParse, "Failed to read namb header: file too small");

    const uint16_t version = readUint16 (bytes + kNambVersionOffset);
    const uint32_t weightsOffset = readUint32 (bytes + kNambWeightsOffsetOffset);
    const uint32_t weightCount = readUint32 (bytes + kNambWeightCountOffset);

    if (version != kNambVersion)
        return failure (NamValidationResult::NotLiteFamily, "Unsupported namb version: " + std::to_string (version));

    int32_t channels = 0;
    // At most one c can match, since the counts rise with c: 1,871 weights give 3, while 1,872 lie
    // between 1,871 and 3,210 and give none. The search ends at 128 channels, whose 2,943,746
    // weights still fit the int32 weightCount.
    for (int32_t c = 1; c <= kMaxNambChannels && channels == 0; ++c)
        if (liteFamilyWeightCount (c) == (int64_t) weightCount)
            channels = c;
    if (channels == 0)
        return failure (NamValidationResult::WeightCountFits,
                        "Binary num_weights (" + std::to_string (weightCount) + ") does not match any lite-family architecture");

    // 64-bit arithmetic: offset and byte count are each below 2^34, so the sum cannot wrap.
    const uint64_t byteCount = (uint64_t) weightCount * sizeof (float);
    // The offset is tested before it is subtracted, because a larger one would wrap size -
    // weightsOffset to a huge number and let the second test pass.
    if ((uint64_t) weightsOffset > (uint64_t) size || byteCount > (uint64_t) size - weightsOffset)
        return failure (NamValidationResult::CannotParse, "Failed to read weights data from namb: bounds check failed", channels);

    NamValidationResult result;
    result.status = NamValidationResult::LiteFamily;
    result.channels = channels;
    result.weightCount = (int32_t) weightCount;
    result.weights.resize (weightCount);
    std::memcpy (result.weights.data(), bytes + weightsOffset, (size_t) byteCount); // unaligned allowed
    return result;
}

// Finds the layer array and weights in either a plain or a container root, then applies the same
// checks to both. Text that cannot be parsed gives CannotParse; an exception after that gives
// NotLiteFamily with the exception's text.
NamValidationResult validateNamJson (const uint8_t* bytes, size_t size, int32_t submodel)
{
    // Runs on the raw text before any tree is built, because copying a json value, as
    // objectOrEmpty does, recurses once per nesting level.
    if (! nam::jsonNestingWithin (reinterpret_cast<const char*> (bytes), size, nam::maxModelNesting))
        return failure (NamValidationResult::CannotParse, nam::nestingTooDeepError);

    json root;
    try
    {
        root = json::parse (bytes, bytes + size); // strict: nothing may follow; no comments
    }
    catch (const std::exception& error)
    {
        return failure (NamValidationResult::CannotParse, std::string ("JSON parse failed: ") + error.what());
    }

    try
    {
        const auto architecture = textOrEmpty (root, "architecture");
        // Both pointers refer to nodes inside root, so root must stay alive and unchanged until
        // the weights have been read.
        const json* layerArray = nullptr;
        const json* weights = nullptr;

        if (architecture == "WaveNet")
        {
            if (submodel != 0)
                throw std::runtime_error ("Plain WaveNet has only submodel 0");
            layerArray = &root.at ("config").at ("layers").at (0);
            weights = &root.at ("weights");
        }
        else if (architecture == "SlimmableContainer")
        {
            const auto& config = root.at ("config");
            if (! config.is_object())
                config.get<json::object_t>();
            const auto& submodels = config.at ("submodels");
            // Checked here so that a bad index gets this message; after it the index can be cast
            // to size_t without changing its value.
            if (submodel < 0 || (size_t) submodel >= submodels.size())
                throw std::runtime_error ("submodel index out of range");
            const auto& model = submodels.at ((size_t) submodel).at ("model");
            if (textOrEmpty (model, "architecture") != "WaveNet")
                throw std::runtime_error ("expected WaveNet submodel");
            layerArray = &model.at ("config").at ("layers").at (0);
            weights = &model.at ("weights");
        }
        else
        {
            throw std::runtime_error ("Unsupported root architecture: " + architecture);
        }

        // Weights are read as double so that toFloat controls the narrowing. This precedes the
        // layer check, so a non-numeric weight is reported before a wrong layer setting.
        const auto values = weights->get<std::vector<double>>();
        const int32_t channels = checkLiteLayerConfig (*layerArray);

        const int64_t expected = liteFamilyWeightCount (channels);
        // For a very large channel count expected is the saturated int64 maximum, which no vector
        // reaches, so such a model ends here as a mismatch. The size limit keeps the cast to
        // weightCount exact.
        if ((uint64_t) expected != (uint64_t) values.size() || values.size() > (size_t) std::numeric_limits<int32_t>::max())
            return failure (NamValidationResult::WeightCountFits, "Weight count mismatch for CHANNELS=" + std::to_string (channels),
                            channels);

        NamValidationResult result;
        result.status = NamValidationResult::LiteFamily;
        result.channels = channels;
        result.weightCount = (int32_t) values.size();
        result.weights.reserve (values.size());
        for (double value : values)
            result.weights.push_back (toFloat (value));
        return result;
    }
    catch (const std::exception& error)
    {
        return failure (NamValidationResult::NotLiteFamily, error.what());
    }
}

// Checks that the path is a regular file, loads it completely and leaves the verdict to the JSON
// or binary check. The submodel index matters for JSON only.
NamValidationResult validateNamModelFile (const std::u16string& path, int32_t submodel)
{
    const auto utf8Path = utf16ToUtf8 (path);
    const std::filesystem::path filePath (utf8Path);

    // Only an existing regular file is read: a folder counts as missing, and devices or pipes
    // could block or never end.
    std::error_code error;
    if (! std::filesystem::is_regular_file (filePath, error))
        return failure (NamValidationResult::CannotRead, "Cannot open file: " + utf8Path);

    std::vector<uint8_t> bytes;
    {
        std::ifstream stream (filePath, std::ios::binary);
        if (! stream)
            return failure (NamValidationResult::CannotRead, "Cannot open file: " + utf8Path);
        // istreambuf_iterator delivers the raw bytes; a formatted istream_iterator would skip
        // whitespace bytes and corrupt binary content.
        bytes.assign (std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>());
        if (stream.bad())
            return failure (NamValidationResult::CannotRead, "Cannot read file: " + utf8Path);
    }

    if (hasBinaryExtension (utf8Path))
        return validateNambData (bytes.data(), bytes.size());
    return validateNamJson (bytes.data(), bytes.size(), submodel);
}

// Expects a result that one of the validate functions reported as LiteFamily, and room for
// kLiteSlotCapacity / 2 floats behind each pointer. error is written only when false is returned.
bool fillLiteModelArrays (const NamValidationResult& result, float* first, float* second, std::string& error)
{
    if (result.status != NamValidationResult::LiteFamily || first == nullptr || second == nullptr)
    {
        error = "Not a lite-family model.";
        return false;
    }
    // Three channels (1,871 weights) are the most that fit; four need 3,210 and are refused here,
    // before either array is written.
    if (result.weights.size() > (size_t) kLiteSlotCapacity)
    {
        error = "This model has " + std::to_string (result.weights.size()) + " weights (CHANNELS="
                + std::to_string (result.channels) + "); a model slot holds at most "
                + std::to_string (kLiteSlotCapacity) + ".";
        return false;
    }

    // Both arrays are cleared first so that no values of an earlier model remain behind a shorter
    // one.
    std::fill (first, first + kLiteSlotCapacity / 2, 0.0f);
    std::fill (second, second + kLiteSlotCapacity / 2, 0.0f);
    const size_t count = result.weights.size();
    const size_t half = (size_t) kLiteSlotCapacity / 2;
    // With 1,871 weights, 1,024 go to first and 847 to second, whose last 177 values stay zero.
    // With 267 weights second stays all zero.
    std::copy (result.weights.begin(), result.weights.begin() + (std::ptrdiff_t) std::min (count, half), first);
    if (count > half)
        std::copy (result.weights.begin() + (std::ptrdiff_t) half, result.weights.end(), second);
    return true;
}
} // namespace modelfiles
