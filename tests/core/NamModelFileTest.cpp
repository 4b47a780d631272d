/*
 * Checks the path from a model's JSON text to a running model: describe turns the text into a
 * ModelDescription, createNamModel builds the network from it, and the tests then inspect or run
 * the result. Two example files serve as good input. The failure cases edit a parsed copy of one
 * of them and send it back through build, so that one changed value is the reason for the error.
 * Expected weight counts and messages are compared exactly, so a changed limit, check order or
 * wording in the model code shows up here. runsStably adds a rough check of the output itself.
 */
#include "NamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;
using namtest::errorOf;

namespace
{
json exampleDocument (const std::string& name) { return json::parse (namtest::readText (namtest::dataPath (name))); }

// Writes the document out as text and parses it again, so that an edited document passes through
// the same describe step as a file read from disk.
std::unique_ptr<nam::DSP> build (const json& document)
{
    return nam::createNamModel (namtest::describe (document.dump()));
}

/** Runs a second of a test signal in the renderer's block lengths; true when all finite and bounded. */
bool runsStably (nam::DSP& model)
{
    // 10240 is the longest block in the list below, so no call goes beyond the prepared size.
    model.prepareForRate (model.modelSampleRate, 10240);
    const auto signal = namtest::testSignal (NAM_TEST_SLOW_BUILD ? 8192 + 10240 : 48000);
    std::vector<float> output (signal.size());
    size_t done = 0;
    // The block lengths add up to 49152, so with 48000 samples the last block is cut to 48000 -
    // 38912 = 9088. In a slow build the signal holds exactly the first two blocks and the loop
    // stops there, before a block of zero frames could be sent.
    for (int block : { 8192, 10240, 10240, 10240, 10240 })
    {
        const auto frames = std::min ((size_t) block, signal.size() - done);
        model.processBlock (signal.data() + done, output.data() + done, (int) frames);
        done += frames;
        if (done == signal.size())
            break;
    }
    float peak = 0.0f;
    for (float v : output)
    {
        // This has to come before the peak is updated: a comparison with NaN is false, so std::max
        // would keep the old peak and the NaN would go unnoticed.
        if (! std::isfinite (v))
            return false;
        peak = std::max (peak, std::fabs (v));
    }
    // A peak of exactly zero fails as well, because a model that ignores its weights or its input
    // could otherwise pass as stable.
    return peak > 0.0f && peak < 10.0f;
}
} // namespace

TEST (NamModelFile, ExampleWaveNetLoadsWithItsExactWeightCountAndRuns)
{
    const auto document = exampleDocument ("wavenet.nam");
    const auto description = namtest::describe (document.dump());
    ASSERT_EQ (description.weights.size(), 131u);

    std::vector<nam::wavenet::WaveNetLayerGroupConfig> configs;
    // The configs are rebuilt from the raw JSON in the field order of WaveNetLayerGroupConfig, so
    // the formula below is checked against the file and not against the factory's own reading of
    // it.
    for (const auto& layer : document["config"]["layers"])
        configs.push_back ({ layer["input_size"], layer["condition_size"], layer["head_size"], layer["channels"],
                             layer["kernel_size"], layer["dilations"].get<std::vector<int>>(), layer["activation"],
                             layer["gated"], layer["head_bias"] });
    EXPECT_EQ (nam::wavenet::WaveNet::expectedWeightCount (configs), 131);

    auto model = nam::createNamModel (description);
    auto* wavenet = dynamic_cast<nam::wavenet::WaveNet*> (model.get());
    ASSERT_NE (wavenet, nullptr);
    EXPECT_EQ (model->maximumBlockSize, 4096); // warmed up by the factory
    EXPECT_EQ (model->modelSampleRate, 48000.0);
    EXPECT_EQ (model->queryLoudness(), -18.5);
    EXPECT_TRUE (model->inputLevelKnown);
    EXPECT_EQ (model->inputLevelDbu, 18.0f);
    EXPECT_EQ (model->outputLevelDbu, 12.0f);
    // The scale in use comes from the end of the weight list; config holds a head_scale too, but
    // the last weight wins.
    EXPECT_EQ (wavenet->headScale, description.weights.back());
    EXPECT_TRUE (runsStably (*model));
}

TEST (NamModelFile, ExampleLstmLoadsWithItsExactWeightCountAndRuns)
{
    const auto description = namtest::describe (namtest::readText (namtest::dataPath ("lstm.nam")));
    ASSERT_EQ (description.weights.size(), 70u);
    // With one layer and 3 hidden values the count is 4 * 3 * (1 + 3) = 48 matrix weights, 12
    // biases, 3 + 3 initial states, 3 head weights and 1 head bias, together 70.
    EXPECT_EQ (nam::lstm::LSTM::expectedWeightCount (1, 1, 3), 70);

    auto model = nam::createNamModel (description);
    ASSERT_NE (dynamic_cast<nam::lstm::LSTM*> (model.get()), nullptr);
    EXPECT_EQ (model->queryLoudness(), -30.25);
    EXPECT_EQ (model->warmUpLength(), 24000);
    EXPECT_TRUE (runsStably (*model));
}

// Both models get the same calls with the same block lengths, so the outputs must be equal bit for
// bit. A difference would mean that state leaks between instances or that some memory is read
// before it is set.
TEST (NamModelFile, SameInputAfterAFreshLoadGivesTheSameOutput)
{
    for (const char* name : { "wavenet.nam", "lstm.nam" })
    {
        const auto description = namtest::describe (namtest::readText (namtest::dataPath (name)));
        const auto signal = namtest::testSignal (4096);
        std::vector<float> first (signal.size()), second (signal.size());
        auto a = nam::createNamModel (description);
        a->prepareForRate (48000.0, 1024);
        a->processBlock (signal.data(), first.data(), 1024);
        // This block is three times the prepared 1024 frames, so the comparison also covers blocks
        // above the announced size.
        a->processBlock (signal.data() + 1024, first.data() + 1024, 3072);
        auto b = nam::createNamModel (description);
        b->prepareForRate (48000.0, 1024);
        b->processBlock (signal.data(), second.data(), 1024);
        b->processBlock (signal.data() + 1024, second.data() + 1024, 3072);
        EXPECT_EQ (first, second) << name;
    }
}

TEST (NamModelFile, LinearAndConvNetDescriptionsBuild)
{
    // A receptive field of 3 plus the bias needs 4 weights. There is no sample_rate key, so
    // describe reports -1 and the model must pass that on as its unknown rate.
    json linear = { { "version", "0.5.4" }, { "architecture", "Linear" },
                    { "config", { { "receptive_field", 3 }, { "bias", true } } },
                    { "weights", { 0.5, 0.25, 0.125, 0.1 } } };
    auto model = build (linear);
    EXPECT_NE (dynamic_cast<nam::Linear*> (model.get()), nullptr);
    EXPECT_EQ (model->modelSampleRate, -1.0);

    // In these braced lists the JSON library makes an object of pairs that start with a string,
    // while { 1, 2 } becomes an array. The 19 weights are 4 + 2 for the first layer, 8 + 2 for the
    // second and 2 + 1 for the head, with two taps per convolution.
    json convnet = { { "version", "0.5.1" }, { "architecture", "ConvNet" },
                     { "config",
                       { { "channels", 2 },
                         { "dilations", { 1, 2 } },
                         { "batchnorm", false },
                         { "activation", "Tanh" } } },
                     { "weights", std::vector<double> (19, 0.1) }, { "sample_rate", 44100 } };
    model = build (convnet);
    EXPECT_NE (dynamic_cast<nam::convnet::ConvNet*> (model.get()), nullptr);
    EXPECT_EQ (model->modelSampleRate, 44100.0);
    EXPECT_TRUE (runsStably (*model));
}

TEST (NamModelFile, BadFilesGiveTheirErrorAndNoModel)
{
    const auto wavenet = exampleDocument ("wavenet.nam");
    const auto lstm = exampleDocument ("lstm.nam");

    // One way to spoil a good document. change edits a copy of base, so the cases don't affect
    // each other and can be reordered freely.
    struct Case
    {
        const char* what;
        std::function<void (json&)> change;
        json base;
        std::string message; // empty: any JSON library error
    };
    // The oversized numbers aim at the order of the checks. 4294967299 is 2^32 + 3, so cutting it
    // to 32 bits would give 3, a valid channel count; the value must therefore be range checked
    // before it is narrowed to int. Architecture names are case sensitive, and a head of false is
    // refused although a config without that key is accepted.
    const Case cases[] = {
        { "wrong version", [] (json& d) { d["version"] = "0.6.0"; }, wavenet,
          "Model config is an unsupported version 0.6.0. Try either converting the model to a more recent version, "
          "or update your version of the NAM plugin." },
        { "unknown architecture", [] (json& d) { d["architecture"] = "wavenet"; }, wavenet,
          "Unrecognized architecture" },
        { "one weight short", [] (json& d) { d["weights"].erase (d["weights"].size() - 1); }, wavenet,
          "Weight mismatch: provided 130 weights, but the model expects more." },
        { "one weight extra", [] (json& d) { d["weights"].push_back (0.5); }, wavenet,
          "Weight mismatch: assigned 131 weights, but 132 were provided." },
        { "lstm short", [] (json& d) { d["weights"].erase (d["weights"].size() - 1); }, lstm,
          "Weight mismatch: provided 69 weights, but the model expects more." },
        { "unknown activation", [] (json& d) { d["config"]["layers"][1]["activation"] = "Softsign"; }, wavenet,
          "Unrecognized activation Softsign" },
        { "head present", [] (json& d) { d["config"]["head"] = false; }, wavenet, "Head not implemented!" },
        { "huge channels", [] (json& d) { d["config"]["layers"][0]["channels"] = 100000; }, wavenet,
          "Model size out of range: channels of layer 0 is 100000 (allowed 1 to 128)" },
        { "channels beyond int", [] (json& d) { d["config"]["layers"][0]["channels"] = 1e300; }, wavenet,
          "Model config value out of range: channels is 1e+300" },
        { "channels beyond int as integer", [] (json& d) { d["config"]["layers"][0]["channels"] = 4294967299LL; },
          wavenet, "Model config value out of range: channels is 4294967299" },
        { "negative dilation", [] (json& d) { d["config"]["layers"][0]["dilations"] = { 1, -2 }; }, wavenet,
          "Model size out of range: dilation of layer 0 is -2 (allowed 1 to 8192)" },
        { "absurd kernel", [] (json& d) { d["config"]["layers"][1]["kernel_size"] = 2147483647; }, wavenet,
          "Model size out of range: kernel_size of layer 1 is 2147483647 (allowed 1 to 16)" },
        { "huge layer count", [] (json& d) { d["config"]["num_layers"] = 1000000; }, lstm,
          "Model size out of range: num_layers is 1000000 (allowed 0 to 16)" },
        { "huge hidden size", [] (json& d) { d["config"]["hidden_size"] = 70000; }, lstm,
          "Model size out of range: hidden_size is 70000 (allowed 1 to 512)" },
        { "no layers", [] (json& d) { d["config"]["layers"] = json::array(); }, wavenet,
          "Model size out of range: number of layer arrays is 0 (allowed 1 to 8)" },
        { "layers of wrong type", [] (json& d) { d["config"]["layers"] = 3; }, wavenet, "" },
        { "activation object", [] (json& d) { d["config"]["layers"][0]["activation"] = { { "type", "Tanh" } }; },
          wavenet, "" },
        { "missing key", [] (json& d) { d["config"]["layers"][0].erase ("gated"); }, wavenet, "" },
        { "text size", [] (json& d) { d["config"]["hidden_size"] = "3"; }, lstm, "" },
        { "text loudness", [] (json& d) { d["metadata"]["loudness"] = "loud"; }, lstm, "" },
    };

    for (const auto& c : cases)
    {
        json document = c.base;
        c.change (document);
        // Stays null when build throws, since the assignment inside the lambda is then not
        // reached. The check below thus shows that no half-built model gets out.
        std::unique_ptr<nam::DSP> model;
        const auto error = errorOf ([&] { model = build (document); });
        EXPECT_EQ (model, nullptr) << c.what;
        // The JSON library's own texts are not pinned down here; it is enough that something was
        // thrown.
        if (c.message.empty())
            EXPECT_NE (error, "(no error)") << c.what;
        else
            EXPECT_EQ (error, c.message) << c.what;
    }
}

TEST (NamModelFile, TruncatedTextIsAParseError)
{
    const auto text = namtest::readText (namtest::dataPath ("wavenet.nam"));
    // Cutting two characters removes the closing brace even if the file ends in a single newline.
    // With one character less, such a file would still parse.
    for (size_t length : { (size_t) 0, (size_t) 1, text.size() / 3, text.size() - 2 })
        EXPECT_THROW (namtest::describe (text.substr (0, length)), json::parse_error) << length;
}

TEST (NamModelFile, OptionalMetadataAndHeadAreAccepted)
{
    auto document = exampleDocument ("wavenet.nam");
    document["config"].erase ("head");
    // A null loudness counts as absent, whereas a text in the same place is an error in the test
    // above.
    document["metadata"]["loudness"] = nullptr;
    auto model = build (document);
    EXPECT_FALSE (model->loudnessKnown);

    // Metadata of the wrong type as a whole is ignored, so both flags stay false and the model
    // still loads.
    document["metadata"] = "not an object";
    model = build (document);
    EXPECT_FALSE (model->loudnessKnown);
    EXPECT_FALSE (model->inputLevelKnown);

    document["metadata"] = nullptr;
    document["config"]["head_scale"] = 1000.0; // the last weight decides the scale
    auto scaled = build (document);
    // The cast to a reference throws std::bad_cast if the factory built another type, so no null
    // check is needed.
    EXPECT_EQ (dynamic_cast<nam::wavenet::WaveNet&> (*scaled).headScale, document["weights"].back().get<float>());
}

TEST (NamModelFile, VersionStringsFollowTheIntegerConversionRules)
{
    struct Case
    {
        const char* version;
        const char* message; // nullptr: accepted
    };
    // A number is read up to the first character that doesn't belong to it, so what follows the
    // patch number is ignored, be it ".1" or a new line. "-0" is zero and passes, while -1 is
    // refused as negative. 99999999999 doesn't fit in an int and has a message of its own. Within
    // 0.5 any patch number tried here is accepted.
    const Case cases[] = {
        { "0.5.0", nullptr },
        { "0.5.7", nullptr },
        { "0.5.2.1", nullptr },
        { "-0.5.1", nullptr },
        { "0.5.4\nextra", nullptr },
        { "0.5", "Invalid version string: 0.5" },
        { "0.5.x", "Invalid version string: 0.5.x" },
        { "0.5.-1", "Negative version component: 0.5.-1" },
        { "0.5.99999999999", "Version string out of range: 0.5.99999999999" },
        { "0.6.0", "Model config is an unsupported version 0.6.0. Try either converting the model to a more recent "
                   "version, or update your version of the NAM plugin." },
        { "1.5.0", "Model config is an unsupported version 1.5.0. Try either converting the model to a more recent "
                   "version, or update your version of the NAM plugin." },
    };
    // The null pointer is replaced by the marker of errorOf, because a std::string must not be
    // compared with a null char pointer.
    for (const auto& c : cases)
        EXPECT_EQ (errorOf ([&] { nam::checkNamConfigVersion (c.version); }), c.message ? c.message : "(no error)")
            << c.version;

    // Leading white space is skipped, and 12 shows that a component may have more than one digit.
    const auto parsed = nam::parseNamVersionString (" 0.5.12");
    EXPECT_EQ (parsed.major, 0);
    EXPECT_EQ (parsed.minor, 5);
    EXPECT_EQ (parsed.patch, 12);
}
