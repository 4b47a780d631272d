/*
 * Passes .nam JSON through validateNamJson and checks the status, the message and the values that
 * come back. Status 0 is acceptance, 2 a text that is refused in parsing, 3 a broken rule or a
 * wrong type, and 4 a weight count that does not fit the channels. Most tests build a valid
 * document, change it and hand it to check; liteWith does so for the layer array. An accepted
 * result can go on to fillLiteModelArrays, which spreads its weights over two arrays of 1,024
 * floats.
 */
#include "ModelFileTestSupport.h"
#include "NamTestSupport.h"

#include "models/NamValidation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace modelfiles;
using modeltest::json;
using testing::HasSubstr;

namespace
{
NamValidationResult check (const std::string& text, int32_t submodel = 0)
{
    // The length goes along with the pointer, so an empty string is passed as zero bytes.
    return validateNamJson (reinterpret_cast<const uint8_t*> (text.data()), text.size(), submodel);
}

NamValidationResult check (const json& document, int32_t submodel = 0)
{
    return check (document.dump(), submodel);
}

/** A plain document of 1 channel whose layer array is changed by edit. */
template <typename Edit>
json liteWith (Edit edit)
{
    auto document = modeltest::liteDocument (1);
    // edit gets a reference into the document and changes it in place. The weights stay those for
    // 1 channel, so an edit that only raises the channels would end in a count mismatch.
    edit (document["config"]["layers"][0]);
    return document;
}
} // namespace

TEST (ModelValidation, WeightCountRuleGivesTheFamilySizes)
{
    // The count is 179 * c * c + 86 * c + 2 for c channels: 267 for 1, and 1611 + 258 + 2 = 1871
    // for 3.
    const std::pair<int64_t, int64_t> cases[] = { { 1, 267 }, { 2, 890 }, { 3, 1871 }, { 4, 3210 }, { 8, 12146 },
                                                   { 16, 47202 }, { 32, 186050 }, { 128, 2943746 }, { 129, 2989835 } };
    for (const auto& [channels, count] : cases)
        EXPECT_EQ (liteFamilyWeightCount (channels), count) << channels;

    // No overflow for channel counts far beyond 32 bits.
    EXPECT_EQ (liteFamilyWeightCount (100000), 179LL * 100000 * 100000 + 86LL * 100000 + 2);
    // A result too large for int64_t is held at INT64_MAX and does not wrap to a number that might
    // match.
    EXPECT_EQ (liteFamilyWeightCount (INT64_MAX), INT64_MAX);
}

TEST (ModelValidation, LiteFamilyDocumentsPassForSeveralChannelCounts)
{
    for (int channels : { 1, 2, 3, 5 })
    {
        const auto result = check (modeltest::liteDocument (channels));
        EXPECT_EQ (result.status, 0) << channels << ": " << result.message;
        EXPECT_EQ (result.channels, channels);
        EXPECT_EQ (result.weightCount, liteFamilyWeightCount (channels));
        ASSERT_EQ ((int64_t) result.weights.size(), liteFamilyWeightCount (channels));
        // The expected weight, -0.997, is computed in double and then rounded to float, since the
        // comparison is exact.
        EXPECT_EQ (result.weights[3], (float) (3 * 0.001 - 1.0));
        EXPECT_TRUE (result.message.empty());
    }
}

TEST (ModelValidation, ContainerPicksItsSubmodel)
{
    const auto document = modeltest::containerDocument ({ modeltest::liteDocument (1), modeltest::liteDocument (2) });
    EXPECT_EQ (check (document, 0).channels, 1);
    EXPECT_EQ (check (document, 1).channels, 2);
    // With two submodels, 2 is the first index past the end. The index is signed, so -1 has to be
    // refused as well.
    for (int32_t index : { 2, -1 })
    {
        const auto result = check (document, index);
        EXPECT_EQ (result.status, 3);
        EXPECT_EQ (result.message, "submodel index out of range");
    }

    // Differs from an accepted submodel in its architecture name alone.
    auto lstm = modeltest::liteDocument (1);
    lstm["architecture"] = "LSTM";
    EXPECT_EQ (check (modeltest::containerDocument ({ lstm })).message, "expected WaveNet submodel");

    const auto plain = check (modeltest::liteDocument (1), 1);
    EXPECT_EQ (plain.status, 3);
    EXPECT_EQ (plain.message, "Plain WaveNet has only submodel 0");
}

TEST (ModelValidation, RulesFailInTheirOrderWithTheirTexts)
{
    struct Case
    {
        const char* what;
        json document;
        std::string message;
    };
    // Absence is not taken for a fitting default: a missing head1x1 fails although its active flag
    // has to be false, and a missing bias fails like a false one. The slope is held tightly, with
    // 0.010000001 already refused. A single kernel_size is read when kernel_sizes is absent, but a
    // lone 6 does not match the pattern.
    const Case cases[] = {
        { "no kernels", liteWith ([] (json& l) { l.erase ("kernel_sizes"); }), "layer config has neither kernel_sizes nor kernel_size" },
        { "single kernel size", liteWith ([] (json& l) { l.erase ("kernel_sizes"); l["kernel_size"] = 6; }), "kernel pattern mismatch" },
        { "kernels null, single kernel", liteWith ([] (json& l) { l["kernel_sizes"] = nullptr; l["kernel_size"] = 6; }),
          "kernel pattern mismatch" },
        { "kernel changed", liteWith ([] (json& l) { l["kernel_sizes"][14] = 6; }), "kernel pattern mismatch" },
        { "kernel list short", liteWith ([] (json& l) { l["kernel_sizes"].erase (22); }), "kernel pattern mismatch" },
        { "dilation changed", liteWith ([] (json& l) { l["dilations"][15] = 12; }), "dilation pattern mismatch" },
        { "head missing", liteWith ([] (json& l) { l.erase ("head"); }), "head kernel_size != 16" },
        { "head kernel", liteWith ([] (json& l) { l["head"]["kernel_size"] = 8; }), "head kernel_size != 16" },
        { "head channels", liteWith ([] (json& l) { l["head"]["out_channels"] = 2; }), "head out_channels != 1" },
        { "head bias false", liteWith ([] (json& l) { l["head"]["bias"] = false; }), "head bias must be true" },
        { "head bias missing", liteWith ([] (json& l) { l["head"].erase ("bias"); }), "head bias must be true" },
        { "layer1x1 missing", liteWith ([] (json& l) { l.erase ("layer1x1"); }), "layer1x1.active must be true" },
        { "layer1x1 inactive", liteWith ([] (json& l) { l["layer1x1"]["active"] = false; }), "layer1x1.active must be true" },
        { "head1x1 missing", liteWith ([] (json& l) { l.erase ("head1x1"); }), "head1x1.active must be false" },
        { "head1x1 active", liteWith ([] (json& l) { l["head1x1"]["active"] = true; }), "head1x1.active must be false" },
        { "activation type", liteWith ([] (json& l) { l["activation"]["type"] = "ReLU"; }), "activation must be LeakyReLU(0.01)" },
        { "activation slope", liteWith ([] (json& l) { l["activation"]["negative_slope"] = 0.010000001; }),
          "activation must be LeakyReLU(0.01)" },
        { "activation slope missing", liteWith ([] (json& l) { l["activation"].erase ("negative_slope"); }),
          "activation must be LeakyReLU(0.01)" },
        { "activation list", liteWith ([] (json& l) { l["activation"] = json::array ({ l["activation"], { { "type", "Tanh" } } }); }),
          "activation must be LeakyReLU(0.01)" },
        { "bottleneck", liteWith ([] (json& l) { l["bottleneck"] = 2; }), "bottleneck != channels" },
        { "no channels", liteWith ([] (json& l) { l["channels"] = 0; }), "channels must be at least 1" },
        { "root architecture", json { { "architecture", "LSTM" } }, "Unsupported root architecture: LSTM" },
        { "no architecture", json::object(), "Unsupported root architecture: " },
    };
    for (const auto& c : cases)
    {
        const auto result = check (c.document);
        EXPECT_EQ (result.status, 3) << c.what;
        EXPECT_EQ (result.message, c.message) << c.what;
        // A refusal under these rules reports neither channels nor weights, unlike a count
        // mismatch, which keeps the channels.
        EXPECT_EQ (result.channels, 0) << c.what;
        EXPECT_TRUE (result.weights.empty()) << c.what;
    }

    // Both rules broken: the earlier one is reported.
    const auto both = check (liteWith ([] (json& l) { l["dilations"][0] = 2; l["head"]["bias"] = false; }));
    EXPECT_EQ (both.message, "dilation pattern mismatch");
}

TEST (ModelValidation, WrongTypesGiveTheLibraryErrors)
{
    // These fail in the JSON library while a value is fetched, and its text becomes the message. A
    // missing channels key ends here, whereas a missing head has a rule text of its own above; a 1
    // is not accepted for true.
    const json documents[] = {
        liteWith ([] (json& l) { l["activation"] = "LeakyReLU"; }),
        liteWith ([] (json& l) { l["head"] = 16; }),
        liteWith ([] (json& l) { l["layer1x1"]["active"] = 1; }),
        liteWith ([] (json& l) { l["kernel_sizes"] = "6"; }),
        liteWith ([] (json& l) { l.erase ("channels"); }),
        json::array ({ 1 }),
        json { { "architecture", "WaveNet" }, { "config", { { "layers", json::array() } } }, { "weights", json::array() } },
        json { { "architecture", "WaveNet" }, { "config", { { "layers", { modeltest::liteLayerArray (1) } } } }, { "weights", "x" } },
        json { { "architecture", "SlimmableContainer" }, { "config", 3 } },
    };
    for (const auto& document : documents)
    {
        const auto result = check (document);
        // Cut to 80 characters, as most of these documents carry hundreds of weights.
        EXPECT_EQ (result.status, 3) << document.dump().substr (0, 80);
        EXPECT_THAT (result.message, HasSubstr ("[json.exception.")) << document.dump().substr (0, 80);
    }
}

TEST (ModelValidation, ParseFailuresAreStatusTwo)
{
    const auto text = modeltest::liteDocument (1).dump();
    // The whole text has to be one JSON value, so a brace behind it fails as much as a comment
    // before it, a document cut in half or no text at all.
    for (const auto& bad : { text + " }", "// model\n" + text, text.substr (0, text.size() / 2), std::string() })
    {
        const auto result = check (bad);
        EXPECT_EQ (result.status, 2);
        EXPECT_THAT (result.message, testing::StartsWith ("JSON parse failed: "));
    }
    // Trailing white space is fine.
    EXPECT_EQ (check (text + " \n\t").status, 0);
}

TEST (ModelValidation, WeightCountMismatchKeepsTheChannels)
{
    auto document = modeltest::liteDocument (2);
    // Leaves 889 weights where 2 channels need 890. The result still names the channels, while
    // weightCount and weights stay unfilled.
    document["weights"].erase (0);
    const auto result = check (document);
    EXPECT_EQ (result.status, 4);
    EXPECT_EQ (result.channels, 2);
    EXPECT_EQ (result.weightCount, 0);
    EXPECT_TRUE (result.weights.empty());
    EXPECT_EQ (result.message, "Weight count mismatch for CHANNELS=2");

    // A huge channel count is compared without overflow and cannot match.
    auto huge = modeltest::liteDocument (1);
    // For two billion channels 179 * c * c is about 7e20, beyond int64_t's 9.2e18. Two billion
    // still fits a 32-bit int, so the count is what fails; five billion does not fit and gets
    // another message.
    huge["config"]["layers"][0]["channels"] = 2000000000;
    EXPECT_EQ (check (huge).message, "Weight count mismatch for CHANNELS=2000000000");
    huge["config"]["layers"][0]["channels"] = 5000000000LL;
    EXPECT_EQ (check (huge).message, "channels out of range");
    huge["config"]["layers"][0]["channels"] = 1e300;
    EXPECT_EQ (check (huge).status, 3);
}

TEST (ModelValidation, VersionIsNotExaminedAndBottleneckMayMatch)
{
    auto document = modeltest::liteDocument (1);
    document["version"] = "9.9.9";
    // Accepted because it equals the channel count of 1; the rule table has a 2 refused.
    document["config"]["layers"][0]["bottleneck"] = 1;
    document["config"]["layers"][0]["kernel_size"] = 3; // kernel_sizes wins
    EXPECT_EQ (check (document).status, 0);
}

TEST (ModelValidation, ChannelCount129IsAcceptedFromJson)
{
    // Almost three million weights: too slow to parse in the sanitizer and debug builds.
    if (NAM_TEST_SLOW_BUILD)
        GTEST_SKIP();
    const auto result = check (modeltest::liteDocument (129));
    EXPECT_EQ (result.status, 0) << result.message;
    EXPECT_EQ (result.channels, 129);
}

TEST (ModelValidation, SlotArraysTakeAtMost2048Weights)
{
    float first[1024], second[1024];
    // Filled with 7 so that the checks can tell entries that were written from those left alone.
    std::fill (std::begin (first), std::end (first), 7.0f);
    std::fill (std::begin (second), std::end (second), 7.0f);
    std::string error;

    const auto small = check (modeltest::liteDocument (1));
    ASSERT_TRUE (fillLiteModelArrays (small, first, second, error));
    // 267 weights end at index 266; the rest is set to zero and not left as it was.
    EXPECT_EQ (first[0], small.weights[0]);
    EXPECT_EQ (first[266], small.weights[266]);
    EXPECT_EQ (first[267], 0.0f);
    EXPECT_EQ (second[1023], 0.0f);

    const auto three = check (modeltest::liteDocument (3)); // 1,871 weights
    ASSERT_TRUE (fillLiteModelArrays (three, first, second, error));
    // The first array takes weights 0 to 1023 and the second goes on at 1024. The last of the
    // 1,871 lands at 1870 - 1024 = 846, and zeros follow from 847.
    EXPECT_EQ (second[0], three.weights[1024]);
    EXPECT_EQ (second[1870 - 1024], three.weights[1870]);
    EXPECT_EQ (second[1871 - 1024], 0.0f);

    // Four channels (3,210 weights) would be cut: refused, arrays untouched.
    std::fill (std::begin (first), std::end (first), 7.0f);
    const auto four = check (modeltest::liteDocument (4));
    // Validation accepts four channels; the limit of 2 * 1024 = 2048 weights belongs to the slot
    // arrays alone.
    ASSERT_EQ (four.status, 0);
    EXPECT_FALSE (fillLiteModelArrays (four, first, second, error));
    EXPECT_EQ (error, "This model has 3210 weights (CHANNELS=4); a model slot holds at most 2048.");
    EXPECT_EQ (first[0], 7.0f);

    NamValidationResult notLite;
    // Refused for its status, since a result without weights would not exceed the size limit.
    notLite.status = 3;
    EXPECT_FALSE (fillLiteModelArrays (notLite, first, second, error));
}

TEST (ModelValidation, NestingDeeperThanAnyModelIsRefusedWithoutRecursion)
{
    // 50,000 nested arrays in the layer array's "head": the reading of such a file once
    // overflowed the stack.
    auto document = modeltest::liteDocument (1).dump();
    const auto at = document.find ("\"layers\"");
    ASSERT_NE (at, std::string::npos);
    const std::string deep = "\"head\":" + std::string (50000, '[') + std::string (50000, ']') + ",";
    // The first brace after "layers" opens the layer array's object. The text goes right behind
    // it, and its closing comma joins it to the key that follows, so the JSON stays well formed.
    document.insert (document.find ('{', at) + 1, deep);

    const auto result = check (document);
    // The same status as for text that does not parse, but without the "JSON parse failed: " in
    // front.
    EXPECT_EQ (result.status, 2);
    EXPECT_EQ (result.message, "Model file nesting too deep");

    // Brackets inside strings do not count, and real nesting stays accepted.
    auto named = modeltest::liteDocument (1);
    named["metadata"] = { { "name", std::string (200, '[') } };
    EXPECT_EQ (check (named).status, 0);
}
