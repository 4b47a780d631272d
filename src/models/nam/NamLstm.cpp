/*
 * Runs stacked recurrent layers one sample at a time, each keeping its cell and hidden state
 * between calls. A sample enters the first layer, each later layer reads the hidden state the one
 * before has just produced, and a weighted sum plus bias gives the output. The constructor takes
 * weights and initial states from one cursor, so its reading order is the layout of the weight
 * list. Samples must be processed in order, since every step changes the state the next one starts
 * from.
 */
#include "models/nam/NamLstm.h"

#include "models/nam/NamActivations.h"
#include "models/nam/NamVectorMaths.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nam::lstm
{

namespace
{
constexpr int gateCount = 4;
constexpr int modelInputSize = 1;

/** Checks the config and the weight count before anything is sized; returns the sample rate. */
double checkedSampleRate (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights,
                          double sampleRate)
{
    // The sizes are checked first, so the weight count below is worked out only from values within
    // limits.
    checkModelSize ("num_layers", numLayers, 0, NamLimits::maxLstmLayers);
    checkModelSize ("hidden_size", hiddenSize, 1, NamLimits::maxLstmHiddenSize);
    if (inputSize != modelInputSize)
        throw std::runtime_error ("input_size (" + std::to_string (inputSize)
                                  + ") doesn't match the model's input size (1)");

    // Only a short list is refused; surplus values pass.
    if ((long long) weights.size() < LSTM::expectedWeightCount (numLayers, inputSize, hiddenSize))
        throw std::runtime_error ("Weight mismatch: provided " + std::to_string (weights.size())
                                  + " weights, but the model expects more.");
    return sampleRate;
}
} // namespace

float rationalTanh (float x) { return maths::rationalTanh (x); }

float rationalSigmoid (float x) { return maths::rationalSigmoid (x); }

//==============================================================================
LstmLayer::LstmLayer (int inputs, int hidden, WeightCursor& cursor)
    : weights (gateCount * hidden, inputs + hidden), bias (gateCount * hidden), joinedState (inputs + hidden),
      gatePreActivations (gateCount * hidden), cellState (hidden), inputSize (inputs), hiddenSize (hidden),
      cellActivation (hidden)
{
    // Element by element because the list is row by row while Eigen's default storage is column by
    // column.
    for (Eigen::Index i = 0; i < weights.rows(); ++i)
        for (Eigen::Index j = 0; j < weights.cols(); ++j)
            weights (i, j) = cursor.next();
    for (Eigen::Index i = 0; i < bias.size(); ++i)
        bias (i) = cursor.next();

    joinedState.head (inputSize).setZero(); // written by every step before it is read
    // The hidden state lives in the tail of joinedState, so loading it here makes it the previous
    // output that the first step sees.
    for (int i = 0; i < hiddenSize; ++i)
        joinedState (inputSize + i) = cursor.next();
    for (int i = 0; i < hiddenSize; ++i)
        cellState (i) = cursor.next();
}

// joinedState enters holding the previous hidden state and leaves holding the new one. One matrix
// product yields all four gates, which are then squashed and combined in either fast or exact
// mode.
void LstmLayer::step (const Eigen::Ref<const Eigen::VectorXf>& input)
{
    const int h = hiddenSize;
    joinedState.head (inputSize) = input;
    // noalias lets Eigen write straight into the destination without a temporary, which is valid
    // because the result shares no memory with either operand.
    gatePreActivations.noalias() = weights * joinedState;
    gatePreActivations += bias;

    // The gates lie end to end: with h = 2, p[0..1] is input, p[2..3] forget, p[4..5] candidate
    // and p[6..7] output.
    float* p = gatePreActivations.data();
    float* c = cellState.data();
    float* squashed = cellActivation.data();

    // Loaded once per step, so a change of mode takes effect between steps and never halfway
    // through one.
    if (activations::rationalTanhActive.load (std::memory_order_relaxed))
    {
        for (int k = 0; k < h; ++k)
        {
            const float i = rationalSigmoid (p[k]);
            const float g = rationalTanh (p[2 * h + k]);
            const float f = rationalSigmoid (p[h + k]);
            c[k] = i * g + f * c[k];
        }
        // The output uses the cell state just updated above, not the one the step began with.
        for (int k = 0; k < h; ++k)
            joinedState (inputSize + k) = rationalSigmoid (p[3 * h + k]) * rationalTanh (c[k]);
        return;
    }

    // Exact mode: the same functions, many values at a time.
    maths::exactSigmoid (p, 2 * h);     // input and forget gates
    maths::exactTanh (p + 2 * h, h);    // cell candidate
    maths::exactSigmoid (p + 3 * h, h); // output gate

    for (int k = 0; k < h; ++k)
    {
        const float ig = p[k] * p[2 * h + k];
        const float fc = p[h + k] * c[k];
        c[k] = ig + fc;
    }

    // tanh is applied to a copy, because cellState must carry the unsquashed values into the next
    // step.
    std::copy (c, c + h, squashed);
    maths::exactTanh (squashed, h);
    for (int k = 0; k < h; ++k)
        joinedState (inputSize + k) = p[3 * h + k] * squashed[k];
}

Eigen::VectorXf LstmLayer::hiddenState() const { return joinedState.tail (hiddenSize); }

// Refers to the layer's own storage, so it shows the latest step and must not outlive the layer.
Eigen::VectorBlock<const Eigen::VectorXf> LstmLayer::hiddenView() const { return joinedState.tail (hiddenSize); }

//==============================================================================
long long LSTM::expectedWeightCount (int numLayers, int inputSize, int hiddenSize)
{
    // Per layer: gate weights 4H (inputs + H), gate bias 4H, initial hidden and cell states H each.
    const WideCount h = hiddenSize;
    // Example with one layer, inputs 1 and H 3: 4 * 3 * (1 + 3) + 6 * 3 = 66, plus 4 for the head,
    // makes 70. A second layer has 3 inputs and adds 4 * 3 * 6 + 18 = 90.
    auto layer = [h] (WideCount inputs) { return gateCount * h * (inputs + h) + (gateCount + 2) * h; };
    WideCount count = h + 1; // head
    if (numLayers > 0)
        count += layer (inputSize) + (WideCount) (numLayers - 1) * layer (h);
    return saturatedCount (count);
}

LSTM::LSTM (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights, double sampleRate)
    : DSP (checkedSampleRate (numLayers, inputSize, hiddenSize, weights, sampleRate)), headWeights (hiddenSize),
      sampleInput (modelInputSize)
{
    // Reading order is fixed: every layer in turn, then the head weights, then the head bias.
    WeightCursor cursor (weights);
    layers.reserve ((size_t) numLayers);
    for (int l = 0; l < numLayers; ++l)
        layers.emplace_back (l == 0 ? inputSize : hiddenSize, hiddenSize, cursor);

    for (int i = 0; i < hiddenSize; ++i)
        headWeights (i) = cursor.next();
    headBias = cursor.next();
    sampleInput.setZero();
}

void LSTM::processBlock (const float* input, float* output, int frames)
{
    for (int j = 0; j < frames; ++j)
        output[j] = processSample (input[j]);
}

int LSTM::warmUpLength()
{
    const double half = modelSampleRate * 0.5;
    if (! (half >= 1.0)) // also NaN
        return 1;
    // The cap is applied while the value is still a double, so a huge or infinite rate cannot
    // overflow the conversion to int. A rate of 48000 gives 24000.
    return (int) std::min (std::trunc (half), (double) maxWarmUpSamples);
}

float LSTM::processSample (float x)
{
    // With no layers there is no hidden state to weigh, so the sample passes through without the
    // head weights or bias.
    if (layers.empty())
        return x;

    sampleInput (0) = x;
    layers[0].step (sampleInput);
    // Must run in ascending order: each layer reads what the previous one computed for this same
    // sample.
    for (size_t l = 1; l < layers.size(); ++l)
        layers[l].step (layers[l - 1].hiddenView());

    return headBias + headWeights.dot (layers.back().hiddenView());
}

} // namespace nam::lstm
