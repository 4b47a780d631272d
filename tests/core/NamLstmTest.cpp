/*
 * Checks the recurrent model: its weight layout, its equations against a hand-written cell and a
 * double precision reference, its warm-up length and its size limits. Hidden and cell state are
 * part of the weight list and change with each sample, so a comparison is fair only between models
 * that have processed the same samples. The choice between exact and rational tanh is global and
 * applies to models that already exist, which is why the test that switches it runs in a fixture.
 */
#include "NamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

using nam::lstm::LSTM;
using namtest::errorOf;
using namtest::counting;
using namtest::noiseWeights;

namespace
{
class NamLstmFastMode : public ::testing::Test
{
protected:
    // Runs after a failed check too, so the rational mode cannot leak into tests that expect the
    // exact functions.
    void TearDown() override { nam::activations::useExactTanh(); }
};
} // namespace

// A layer takes 4h x (inputs + h) weights, 4h biases and 2h initial states; the head takes h + 1.
// For h = 16 that is 1088 + 64 + 32 + 17 = 1201. In a second layer the inputs are the h outputs of
// the first.
TEST (NamLstm, WeightCountsAndExtraValuesIgnored)
{
    EXPECT_EQ (LSTM::expectedWeightCount (1, 1, 16), 1201);
    EXPECT_EQ (LSTM::expectedWeightCount (2, 1, 8), 905);
    EXPECT_EQ (LSTM::expectedWeightCount (0, 1, 5), 6);

    EXPECT_NO_THROW (LSTM (1, 1, 16, counting (1202), 48000.0));
    EXPECT_EQ (errorOf ([] { LSTM (1, 1, 16, counting (1200), 48000.0); }),
               "Weight mismatch: provided 1200 weights, but the model expects more.");
}

TEST (NamLstm, WeightsAreReadLayerByLayerThenTheHead)
{
    // Two layers, hidden size 1: layer 0 reads 4 x 2 + 4 + 1 + 1, layer 1 the same, then 1 + 1.
    LSTM model (2, 1, 1, counting (30), 48000.0);
    // Layer 0 takes 0 to 13: eight weights, four biases, the hidden state 12 and the cell state
    // 13. The joined state holds the input first, so the hidden state is at index 1.
    const auto& first = model.layers[0];
    EXPECT_EQ (first.weights (0, 0), 0.0f); // row by row: (input, recurrent)
    EXPECT_EQ (first.weights (0, 1), 1.0f);
    EXPECT_EQ (first.weights (3, 1), 7.0f);
    EXPECT_EQ (first.bias (3), 11.0f);
    EXPECT_EQ (first.joinedState (1), 12.0f); // initial hidden state
    EXPECT_EQ (first.cellState (0), 13.0f);
    EXPECT_EQ (model.layers[1].weights (0, 0), 14.0f);
    EXPECT_EQ (model.layers[1].cellState (0), 27.0f);
    EXPECT_EQ (model.headWeights (0), 28.0f);
    EXPECT_EQ (model.headBias, 29.0f);
}

TEST (NamLstm, OneCellMatchesTheEquationsComputedByHand)
{
    // weights: W (4 x 2) rows i, f, g, o; bias (4); h0; c0; head weight; head bias
    const std::vector<float> w { 0.5f, -0.3f, 0.2f, 0.4f, -0.7f, 0.1f, 0.9f, 0.25f, 0.05f, -0.1f, 0.2f, 0.0f,
                                 0.3f, -0.6f, 1.5f, 0.1f };
    LSTM model (1, 1, 1, w, 48000.0);

    auto sigmoid = [] (float x) { return 1.0f / ((float) std::exp (-(double) x) + 1.0f); };
    auto tanhf = [] (float x) { return (float) std::tanh ((double) x); };
    // The start values are entries 12 and 13 of the list.
    float h = 0.3f, c = -0.6f;
    for (float x : { 0.5f, -1.0f, 0.25f, 0.0f, 2.0f })
    {
        // All four sums use the hidden state of the previous sample, so they must be formed before
        // h is overwritten.
        const float pi = 0.5f * x + -0.3f * h + 0.05f, pf = 0.2f * x + 0.4f * h - 0.1f;
        const float pg = -0.7f * x + 0.1f * h + 0.2f, po = 0.9f * x + 0.25f * h + 0.0f;
        c = sigmoid (pi) * tanhf (pg) + sigmoid (pf) * c;
        h = sigmoid (po) * tanhf (c);
        EXPECT_NEAR (model.processSample (x), 1.5f * h + 0.1f, 1e-6f);
    }
}

TEST (NamLstm, MatchesTheDoublePrecisionReference)
{
    for (int layers : { 1, 2 })
    {
        const int hidden = 8;
        const auto weights = noiseWeights (LSTM::expectedWeightCount (layers, 1, hidden), 17, 0.6);
        LSTM model (layers, 1, hidden, weights, 48000.0);
        const auto signal = namtest::testSignal (NAM_TEST_SLOW_BUILD ? 1000 : 10000);

        std::vector<float> output (signal.size());
        model.processBlock (signal.data(), output.data(), (int) signal.size());
        const auto expected = namtest::referenceLstm (layers, hidden, weights, signal);
        for (size_t t = 0; t < signal.size(); ++t)
            ASSERT_NEAR (output[t], expected[t], 1e-5) << "layers " << layers << " sample " << t;
    }
}

// The states start after 4 x 3 x (1 + 3) = 48 weights and 12 biases, at index 60: three hidden,
// then three cell values. The input is zero, so the states alone make the outputs differ.
TEST (NamLstm, FirstOutputDependsOnTheInitialStates)
{
    auto weights = noiseWeights (LSTM::expectedWeightCount (1, 1, 3), 2, 0.8);
    LSTM a (1, 1, 3, weights, 48000.0);
    const size_t initialState = 4 * 3 * 4 + 4 * 3; // after W and bias
    for (size_t i = initialState; i < initialState + 6; ++i)
        weights[i] = 0.0f;
    LSTM b (1, 1, 3, weights, 48000.0);
    EXPECT_NE (a.processSample (0.0f), b.processSample (0.0f));
}

// The whole signal goes in as one block of 500 although the model was prepared for 64. Both models
// run the same warm-up, so their states agree at the start.
TEST (NamLstm, OneBlockEqualsSingleSampleBlocksAndFreshModelsAgree)
{
    const auto weights = noiseWeights (LSTM::expectedWeightCount (2, 1, 6), 9, 0.7);
    const auto signal = namtest::testSignal (500);

    LSTM whole (2, 1, 6, weights, 48000.0), single (2, 1, 6, weights, 48000.0);
    whole.prepareForRate (48000.0, 64);
    single.prepareForRate (48000.0, 64);
    std::vector<float> a (signal.size()), b (signal.size());
    whole.processBlock (signal.data(), a.data(), (int) signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        single.processBlock (signal.data() + i, b.data() + i, 1);
    EXPECT_EQ (a, b);
}

// Half the rate, at least 1 and at most maxWarmUpSamples. A rate of 1.5 would give 0.75 and is
// raised to 1, as are zero, negative and NaN rates.
TEST (NamLstm, WarmUpIsHalfASecondAtTheModelsRate)
{
    const auto weights = counting (LSTM::expectedWeightCount (1, 1, 2));
    struct Case
    {
        double rate;
        int length;
    };
    const Case cases[] = { { 48000.0, 24000 }, { 44100.0, 22050 }, { -1.0, 1 }, { 1.5, 1 }, { 0.0, 1 },
                           { std::nan (""), 1 }, { 1e12, LSTM::maxWarmUpSamples } };
    for (const auto& c : cases)
        EXPECT_EQ (LSTM (1, 1, 2, weights, c.rate).warmUpLength(), c.length) << c.rate;
}

// Without layers the head is still read, five weights and then the bias 5, but it is not applied
// to the sample.
TEST (NamLstm, NoLayersPassesTheInputThrough)
{
    LSTM model (0, 1, 5, counting (6), 48000.0);
    EXPECT_EQ (model.processSample (0.375f), 0.375f);
    EXPECT_EQ (model.headBias, 5.0f);
}

// The list is long enough for a valid model with 8 hidden units, so these refusals come from the
// shape and not from the weight count.
TEST (NamLstm, BadConfigsAreRefused)
{
    const auto weights = counting (5000);
    EXPECT_EQ (errorOf ([&] { LSTM (1, 2, 8, weights, 48000.0); }),
               "input_size (2) doesn't match the model's input size (1)");
    EXPECT_EQ (errorOf ([&] { LSTM (-1, 1, 8, weights, 48000.0); }),
               "Model size out of range: num_layers is -1 (allowed 0 to 16)");
    EXPECT_EQ (errorOf ([&] { LSTM (1, 1, 1000000, weights, 48000.0); }),
               "Model size out of range: hidden_size is 1000000 (allowed 1 to 512)");
    EXPECT_EQ (errorOf ([&] { LSTM (1, 1, -3, weights, 48000.0); }),
               "Model size out of range: hidden_size is -3 (allowed 1 to 512)");
}

TEST_F (NamLstmFastMode, FastModeUsesTheRationalFunctions)
{
    EXPECT_EQ (nam::lstm::rationalTanh (0.0f), 0.0f);
    EXPECT_EQ (nam::lstm::rationalSigmoid (0.0f), 0.5f);

    const std::vector<float> w { 0.5f, -0.3f, 0.2f, 0.4f, -0.7f, 0.1f, 0.9f, 0.25f, 0.05f, -0.1f, 0.2f, 0.0f,
                                 0.3f, -0.6f, 1.5f, 0.1f };
    // Both models are built in exact mode, and the exact output must be taken before the switch.
    // The fast model has processed nothing yet, so it starts from the stored states 0.3 and -0.6.
    LSTM exact (1, 1, 1, w, 48000.0), fast (1, 1, 1, w, 48000.0);
    const float exactOutput = exact.processSample (0.5f);

    nam::activations::useRationalTanh();
    const float fastOutput = fast.processSample (0.5f);
    const auto s = nam::lstm::rationalSigmoid;
    const auto t = nam::lstm::rationalTanh;
    const float c = s (0.5f * 0.5f - 0.3f * 0.3f + 0.05f) * t (-0.7f * 0.5f + 0.1f * 0.3f + 0.2f)
                    + s (0.2f * 0.5f + 0.4f * 0.3f - 0.1f) * -0.6f;
    const float h = s (0.9f * 0.5f + 0.25f * 0.3f + 0.0f) * t (c);
    EXPECT_NEAR (fastOutput, 1.5f * h + 0.1f, 1e-6f);
    // Without this check the test could pass even if the switch had no effect and the two
    // functions were merely close.
    EXPECT_NE (fastOutput, exactOutput);
}
