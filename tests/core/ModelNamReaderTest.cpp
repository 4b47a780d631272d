/*
 * Feeds model documents to the .nam reader from text, files, folders and pipes, and compares the
 * built model, the filled record or the error text with what is expected. Most tests change a few
 * keys of a valid JSON document and dump it again, so a failure points to those keys. readText
 * builds the model; readError takes the same path but hands back the message, with "(no error)"
 * standing for success. Many messages are compared in full, so rewording one in the reader breaks
 * tests here.
 */
#include "ModelFileTestSupport.h"
#include "NamTestSupport.h"
#include "support/Pipes.h"

#include "models/NamFileReader.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <functional>
#include <sstream>

using modeltest::json;
using testing::HasSubstr;
using testing::StartsWith;
using namtest::errorOf;

namespace
{
std::unique_ptr<nam::DSP> readText (const std::string& text)
{
    // The record ends with this call while the model goes on to the caller. Tests that look at the
    // record call the reader themselves.
    std::istringstream stream (text);
    nam::NamModelData data;
    return nam::readNamModelStream (stream, data);
}

std::string readError (const std::string& text)
{
    return errorOf ([&] { readText (text); });
}

std::string readError (const json& document)
{
    // The dump runs before errorOf is entered, so an exception from writing the JSON is not taken
    // for an error of the reader.
    return readError (document.dump());
}

json exampleWaveNet()
{
    // namtest::readText returns the file's text, unlike the readText above, which builds a model.
    // Each call parses anew, so the caller may change its document freely.
    return json::parse (namtest::readText (namtest::dataPath ("wavenet.nam")));
}

const std::string kUnsupportedTail =
    ". Try either converting the model to a more recent version, or update your version of the NAM plugin.";
} // namespace

TEST (ModelNamReader, ExampleModelsLoadFromTheirFiles)
{
    for (const char* name : { "wavenet.nam", "lstm.nam" })
    {
        nam::NamModelData data;
        const auto model = nam::readNamModelFile (namtest::dataPath (name), data);
        ASSERT_NE (model, nullptr) << name;
        EXPECT_EQ (data.version, "0.5.4");
        EXPECT_EQ (model->modelSampleRate, 48000.0);
        EXPECT_TRUE (model->loudnessKnown);
        EXPECT_TRUE (model->inputLevelKnown);
        EXPECT_FLOAT_EQ (model->inputLevelDbu, 18.0f);
        EXPECT_FLOAT_EQ (model->outputLevelDbu, 12.0f);
    }
    EXPECT_NE (nam::loadNamModelFile (namtest::dataPath ("wavenet.nam")), nullptr);
}

// The components are read as numbers: "-0.5.1" passes because minus zero is zero. A fourth
// component is tolerated, fewer than three are not. 99999999999 exceeds a 32-bit int (at most
// 2147483647) and gets a message of its own, apart from the one for unsupported versions.
TEST (ModelNamReader, VersionRuleAcceptsOnlyZeroFive)
{
    struct Case
    {
        const char* version;
        std::string error; // empty: accepted
    };
    const Case cases[] = {
        { "0.5.0", "" },
        { "0.5.7", "" },
        { "0.5.2.1", "" },
        { "-0.5.1", "" },
        { "0.5", "Invalid version string: 0.5" },
        { "0.5.x", "Invalid version string: 0.5.x" },
        { "0.5.-1", "Negative version component: 0.5.-1" },
        { "0.5.99999999999", "Version string out of range: 0.5.99999999999" },
        { "0.6.0", "Model config is an unsupported version 0.6.0" + kUnsupportedTail },
        { "1.5.0", "Model config is an unsupported version 1.5.0" + kUnsupportedTail },
    };
    for (const auto& c : cases)
    {
        auto document = modeltest::identityDocument();
        document["version"] = c.version;
        EXPECT_EQ (readError (document), c.error.empty() ? "(no error)" : c.error) << c.version;
    }
}

// Runs one block through a model of each of the four kinds. The output is checked only for being
// finite, so a wrong but finite sound would pass.
TEST (ModelNamReader, EachArchitectureIsBuilt)
{
    // Linear and WaveNet from small documents, LSTM from the example, ConvNet built here.
    json convNet { { "version", "0.5.1" },
                   { "architecture", "ConvNet" },
                   { "config", { { "channels", 1 }, { "dilations", { 1 } }, { "batchnorm", false }, { "activation", "Tanh" } } } };
    // One stage (kernel 2, 1 channel, bias) then the 1 x 1 head with bias: 3 + 2 weights.
    convNet["weights"] = { 0.5, 0.25, 0.0, 1.0, 0.0 };

    for (const auto& document : { modeltest::identityDocument(), exampleWaveNet(), convNet,
                                  json::parse (namtest::readText (namtest::dataPath ("lstm.nam"))) })
    {
        const auto model = readText (document.dump());
        ASSERT_NE (model, nullptr) << document["architecture"];
        // out has no defined values before processBlock, so the check below relies on all 64
        // samples being written.
        float in[64], out[64];
        for (int i = 0; i < 64; ++i)
            in[i] = 0.1f * (float) (i % 7);
        model->processBlock (in, out, 64);
        for (float value : out)
            ASSERT_TRUE (std::isfinite (value)) << document["architecture"];
    }
}

TEST (ModelNamReader, EveryFailureHasItsText)
{
    auto without = [] (json document, const char* key)
    {
        document.erase (key);
        return document;
    };
    // The document comes by value, so the shared base stays unchanged for the next rows. Assigning
    // through the pointer also creates a last key that is absent.
    auto with = [] (json document, const json::json_pointer& pointer, const json& value)
    {
        document[pointer] = value;
        return document;
    };
    const auto identity = modeltest::identityDocument();
    const auto waveNet = exampleWaveNet();

    struct Case
    {
        const char* what;
        std::string text;
        std::string expected;
        // True compares the whole message; false looks for expected inside it, as the JSON
        // library's texts carry more than the part that matters.
        bool exact;
    };
    // The row with version 0.6.1 and no weights fixes the order of the checks: the version is
    // refused first. Head false and head zero are refused too, so the rule asks for null and not
    // for a value that counts as false. Weights of a wrong type fail while they are read; a list
    // that is too short fails only against the architecture's size.
    const Case cases[] = {
        { "not JSON", "{\"version\": ", "parse_error", false },
        { "empty input", "", "parse_error", false },
        { "comment", "// c\n" + identity.dump(), "parse_error", false },
        { "not an object", "[1, 2]", "type_error", false },
        { "version not text", with (identity, "/version"_json_pointer, 5).dump(), "type must be string", false },
        { "unsupported version before missing weights", without (with (identity, "/version"_json_pointer, "0.6.1"), "weights").dump(),
          "Model config is an unsupported version 0.6.1" + kUnsupportedTail, true },
        { "no weights", without (identity, "weights").dump(), "Corrupted model file is missing weights.", true },
        { "weights not an array", with (identity, "/weights"_json_pointer, json::object()).dump(),
          "type must be array, but is object", false },
        { "weight not a number", with (identity, "/weights"_json_pointer, json::array ({ "1" })).dump(),
          "type must be number, but is string", false },
        { "weight true", with (identity, "/weights"_json_pointer, json::array ({ true })).dump(), "type must be number", false },
        { "architecture not text", with (identity, "/architecture"_json_pointer, 1).dump(), "type must be string", false },
        { "sample rate null", with (identity, "/sample_rate"_json_pointer, nullptr).dump(), "type must be number, but is null", false },
        { "loudness as text", with (identity, "/metadata"_json_pointer, { { "loudness", "-20" } }).dump(), "type must be number", false },
        { "lower-case architecture", with (waveNet, "/architecture"_json_pointer, "wavenet").dump(), "Unrecognized architecture", true },
        { "head false", with (waveNet, "/config/head"_json_pointer, false).dump(), "Head not implemented!", true },
        { "head zero", with (waveNet, "/config/head"_json_pointer, 0).dump(), "Head not implemented!", true },
        { "config key missing", without (identity, "config").dump(), "", false },
        { "activation object", with (waveNet, "/config/layers/0/activation"_json_pointer, { { "type", "Tanh" } }).dump(),
          "type must be string", false },
        { "weights short", with (identity, "/weights"_json_pointer, json::array()).dump(),
          "Params vector does not match expected size based on architecture parameters", true },
    };
    for (const auto& c : cases)
    {
        const auto error = readError (c.text);
        EXPECT_NE (error, "(no error)") << c.what;
        if (c.exact)
            EXPECT_EQ (error, c.expected) << c.what;
        else
            EXPECT_THAT (error, HasSubstr (c.expected)) << c.what;
    }
}

// The reader stops after the first JSON value, so text behind it is not looked at. Absent and null
// can differ: a missing sample rate gives -1.0, while the table above has a null one refused.
TEST (ModelNamReader, OptionalKeysAndTrailingTextAreTolerated)
{
    auto document = modeltest::identityDocument();
    document["unknown_key"] = { { "anything", 1 } };
    // Metadata that is no object is passed over whole, whereas a wrong type inside a metadata
    // object, such as loudness "-20", is an error.
    document["metadata"] = "just text";
    EXPECT_NE (readText (document.dump() + " trailing [garbage"), nullptr);

    document.erase ("sample_rate");
    // A null loudness counts as unknown, as does the absent output level. A negative level is an
    // ordinary value and counts as known.
    document["metadata"] = { { "loudness", nullptr }, { "input_level_dbu", -3.5 } };
    const auto model = readText (document.dump());
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->modelSampleRate, -1.0);
    EXPECT_FALSE (model->loudnessKnown);
    EXPECT_TRUE (model->inputLevelKnown);
    EXPECT_FALSE (model->outputLevelKnown);

    auto waveNet = exampleWaveNet();
    waveNet["config"]["head"] = nullptr;
    EXPECT_NE (readText (waveNet.dump()), nullptr);
    waveNet["config"].erase ("head");
    EXPECT_NE (readText (waveNet.dump()), nullptr);
}

TEST (ModelNamReader, ReaderFillsTheRecordAsInTheFile)
{
    nam::NamModelData data;
    std::istringstream stream (exampleWaveNet().dump());
    nam::readNamModelStream (stream, data);
    EXPECT_EQ (data.architecture, "WaveNet");
    EXPECT_EQ (data.weights.size(), 131u);
    EXPECT_EQ (data.sampleRate, 48000.0);
    EXPECT_TRUE (data.config.is_object());
    EXPECT_TRUE (data.metadata.is_object());
}

TEST (ModelNamReader, MissingPathsFoldersAndBadPathsFailOnTheFileSide)
{
    modeltest::TempFolder folder;
    // A missing file and a missing parent folder give the same message, line break included.
    EXPECT_EQ (errorOf ([&] { nam::loadNamModelFile (folder.file ("missing.nam")); }), "Config file doesn't exist!\n");
    EXPECT_EQ (errorOf ([&] { nam::loadNamModelFile (folder.file ("missing/deeper.nam")); }), "Config file doesn't exist!\n");

    // A folder exists, reads as empty input and fails in the JSON parser.
    EXPECT_THAT (errorOf ([&] { nam::loadNamModelFile (folder.path); }), HasSubstr ("parse_error"));

    // A status query that fails itself (a name longer than the system allows).
    EXPECT_THAT (errorOf ([&] { nam::loadNamModelFile (folder.file (std::string (300, 'n'))); }), HasSubstr ("exists"));

    modeltest::writeText (folder.file ("identity.nam"), modeltest::identityDocument().dump());
    EXPECT_NE (nam::loadNamModelFile (folder.file ("identity.nam")), nullptr);
}

TEST (ModelNamReader, PipesAndDevicesReadAsEmptyInput)
{
    // A named pipe's opening waits for a writer and its reading may never end (a device's too:
    // /dev/zero, which only the memory it fills would end). Each fails in the JSON parser at
    // once, as a folder does; were the reader to wait, the watch lets the pipe go after its time
    // and the test fails.
    const auto load = [] (const juce::File& file) {
        return errorOf ([&] { nam::loadNamModelFile (std::filesystem::path (file.getFullPathName().toStdString())); });
    };
    {
        SCOPED_TRACE ("a pipe without writer");
        testsupport::PipeWithoutWriter pipe ("no-writer.nam");
        ASSERT_TRUE (pipe.isReady());
        EXPECT_THAT (load (pipe.getFile()), HasSubstr ("parse_error"));
        // Asked after the load, because a parse_error could also come late, once the pipe had been
        // let go.
        EXPECT_FALSE (pipe.wentByItself()) << "the reader waited for the pipe's writer";
    }
    {
        SCOPED_TRACE ("a pipe fed a model, then held open");
        const auto document = modeltest::identityDocument().dump();
        // The pipe carries a complete, valid model, so the parse_error below shows that its
        // contents were not used.
        testsupport::FedPipe pipe ("held-open.nam", juce::MemoryBlock (document.data(), document.size()),
                                   testsupport::FedPipe::Then::holdOpen);
        // Declared after the pipe and so destroyed before it: the callback holds a reference to
        // the pipe and must not outlive it.
        testsupport::MessageThreadWatch watch ([&pipe] { pipe.close(); });
        ASSERT_TRUE (pipe.isReady());
        EXPECT_THAT (load (pipe.getFile()), HasSubstr ("parse_error"));
        EXPECT_FALSE (watch.fired()) << "the reader waited for the pipe";
    }
}

// A float holds at most about 3.4e38, so 1e39 becomes an infinity with its sign kept and is no
// error. The integer 3 is read as 3.0. An empty list also passes here; whether the count fits the
// architecture is not decided at this stage.
TEST (ModelNamReader, WeightsBeyondFloatRangeBecomeInfinities)
{
    const auto weights = nam::readNamWeights (json { { "weights", { 1e39, -1e39, 0.5, 3 } } });
    ASSERT_EQ (weights.size(), 4u);
    EXPECT_TRUE (std::isinf (weights[0]) && weights[0] > 0);
    EXPECT_TRUE (std::isinf (weights[1]) && weights[1] < 0);
    EXPECT_EQ (weights[2], 0.5f);
    EXPECT_EQ (weights[3], 3.0f);
    EXPECT_TRUE (nam::readNamWeights (json { { "weights", json::array() } }).empty());
    EXPECT_EQ (errorOf ([] { nam::readNamWeights (json::array()); }), "Corrupted model file is missing weights.");
}

TEST (ModelNamReader, NestingDeeperThanAnyModelIsRefusedWithoutRecursion)
{
    auto document = modeltest::identityDocument().dump();
    // Goes in before the closing brace, as the document's last key. The arrays are all closed
    // again, so the text is valid JSON and is refused for its depth alone.
    document.insert (document.size() - 1, ",\"config2\":" + std::string (50000, '[') + std::string (50000, ']'));
    EXPECT_EQ (readError (document), "Model file nesting too deep");

    auto metadata = modeltest::identityDocument();
    // Opening brackets that never close, but inside a text value, where they are no nesting.
    metadata["metadata"] = { { "note", "[[[{{{" } };
    EXPECT_NE (readText (metadata.dump()), nullptr);
}
