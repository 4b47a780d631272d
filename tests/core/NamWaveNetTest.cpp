/*
 * Checks the WaveNet in four ways: where each weight lands, which sizes are refused and in what
 * words, whether the output matches a hand formula and the double-precision reference, and whether
 * the layer buffers keep their history. Weight lists from counting make a weight's value equal to
 * its position, so a misplaced one is visible at once. A numeric test builds a model, calls
 * prepareForRate to bring it to the silent state and then sends the signal through run in blocks.
 * That call matters for comparisons with the reference, which assumes silence before the first
 * sample. Several tests look directly into layerGroups and bufferStart, so they depend on the
 * buffer layout as well as on the sound.
 */
#include "NamTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <numeric>

using nam::wavenet::WaveNet;
using nam::wavenet::WaveNetLayerGroupConfig;
using namtest::errorOf;
using namtest::counting;

namespace
{
// The smallest group in which the weight order can be seen: two channels and two taps, so that
// rows, columns and taps can't be swapped unnoticed.
WaveNetLayerGroupConfig smallGroup (bool gated = false)
{
    return { 1, 1, 1, 2, 2, { 1 }, "Tanh", gated, true };
}

/** Runs signal through the model in blocks of the given length. */
std::vector<float> run (nam::DSP& model, const std::vector<float>& signal, int block)
{
    // The model is used as it comes, so preparing it is up to the caller, and its history carries
    // over from block to block. The last block may be shorter: 5 samples in blocks of 3 go out as
    // 3 and 2. block must be above zero or the loop would not advance.
    std::vector<float> output (signal.size());
    for (size_t i = 0; i < signal.size(); i += (size_t) block)
    {
        const int frames = (int) std::min ((size_t) block, signal.size() - i);
        model.processBlock (signal.data() + i, output.data() + i, frames);
    }
    return output;
}

double maxDifference (const std::vector<float>& a, const std::vector<double>& b)
{
    // Expects b to be at least as long as a, and compares in double so that the difference is not
    // rounded to float first.
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::fabs ((double) a[i] - b[i]));
    return worst;
}

// Tells the tests how loud the expected signal is, since a small error says little about a signal
// that is nearly silent.
double peak (const std::vector<double>& values)
{
    double result = 0.0;
    for (double v : values)
        result = std::max (result, std::fabs (v));
    return result;
}
} // namespace

TEST (NamWaveNet, OneGroupReadsItsWeightsInFileOrder)
{
    const std::vector<WaveNetLayerGroupConfig> configs { smallGroup() };
    // The count is 2 for the rechannel, 8 taps, 2 biases, 2 mixin weights, 4 + 2 for the mixer, 2
    // + 1 for the head and 1 scale, together 24.
    ASSERT_EQ (WaveNet::expectedWeightCount (configs), 24);
    WaveNet model (configs, 0.5f, false, counting (24), 48000.0);

    const auto& group = model.layerGroups[0];
    const auto& layer = group.layers[0];
    EXPECT_EQ (group.rechannel.weights (0, 0), 0.0f);
    EXPECT_EQ (group.rechannel.weights (1, 0), 1.0f);
    // taps: (out 0, in 0, tap 0), (0, 0, 1), (0, 1, 0), (0, 1, 1), (1, 0, 0), ...
    const float expectedTaps[2][2][2] = { { { 2, 3 }, { 4, 5 } }, { { 6, 7 }, { 8, 9 } } };
    // The file runs through the taps fastest, then the inputs, then the outputs, but the model
    // keeps one matrix per tap. Tap 0 therefore holds 2, 4, 6 and 8, and tap 1 the odd values
    // between and after them.
    for (int o = 0; o < 2; ++o)
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 2; ++k)
                EXPECT_EQ (layer.convolution.taps[(size_t) k] (o, i), expectedTaps[o][i][k]);
    EXPECT_EQ (layer.convolution.bias (0), 10.0f);
    EXPECT_EQ (layer.convolution.bias (1), 11.0f);
    EXPECT_EQ (layer.inputMixin.weights (0, 0), 12.0f);
    EXPECT_EQ (layer.inputMixin.weights (1, 0), 13.0f);
    // 15 at (0, 1) and 16 at (1, 0) show that matrices are read row by row, although Eigen stores
    // them by column unless told otherwise.
    EXPECT_EQ (layer.channelMixer.weights (0, 1), 15.0f);
    EXPECT_EQ (layer.channelMixer.weights (1, 0), 16.0f);
    EXPECT_EQ (layer.channelMixer.bias (1), 19.0f);
    EXPECT_EQ (group.headRechannel.weights (0, 1), 21.0f);
    EXPECT_EQ (group.headRechannel.bias (0), 22.0f);
    EXPECT_EQ (model.headScale, 23.0f); // the last weight, not the argument

    // Gating doubles the taps to 16, the convolution biases to 4 and the mixin to 4. These 12
    // extra weights turn 24 into 36, and the scale moves to position 35.
    EXPECT_EQ (WaveNet::expectedWeightCount ({ smallGroup (true) }), 36);
    WaveNet gated ({ smallGroup (true) }, 0.5f, false, counting (36), 48000.0);
    EXPECT_EQ (gated.layerGroups[0].layers[0].convolution.taps[0].rows(), 4);
    EXPECT_EQ (gated.headScale, 35.0f);
}

TEST (NamWaveNet, StandardModelReadsEveryWeightExactlyOnce)
{
    const auto configs = namtest::standardWaveNet();
    const long long count = WaveNet::expectedWeightCount (configs);
    // The first group has 16 + 10 * 1072 + 128 = 10864 weights and the second 128 + 10 * 280 + 9 =
    // 2937. With the scale that makes 13802.
    EXPECT_EQ (count, 13802);
    WaveNet model (configs, 0.02f, false, counting (count), 48000.0);

    std::vector<int> seen ((size_t) count, 0);
    // Counts a visit for each value found. The storage order doesn't matter since the value names
    // the position, and at throws for a value outside the list. The first group has no head bias,
    // so its bias must be empty; a stored zero would count as a second visit to weight 0.
    auto mark = [&] (const auto& matrix)
    {
        for (Eigen::Index i = 0; i < matrix.size(); ++i)
            ++seen.at ((size_t) matrix.data()[i]);
    };
    for (const auto& group : model.layerGroups)
    {
        mark (group.rechannel.weights);
        for (const auto& layer : group.layers)
        {
            for (const auto& tap : layer.convolution.taps)
                mark (tap);
            mark (layer.convolution.bias);
            mark (layer.inputMixin.weights);
            mark (layer.channelMixer.weights);
            mark (layer.channelMixer.bias);
        }
        mark (group.headRechannel.weights);
        mark (group.headRechannel.bias);
    }
    ++seen.at ((size_t) model.headScale);
    // Counts the places visited exactly once, so a weight that was skipped and one that was read
    // twice both make the sum too small.
    EXPECT_EQ (std::count (seen.begin(), seen.end(), 1), count);
}

// Too many and too few weights have different texts: a surplus reports how many were assigned, a
// shortage how many were provided. An empty list is a shortage like the others.
TEST (NamWaveNet, WrongWeightCountsAreRefusedWithTheMismatchTexts)
{
    const std::vector<WaveNetLayerGroupConfig> configs { smallGroup() };
    EXPECT_EQ (errorOf ([&] { WaveNet (configs, 1.0f, false, counting (25), 48000.0); }),
               "Weight mismatch: assigned 24 weights, but 25 were provided.");
    EXPECT_EQ (errorOf ([&] { WaveNet (configs, 1.0f, false, counting (23), 48000.0); }),
               "Weight mismatch: provided 23 weights, but the model expects more.");
    EXPECT_EQ (errorOf ([&] { WaveNet (configs, 1.0f, false, {}, 48000.0); }),
               "Weight mismatch: provided 0 weights, but the model expects more.");
}

TEST (NamWaveNet, BadConfigsAreRefusedBeforeAnythingIsAllocated)
{
    auto standard = namtest::standardWaveNet();
    // For a bad config the expected count can be negative or enormous, so it is clamped before
    // counting turns it into an allocation. The exact number doesn't matter, as the config error
    // has to come first.
    auto weights = [] (const std::vector<WaveNetLayerGroupConfig>& c)
    { return counting (std::clamp (WaveNet::expectedWeightCount (c), 0LL, 100000LL)); };

    struct Case
    {
        std::function<void (std::vector<WaveNetLayerGroupConfig>&)> change;
        std::string message;
    };
    // Each change breaks one rule of the standard model: neighbouring groups must fit, and sizes
    // must be in range. 64 dilations of 8192 with kernel 3 are allowed one by one, but together
    // they reach 1 + 2 * 64 * 8192 = 1048577 frames, so the sum needs a limit of its own.
    const Case cases[] = {
        { [] (auto& c) { c[0].headSize = 16; },
          "channels of layer 1 (8) doesn't match head_size of preceding layer (16!\n" },
        { [] (auto& c) { c[0].activation = "tanh"; }, "Unrecognized activation tanh" },
        { [] (auto& c) { c[0].conditionSize = 2; },
          "condition_size of layer 0 (2) doesn't match the model's condition size (1)" },
        { [] (auto& c) { c[0].inputSize = 3; }, "input_size of layer 0 (3) doesn't match the model's input size (1)" },
        { [] (auto& c) { c[1].inputSize = 8; },
          "input_size of layer 1 (8) doesn't match channels of preceding layer (16)" },
        { [] (auto& c) { c[0].dilations.clear(); },
          "Model size out of range: number of dilations of layer 0 is 0 (allowed 1 to 64)" },
        { [] (auto& c) { c.clear(); }, "Model size out of range: number of layer arrays is 0 (allowed 1 to 8)" },
        { [] (auto& c) { c[0].channels = -4; },
          "Model size out of range: channels of layer 0 is -4 (allowed 1 to 128)" },
        { [] (auto& c) { c[0].channels = 2000000000; },
          "Model size out of range: channels of layer 0 is 2000000000 (allowed 1 to 128)" },
        { [] (auto& c) { c[1].kernelSize = 0; },
          "Model size out of range: kernel_size of layer 1 is 0 (allowed 1 to 16)" },
        { [] (auto& c) { c[0].dilations[3] = -8; },
          "Model size out of range: dilation of layer 0 is -8 (allowed 1 to 8192)" },
        { [] (auto& c) { c[0].dilations.assign (64, 8192); },
          "Model size out of range: receptive field of layer 0 is 1048577 (allowed 1 to 32768)" },
        { [] (auto& c) { c[0].dilations.assign (1000, 1); },
          "Model size out of range: number of dilations of layer 0 is 1000 (allowed 1 to 64)" },
        { [] (auto& c) { c.assign (9, c[1]); },
          "Model size out of range: number of layer arrays is 9 (allowed 1 to 8)" },
    };

    for (const auto& c : cases)
    {
        auto configs = standard;
        c.change (configs);
        const auto w = configs.empty() ? counting (1) : weights (configs);
        EXPECT_EQ (errorOf ([&] { WaveNet (configs, 1.0f, false, w, 48000.0); }), c.message);
    }

    // The configs and weights are good here, so the flag for a head is what gets the model
    // refused.
    EXPECT_EQ (errorOf ([&] { WaveNet (standard, 1.0f, true, weights (standard), 48000.0); }), "Head not implemented!");

    // Sizes each within their limits but buffers of gigabytes in total.
    const WaveNetLayerGroupConfig big { 128, 1, 128, 128, 16, std::vector<int> (64, 16), "Tanh", true, true };
    std::vector<WaveNetLayerGroupConfig> huge (8, big);
    huge[0].inputSize = 1;
    // One such layer has 256 * 128 * 16 = 524288 taps, and 8 groups of 64 layers bring the count
    // above 268 million. The 1000 weights given must be found too few before any buffer is made;
    // the buffers would break their limit as well, so this also fixes which error comes first.
    const auto count = WaveNet::expectedWeightCount (huge);
    EXPECT_EQ (errorOf ([&] { WaveNet (huge, 1.0f, false, counting (1000), 48000.0); }),
               "Weight mismatch: provided 1000 weights, but the model expects more.");
    EXPECT_GT (count, 100000000LL);

    const WaveNetLayerGroupConfig pointwise { 128, 1, 128, 128, 1, std::vector<int> (64, 1), "ReLU", false, false };
    std::vector<WaveNetLayerGroupConfig> wide (2, pointwise);
    wide[0].inputSize = 1;
    // With the full number of weights the check for the count passes and the one for the buffers
    // is reached. A layer needs 65536 columns of 128 floats, which is 32 MiB; 2 groups of 64
    // layers need 4294967296 bytes, a number that no longer fits in 32 bits.
    const auto wideWeights = counting (WaveNet::expectedWeightCount (wide));
    EXPECT_EQ (errorOf ([&] { WaveNet (wide, 1.0f, false, wideWeights, 48000.0); }),
               "Model size out of range: layer buffer bytes is 4294967296 (allowed 0 to 536870912)");
}

TEST (NamWaveNet, MatchesAHandComputedOneLayerModel)
{
    // One channel, kernel 2, dilation 1: y = scale (h a + hb), a = tanh (w0 r x[t-1] + w1 r x[t] + b + m x[t]).
    const std::vector<WaveNetLayerGroupConfig> configs { { 1, 1, 1, 1, 2, { 1 }, "Tanh", false, true } };
    const float r = 0.8f, w0 = 0.3f, w1 = -0.6f, b = 0.1f, m = 0.5f, mix = 0.7f, mixBias = 0.2f, h = 1.5f, hb = -0.05f,
                scale = 0.9f;
    // The weights are in file order. mix and mixBias are missing from the formula because they
    // shape the layer's output for a next layer, and here there is none.
    WaveNet model (configs, 0.0f, false, { r, w0, w1, b, m, mix, mixBias, h, hb, scale }, 48000.0);
    model.prepareForRate (48000.0, 8);

    const std::vector<float> input { 0.5f, -0.25f, 1.0f, 0.0f, 0.75f };
    // Blocks of 3 put samples 3 and 4 into a second call, so sample 3 needs its predecessor from
    // the buffer.
    const auto output = run (model, input, 3);
    for (size_t t = 0; t < input.size(); ++t)
    {
        const double previous = t > 0 ? input[t - 1] : 0.0;
        // For the first sample there is silence before it: tanh (-0.24 + 0.1 + 0.25) = tanh
        // (0.11), about 0.1096, and the output is 0.9 * (1.5 * 0.1096 - 0.05), about 0.103.
        const double a = std::tanh (w0 * r * previous + w1 * r * input[t] + b + m * input[t]);
        EXPECT_NEAR (output[t], scale * (h * a + hb), 1e-6) << t;
    }
}

TEST (NamWaveNet, MatchesTheDoublePrecisionReferenceForEveryActivationAndGating)
{
    const int frames = NAM_TEST_SLOW_BUILD ? 600 : 3000;
    const auto signal = namtest::testSignal (frames);

    for (const char* activation : { "Tanh", "Hardtanh", "Fasttanh", "ReLU", "LeakyReLU", "Sigmoid" })
        for (bool gated : { false, true })
        {
            // The two groups differ in channels, kernel size and dilations, so that a mix-up of
            // the sizes of one group with the other shows up.
            const std::vector<WaveNetLayerGroupConfig> configs {
                { 1, 1, 4, 6, 3, { 1, 2, 4, 8 }, activation, gated, false },
                { 6, 1, 1, 4, 2, { 1, 3, 9 }, activation, gated, true },
            };
            // The large head scale of 4 lifts the output, and the check of the peak below makes
            // sure that the tolerance of 5e-6 is small against the signal. The 0.0f given to the
            // constructor is replaced by this last weight.
            const auto weights = namtest::waveNetWeights (configs, 5, 4.0f);
            WaveNet model (configs, 0.0f, false, weights, 48000.0);
            model.prepareForRate (48000.0, 64);

            const auto output = run (model, signal, 64);
            const auto expected = namtest::referenceWaveNet (configs, weights, signal);
            EXPECT_GT (peak (expected), 0.05) << activation;
            EXPECT_LT (maxDifference (output, expected), 5e-6) << activation << (gated ? " gated" : "");
        }
}

TEST (NamWaveNet, StandardModelStaysWithin1e5OfTheReference)
{
    const int frames = NAM_TEST_SLOW_BUILD ? 400 : 4800;
    const auto configs = namtest::standardWaveNet();
    const auto weights = namtest::waveNetWeights (configs, 42);
    WaveNet model (configs, 0.0f, false, weights, 48000.0);
    // Leaves the model in the state after silence, which the reference produces by running 4093
    // frames of zeros ahead of the signal.
    model.prepareForRate (48000.0, 64);

    const auto signal = namtest::testSignal (frames);
    const auto expected = namtest::referenceWaveNet (configs, weights, signal);
    EXPECT_LT (maxDifference (run (model, signal, 64), expected), 1e-5);
}

TEST (NamWaveNet, BlockLengthDoesNotChangeTheOutputAcrossRewinds)
{
    // Small models over more than the 65,536 buffer columns, so that every block length meets a
    // rewind (single samples only over a shorter stretch in the slow sanitizer build). Every sum
    // runs in a fixed order per element, so the outputs are identical, not merely close.
    const std::vector<std::vector<WaveNetLayerGroupConfig>> cases {
        { { 1, 1, 4, 8, 3, { 1, 2, 4, 8 }, "Tanh", true, false },
          { 8, 1, 1, 4, 3, { 1, 16 }, "LeakyReLU", false, true } },
        { { 1, 1, 2, 3, 3, { 1, 2, 4, 8 }, "Tanh", true, false },
          { 3, 1, 1, 2, 3, { 1, 16 }, "LeakyReLU", false, true } },
    };
    // 70000 samples are more than the 65536 columns, so the write position has to be moved back at
    // least once on the way.
    const auto signal = namtest::testSignal (70000);

    for (const auto& configs : cases)
    {
        const auto weights = namtest::waveNetWeights (configs, 9, 0.5f);
        std::vector<float> first;
        for (int block : { 512, 64, 16, 1 })
        {
            WaveNet model (configs, 0.0f, false, weights, 48000.0);
            // Prepared for 512 in each run, so the block length passed to run is the one thing
            // that differs.
            model.prepareForRate (48000.0, 512);
            const bool shortened = NAM_TEST_SLOW_BUILD && block == 1;
            const auto input = shortened ? std::vector<float> (signal.begin(), signal.begin() + 3000) : signal;
            const auto output = run (model, input, block);
            // The first run, in blocks of 512, becomes the yardstick for the other lengths.
            if (first.empty())
            {
                first = output;
                continue;
            }
            // Compares over the length of output, so the shortened run is held against the
            // beginning of the first one.
            EXPECT_TRUE (std::equal (output.begin(), output.end(), first.begin())) << "block " << block;
        }
    }
}

TEST (NamWaveNet, RewindKeepsEachLayersHistory)
{
    const std::vector<WaveNetLayerGroupConfig> configs { { 1, 1, 1, 2, 3, { 1, 2, 4 }, "Tanh", false, false } };
    WaveNet model (configs, 0.0f, false, namtest::waveNetWeights (configs, 3), 48000.0);
    auto& group = model.layerGroups[0];
    // The reach is 1 + 2 * (1 + 2 + 4) = 15 frames. The buffer has 14 columns more than 65536 for
    // the history, and writing starts at column 14, right behind them.
    EXPECT_EQ (group.receptiveField(), 15);
    EXPECT_EQ (model.warmUpLength(), 15);
    EXPECT_EQ (group.layerBuffers[0].cols(), 65550);
    EXPECT_EQ (group.bufferStart, 14);
    EXPECT_EQ (group.channelCount(), 2);

    model.prepareForRate (48000.0, 1000);
    // 65536 samples in blocks of 1000 are 65 full blocks and one of 536, which brings real signal
    // into the histories before the rewind is called by hand.
    const auto signal = namtest::testSignal (65536);
    run (model, signal, 1000);
    const int start = group.bufferStart;
    // These have to be copies and not views, because the rewind writes into the same buffers. The
    // three layers need 2, 4 and 8 columns.
    std::vector<Eigen::MatrixXf> before;
    for (size_t l = 0; l < group.layers.size(); ++l)
        before.push_back (group.layerBuffers[l].middleCols (start - group.layers[l].historyNeeded(),
                                                            group.layers[l].historyNeeded()));
    group.rewindLayerBuffers();
    EXPECT_EQ (group.bufferStart, 14);
    for (size_t l = 0; l < group.layers.size(); ++l)
    {
        const int history = group.layers[l].historyNeeded();
        // After the rewind a layer's history must end just before column 14. For the last layer
        // that means columns 6 to 13.
        EXPECT_EQ (group.layerBuffers[l].middleCols (14 - history, history), before[l]) << "layer " << l;
    }
}

TEST (NamWaveNet, LayerMatricesStartOnACacheLine)
{
    // The kernels read and write 16-channel columns as whole 64-byte vectors: a column split
    // over two cache lines costs a fifth of the model's speed.
    const std::vector<WaveNetLayerGroupConfig> configs { { 1, 1, 1, 16, 3, { 1, 2 }, "Tanh", false, false } };
    WaveNet model (configs, 0.0f, false, namtest::waveNetWeights (configs, 3), 48000.0);
    model.prepareForRate (48000.0, 64);
    // With 16 floats a column is exactly 64 bytes, so if the first column starts on a line, those
    // after it do too.
    const auto onALine = [] (const float* p) { return reinterpret_cast<std::uintptr_t> (p) % 64 == 0; };
    for (const auto& buffer : model.layerGroups[0].layerBuffers)
        EXPECT_TRUE (onALine (buffer.data()));
    for (const auto& layer : model.layerGroups[0].layers)
    {
        EXPECT_TRUE (onALine (layer.scratch.data()));
        EXPECT_TRUE (onALine (layer.convolution.taps[0].data()));
        EXPECT_TRUE (onALine (layer.channelMixer.weights.data()));
    }
}

TEST (NamWaveNet, WarmUpLengthSumsEveryLayersHistory)
{
    const std::vector<WaveNetLayerGroupConfig> configs { { 1, 1, 2, 2, 3, { 1, 2 }, "Tanh", false, false },
                                                         { 2, 1, 1, 2, 2, { 1, 4 }, "Tanh", false, false } };
    WaveNet model (configs, 0.0f, false, counting (WaveNet::expectedWeightCount (configs)), 48000.0);
    // The layers reach back 2 * (1 + 2) = 6 and 1 * (1 + 4) = 5 frames, and the current frame
    // makes 12.
    EXPECT_EQ (model.warmUpLength(), 1 + 6 + 5);
    // A constructor call alone doesn't warm the model up, so the block size is still zero. Warming
    // up sets it to 4096, the value a model from the factory also shows.
    EXPECT_EQ (model.maximumBlockSize, 0);
    model.warmUp();
    EXPECT_EQ (model.maximumBlockSize, 4096);
}

TEST (NamWaveNet, PrepareForRateResetsToTheSilenceState)
{
    const auto configs = namtest::standardWaveNet();
    WaveNet model (configs, 0.0f, false, namtest::waveNetWeights (configs, 1), 48000.0);
    const auto signal = namtest::testSignal (NAM_TEST_SLOW_BUILD ? 300 : 3000);

    model.prepareForRate (48000.0, 256);
    const auto first = run (model, signal, 256);
    // The second call has to clear away what the first run left in the buffers. If any of it
    // survived, the beginning of the second output would differ.
    model.prepareForRate (48000.0, 256);
    const auto second = run (model, signal, 256);
    EXPECT_EQ (first, second);
}

TEST (NamWaveNet, SetMaximumBlockSizeKeepsTheHistory)
{
    const std::vector<WaveNetLayerGroupConfig> configs { { 1, 1, 1, 3, 3, { 1, 2, 4 }, "Tanh", false, true } };
    const auto weights = namtest::waveNetWeights (configs, 4, 0.5f);
    const auto signal = namtest::testSignal (400);

    WaveNet steady (configs, 0.0f, false, weights, 48000.0);
    steady.prepareForRate (48000.0, 100);
    const auto expected = run (steady, signal, 100);

    WaveNet changing (configs, 0.0f, false, weights, 48000.0);
    changing.prepareForRate (48000.0, 100);
    std::vector<float> output (signal.size());
    changing.processBlock (signal.data(), output.data(), 100);
    // The size changes in the middle of the signal. The samples from 100 on need up to 14 earlier
    // ones, so a lost history would show right after the change.
    changing.setMaximumBlockSize (300);
    changing.processBlock (signal.data() + 100, output.data() + 100, 300);
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_NEAR (output[i], expected[i], 1e-6) << i;
}

TEST (NamWaveNet, BlocksLongerThanPreparedOrUnpreparedStillWork)
{
    const std::vector<WaveNetLayerGroupConfig> configs { { 1, 1, 1, 3, 3, { 1, 2, 4 }, "ReLU", false, true } };
    const auto weights = namtest::waveNetWeights (configs, 8, 0.5f);
    const auto signal = namtest::testSignal (2000);

    WaveNet reference (configs, 0.0f, false, weights, 48000.0);
    reference.prepareForRate (48000.0, 64);
    const auto expected = run (reference, signal, 64);

    // Gets 2000 frames at once after being prepared for 64, and must still agree with the model
    // that is fed as announced.
    WaveNet longer (configs, 0.0f, false, weights, 48000.0);
    longer.prepareForRate (48000.0, 64);
    const auto output = run (longer, signal, 2000); // frames above the prepared size
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (output[i], expected[i], 1e-6) << i;

    // Without prepareForRate the histories hold zeros and not the values that the biases produce
    // in silence, so the output is checked for being finite and not against expected.
    WaveNet unprepared (configs, 0.0f, false, weights, 48000.0);
    const auto raw = run (unprepared, signal, 100); // zero history instead of silence, but no crash
    EXPECT_TRUE (std::all_of (raw.begin(), raw.end(), [] (float v) { return std::isfinite (v); }));
}

// Layers and groups check their arguments in their own constructors. Their messages leave out "of
// layer 0", because a part built alone has no place in a list.
TEST (NamWaveNet, LayersAndGroupsBuiltOnTheirOwnKeepTheLimits)
{
    using nam::wavenet::WaveNetLayer;
    using nam::wavenet::WaveNetLayerGroup;
    EXPECT_EQ (errorOf ([] { WaveNetLayer (1, 4, 40, 1, "Tanh", false); }),
               "Model size out of range: kernel_size is 40 (allowed 1 to 16)");
    EXPECT_EQ (errorOf ([] { WaveNetLayer (1, 4, 3, -1, "Tanh", false); }),
               "Model size out of range: dilation is -1 (allowed 1 to 8192)");
    EXPECT_EQ (errorOf ([] { WaveNetLayer (1, 4, 3, 1, "tanh", false); }), "Unrecognized activation tanh");
    EXPECT_EQ (errorOf ([] { WaveNetLayerGroup (1, 1, 1, 4, 3, {}, "Tanh", false, false); }),
               "Model size out of range: number of dilations is 0 (allowed 1 to 64)");
    // With both values at the top of int the reach (kernel - 1) * dilation would overflow an int,
    // so the kernel size must be refused before the product matters.
    EXPECT_EQ (errorOf ([] { WaveNetLayerGroup (1, 1, 1, 4, 2147483647, { 2147483647 }, "Tanh", false, false); }),
               "Model size out of range: kernel_size is 2147483647 (allowed 1 to 16)");
    // 64 layers of 32 MiB are 2147483648 bytes, one more than the largest int, so the sum has to
    // be kept in a wider type.
    EXPECT_EQ (errorOf ([] { WaveNetLayerGroup (1, 1, 1, 128, 1, std::vector<int> (64, 1), "Tanh", false, false); }),
               "Model size out of range: layer buffer bytes is 2147483648 (allowed 0 to 536870912)");
}

TEST (NamWaveNet, GroupFrameCountChecksTheBufferRoom)
{
    nam::wavenet::WaveNetLayerGroup group (1, 1, 1, 2, 3, { 1, 2, 4 }, "Tanh", false, false);
    // 65530 new frames and the reach of 15 make 65545, more than the 65536 that the buffer offers.
    // A block has to leave room for the history, or a rewind would copy columns onto each other.
    EXPECT_EQ (errorOf ([&] { group.setFrameCount (65530); }),
               "Asked to accept a buffer of 65530 samples, but the buffer is too short (65536) to get out of the "
               "recptive field (15); copy errors could occur!\n");
    // The group is still usable after the refused call. The scratch space gets one column per
    // frame and starts at zero.
    group.setFrameCount (64);
    EXPECT_EQ (group.layers[0].scratch.cols(), 64);
    EXPECT_TRUE (group.layers[0].scratch.isZero());
}

TEST (NamWaveNet, HeadStackRunsItsLayers)
{
    nam::wavenet::WaveNetHead head (2, 2, 3, "ReLU");
    // The first layer maps 2 inputs to 3 channels with 6 weights and 3 biases, the second maps 3
    // to 1 with 3 weights and 1 bias.
    const auto weights = counting (2 * 3 + 3 + 3 * 1 + 1);
    nam::WeightCursor cursor (weights);
    head.loadWeights (cursor);
    // Nothing may be left over, which shows that loading took exactly the 13 weights of the two
    // layers.
    EXPECT_EQ (cursor.remaining(), 0);

    Eigen::MatrixXf inputs (2, 1), outputs;
    // The negative input shows that the activation comes before each layer. Without it the first
    // layer would give (5, 6, 7) and the result would be 194 where 288 is expected.
    inputs << 1.0f, -1.0f;
    head.setFrameCount (1);
    head.processBlock (inputs, outputs);
    // relu (1, -1) = (1, 0); layer 0: rows (0 1), (2 3), (4 5) + (6 7 8) = (6, 9, 12); relu; (9 10 11) . + 12
    EXPECT_EQ (outputs.rows(), 1);
    EXPECT_EQ (outputs (0, 0), 9.0f * 6 + 10.0f * 9 + 11.0f * 12 + 12.0f);
}
