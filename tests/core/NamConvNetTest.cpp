/*
 * Checks the convolutional model against its weight layout, its size limits and a slow second
 * implementation in double precision. Each stage runs a two-tap dilated convolution, then batch
 * normalization if the config has it, then the activation; a projection turns the channels of the
 * last stage into one output sample. The reference reads the same flat weight list in the same
 * order, so a slip in order on either side shows up as a numeric difference. Lists with batch
 * normalization built from noise must pass through makeVariancesPositive first, since the square
 * root of a negative sum gives NaN.
 */
#include "NamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using nam::convnet::ConvNet;
using namtest::errorOf;
using namtest::counting;
using namtest::noiseWeights;

namespace
{
/** Batch-norm weights must keep epsilon + variance positive: overwrite those values. */
void makeVariancesPositive (std::vector<float>& weights, int channels, const std::vector<int>& dilations)
{
    // Walks the flat list in the order the model reads it. A stage holds its taps, then means,
    // variances, weights and biases with one value per channel, then a single epsilon.
    size_t position = 0;
    for (size_t i = 0; i < dilations.size(); ++i)
    {
        // Skips the taps: two for each pair of output and input, where the first stage has one
        // input. No convolution bias has to be skipped, as a stage with batch normalization has
        // none.
        position += (size_t) (2 * channels * (i == 0 ? 1 : channels));
        for (int c = 0; c < channels; ++c)
            weights[position + (size_t) channels + (size_t) c] = 0.5f + 0.1f * (float) c; // variances
        weights[position + (size_t) (4 * channels)] = 1e-5f;                              // epsilon
        position += (size_t) (4 * channels + 1);
    }
}

/** ConvNet in double precision, silence before the signal. */
std::vector<double> referenceConvNet (int channels, const std::vector<int>& dilations, bool batchnorm,
                                      const std::string& activation, const std::vector<float>& weights,
                                      const std::vector<float>& input)
{
    // The checked access throws if the reference wants more values than the list has, rather than
    // reading past its end.
    size_t w = 0;
    auto next = [&] { return (double) weights.at (w++); };
    // Silent steps ahead of the signal. Biases make the stages output a constant even in silence,
    // but steps before time 0 are read as 0, so the first steps are off by up to the sum of the
    // dilations. With 1, 2, 4, 8 and 16 that is 31 steps, and a lead of 32 covers them.
    int lead = 1;
    for (int d : dilations)
        lead += d;

    const int total = lead + (int) input.size();
    std::vector<std::vector<double>> signal ((size_t) total, std::vector<double> (1, 0.0));
    for (size_t t = 0; t < input.size(); ++t)
        signal[(size_t) lead + t][0] = input[t];

    for (size_t i = 0; i < dilations.size(); ++i)
    {
        const int in = i == 0 ? 1 : channels;
        std::vector<double> taps ((size_t) (2 * channels * in));
        for (auto& value : taps)
            value = next(); // [out][in][tap]
        const auto c = (size_t) channels;
        // The defaults leave a value unchanged, so the formula for the output below serves stages
        // with and without batch normalization. The bias stays 0 in a normalized stage.
        std::vector<double> bias (c, 0.0), scale (c, 1.0), offset (c, 0.0);
        if (! batchnorm)
            for (auto& value : bias)
                value = next();
        else
        {
            std::vector<double> mean (c), variance (c), weight (c), b (c);
            // The order of this list is the order in the weight list; swapping two entries would
            // still read the right number of values and give wrong results.
            for (auto* values : { &mean, &variance, &weight, &b })
                for (auto& value : *values)
                    value = next();
            const double epsilon = next();
            for (int c = 0; c < channels; ++c)
            {
                // Normalization is (x - mean) / sqrt(epsilon + variance) x weight + b. Collecting
                // the factors of x gives one scale and one offset, the form the model uses as
                // well.
                scale[(size_t) c] = weight[(size_t) c] / std::sqrt (epsilon + variance[(size_t) c]);
                offset[(size_t) c] = b[(size_t) c] - mean[(size_t) c] * scale[(size_t) c];
            }
        }

        std::vector<std::vector<double>> out ((size_t) total, std::vector<double> ((size_t) channels));
        for (int t = 0; t < total; ++t)
            for (int o = 0; o < channels; ++o)
            {
                double sum = bias[(size_t) o];
                for (int j = 0; j < in; ++j)
                {
                    // Tap 0 weighs the sample one dilation back and tap 1 the current one.
                    const double old = t >= dilations[i] ? signal[(size_t) (t - dilations[i])][(size_t) j] : 0.0;
                    const double now = signal[(size_t) t][(size_t) j];
                    sum += taps[(size_t) ((o * in + j) * 2)] * old + taps[(size_t) ((o * in + j) * 2 + 1)] * now;
                }
                const double normalized = sum * scale[(size_t) o] + offset[(size_t) o];
                out[(size_t) t][(size_t) o] = namtest::refActivation (activation, normalized);
            }
        // The output of this stage is the input of the next. After the first stage the width goes
        // from 1 to the channel count.
        signal = std::move (out);
    }

    std::vector<double> projection ((size_t) channels);
    for (auto& value : projection)
        value = next();
    const double bias = next();

    std::vector<double> output;
    for (size_t t = 0; t < input.size(); ++t)
    {
        // The silent lead is left out here, so output sample t lines up with input sample t.
        double sum = bias;
        for (int c = 0; c < channels; ++c)
            sum += projection[(size_t) c] * signal[(size_t) lead + t][(size_t) c];
        output.push_back (sum);
    }
    return output;
}

// Feeds the signal in blocks, the last one shorter if the length does not divide evenly. The model
// keeps its history between the calls, so the result is one continuous output.
std::vector<float> run (nam::DSP& model, const std::vector<float>& signal, int block)
{
    std::vector<float> output (signal.size());
    for (size_t i = 0; i < signal.size(); i += (size_t) block)
    {
        const int frames = (int) std::min ((size_t) block, signal.size() - i);
        model.processBlock (signal.data() + i, output.data() + i, frames);
    }
    return output;
}
} // namespace

// Without batch normalization the first stage takes 2 x 8 + 8 = 24 values, the other three 2 x 64
// + 8 = 136 each, and the projection 8 + 1, in total 441. With it, the 8 biases of each stage give
// way to 4 x 8 + 1 = 33 values, which adds 4 x 25 = 100.
TEST (NamConvNet, WeightCountsFollowTheConfig)
{
    const std::vector<int> dilations { 1, 2, 4, 8 };
    EXPECT_EQ (ConvNet::expectedWeightCount (8, dilations, false), 441);
    EXPECT_EQ (ConvNet::expectedWeightCount (8, dilations, true), 541);

    for (bool batchnorm : { false, true })
    {
        const auto count = ConvNet::expectedWeightCount (8, dilations, batchnorm);
        auto weights = noiseWeights (count, 1, 0.3);
        if (batchnorm)
            makeVariancesPositive (weights, 8, dilations);
        EXPECT_NO_THROW (ConvNet (8, dilations, batchnorm, "Tanh", weights, 48000.0));

        // One value too few, one too many and none at all end in the same message: the count must
        // match exactly.
        for (long long wrong : { count - 1, count + 1, 0LL })
            EXPECT_EQ (errorOf ([&] { ConvNet (8, dilations, batchnorm, "Tanh", counting (wrong), 48000.0); }),
                       "Didn't touch all the weights when initializing ConvNet");
    }
}

// Stage 0 takes taps 0 to 3 and biases 4 and 5. Stage 1 takes taps 6 to 13 and biases 14 and 15.
// The projection gets 16 and 17, and its bias is 18. In stage 1, output 0, input 1, tap 1 is 6 +
// (0 x 2 + 1) x 2 + 1 = 9.
TEST (NamConvNet, WeightsAreReadStageByStageThenTheProjection)
{
    const std::vector<int> dilations { 1, 2 };
    const int c = 2;
    const auto count = ConvNet::expectedWeightCount (c, dilations, false); // 4 + 2 + 8 + 2 + 3 = 19
    ASSERT_EQ (count, 19);
    ConvNet model (c, dilations, false, "ReLU", counting (count), 48000.0);

    const auto& first = model.stages[0].convolution;
    EXPECT_EQ (first.taps[0] (0, 0), 0.0f); // out 0, in 0: tap 0 then tap 1
    EXPECT_EQ (first.taps[1] (0, 0), 1.0f);
    EXPECT_EQ (first.taps[0] (1, 0), 2.0f);
    EXPECT_EQ (first.bias (1), 5.0f);
    const auto& second = model.stages[1].convolution;
    EXPECT_EQ (second.taps[1] (0, 1), 9.0f);
    EXPECT_EQ (second.taps[0] (1, 0), 10.0f);
    EXPECT_EQ (second.bias (0), 14.0f);
    EXPECT_EQ (model.projection.weights (1), 17.0f);
    EXPECT_EQ (model.projection.bias, 18.0f);
    EXPECT_EQ (model.stages[1].outputChannels(), 2);
}

// Channel 0 has scale 2 / sqrt(4) = 1 and offset 0.1 - 0.5 x 1. Channel 1 has scale 3 / sqrt(0.25)
// = 6 and offset 0.2 + 1 x 6 = 6.2.
TEST (NamConvNet, BatchNormIsFoldedIntoScaleAndOffset)
{
    const std::vector<float> values { 0.5f, -1.0f, // means
                                      4.0f, 0.25f, // variances
                                      2.0f, 3.0f,  // weights
                                      0.1f, 0.2f,  // biases
                                      0.0f };      // epsilon
    nam::WeightCursor cursor (values);
    nam::convnet::FoldedNormalization normalization (2, cursor);
    EXPECT_EQ (cursor.remaining(), 0);
    EXPECT_FLOAT_EQ (normalization.scale (0), 1.0f);
    EXPECT_FLOAT_EQ (normalization.scale (1), 6.0f);
    EXPECT_FLOAT_EQ (normalization.offset (0), 0.1f - 0.5f);
    EXPECT_FLOAT_EQ (normalization.offset (1), 0.2f + 6.0f);

    Eigen::MatrixXf matrix = Eigen::MatrixXf::Ones (2, 3);
    // The range runs from column 1 up to but not including column 2. A one there becomes 6 + 6.2 =
    // 12.2 in channel 1, and the columns on both sides keep their ones.
    normalization.apply (matrix, 1, 2);
    EXPECT_EQ (matrix (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (matrix (1, 1), 12.2f);
    EXPECT_EQ (matrix (1, 2), 1.0f);
}

// The field follows the largest dilation, not the sum. The warm-up does need the sum, because a
// change at the input passes through all stages one after the other: 1 + 4 + 1 + 4 = 10.
TEST (NamConvNet, ReceptiveFieldIsTheLargestDilation)
{
    struct Case
    {
        std::vector<int> dilations;
        int field, warmUp;
    };
    for (const auto& c : { Case { { 1, 2, 4, 8 }, 8, 16 }, Case { { 4, 1, 4 }, 4, 10 } })
    {
        ConvNet model (3, c.dilations, false, "Tanh", counting (ConvNet::expectedWeightCount (3, c.dilations, false)),
                       48000.0);
        EXPECT_EQ (model.receptiveField, c.field);
        EXPECT_EQ (model.warmUpLength(), c.warmUp);
        EXPECT_EQ (model.inputHistory.size(), (size_t) (32 * c.field));
    }
}

TEST (NamConvNet, MatchesTheDoublePrecisionReference)
{
    const std::vector<int> dilations { 1, 2, 4, 8, 16 };
    const auto signal = namtest::testSignal (NAM_TEST_SLOW_BUILD ? 500 : 3000);

    for (bool batchnorm : { false, true })
        for (const char* activation : { "Tanh", "ReLU", "Sigmoid" })
        {
            auto weights = noiseWeights (ConvNet::expectedWeightCount (6, dilations, batchnorm), 3, 0.5);
            if (batchnorm)
                makeVariancesPositive (weights, 6, dilations);
            ConvNet model (6, dilations, batchnorm, activation, weights, 48000.0);
            // Preparing also runs the warm-up on zeros, so the model has settled on silence before
            // the first sample, as the reference has after its lead.
            model.prepareForRate (48000.0, 64);

            const auto output = run (model, signal, 64);
            const auto expected = referenceConvNet (6, dilations, batchnorm, activation, weights, signal);
            for (size_t t = 0; t < output.size(); ++t)
                ASSERT_NEAR (output[t], expected[t], 1e-5) << activation << " batchnorm " << batchnorm << " t " << t;
        }
}

// The first run, with blocks of 512, sets the expected output, and the others must equal it bit
// for bit. A tolerance would hide small errors at the seams between blocks or after a rewind.
TEST (NamConvNet, BlockLengthAndRewindsDoNotChangeTheOutput)
{
    const std::vector<int> dilations { 1, 3, 7 };
    const auto weights = noiseWeights (ConvNet::expectedWeightCount (4, dilations, false), 5, 0.5);
    const auto signal = namtest::testSignal (20000);

    std::vector<float> first;
    for (int block : { 512, 64, 16, 1 })
    {
        ConvNet model (4, dilations, false, "LeakyReLU", weights, 48000.0);
        model.prepareForRate (48000.0, 512); // the history is sized once; blocks of 512 rewind often
        const auto output = run (model, signal, block);
        if (first.empty())
            first = output;
        else
            EXPECT_EQ (output, first) << "block " << block;
    }
}

// The stage matrices share the column positions of the input history, so they must widen along
// with it. The later block of 10240 still fits into the 524288 columns and causes no further
// growth.
TEST (NamConvNet, LongBlocksWidenTheHistoryAndEveryStageMatrix)
{
    const std::vector<int> dilations { 1, 2, 4, 8 };
    ConvNet model (2, dilations, false, "Tanh", counting (ConvNet::expectedWeightCount (2, dilations, false)), 48000.0);
    std::vector<float> block (10240, 0.0f), output (10240);
    model.processBlock (block.data(), output.data(), 8192);
    EXPECT_EQ (model.inputHistory.size(), 524288u);
    for (const auto& matrix : model.stageOutputs)
        EXPECT_EQ (matrix.cols(), 524288);
    model.processBlock (block.data(), output.data(), 10240);
    EXPECT_EQ (model.inputHistory.size(), 524288u);
}

// The 100 weights do not fit these configs, yet each message names the config, so these checks
// come before the weight count. 128 channels and 3 dilations are each allowed alone; their product
// of 384 is not.
TEST (NamConvNet, BadConfigsAreRefused)
{
    const auto anyWeights = counting (100);
    struct Case
    {
        int channels;
        std::vector<int> dilations;
        std::string activation, message;
    };
    const Case cases[] = {
        { 4, {}, "Tanh", "Model size out of range: number of dilations is 0 (allowed 1 to 64)" },
        { 4, { 1, 0 }, "Tanh", "Model size out of range: dilation is 0 (allowed 1 to 8192)" },
        { 4, { 1, -2 }, "Tanh", "Model size out of range: dilation is -2 (allowed 1 to 8192)" },
        { 4, { 100000 }, "Tanh", "Model size out of range: dilation is 100000 (allowed 1 to 8192)" },
        { 0, { 1 }, "Tanh", "Model size out of range: channels is 0 (allowed 1 to 128)" },
        { 1000000, { 1 }, "Tanh", "Model size out of range: channels is 1000000 (allowed 1 to 128)" },
        { 128, { 1, 2, 4 }, "Tanh", "Model size out of range: channels x dilations is 384 (allowed 1 to 256)" },
        { 4, { 1 }, "Swish", "Unrecognized activation Swish" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (errorOf ([&] { ConvNet (c.channels, c.dilations, true, c.activation, anyWeights, 48000.0); }),
                   c.message);
}
