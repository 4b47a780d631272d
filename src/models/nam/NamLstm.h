#pragma once

#include "models/nam/NamConvolution.h"
#include "models/nam/NamDsp.h"

#include <vector>

namespace nam::lstm
{

/** The rational tanh approximation the cells use in fast mode. */
float rationalTanh (float x);

/** (rationalTanh (x 0.5) + 1) 0.5. */
float rationalSigmoid (float x);

/** One long short-term memory layer. Gate rows: input, forget, cell candidate, output. */
class LstmLayer
{
public:
    /** Reads the gate weights (4H x (inputSize + H), row by row), the gate bias, the initial
        hidden state and the initial cell state. */
    LstmLayer (int inputSize, int hiddenSize, WeightCursor& cursor);

    /** One time step on inputSize values: updates the cell state and the hidden state. */
    void step (const Eigen::Ref<const Eigen::VectorXf>& input);

    /** A copy of the hidden state. */
    Eigen::VectorXf hiddenState() const;

    /** The hidden state in place (the tail of joinedState). */
    Eigen::VectorBlock<const Eigen::VectorXf> hiddenView() const;

    Eigen::MatrixXf weights;
    Eigen::VectorXf bias;
    Eigen::VectorXf joinedState;
    Eigen::VectorXf gatePreActivations;
    Eigen::VectorXf cellState;

private:
    int inputSize;
    int hiddenSize;
    Eigen::VectorXf cellActivation; // tanh of the new cell state
};

/** The "LSTM" architecture: stacked layers, then a linear head over the last hidden state.

    Construction errors (std::runtime_error): a size outside NamLimits ("Model size out of
    range: ..."), "input_size (n) doesn't match the model's input size (1)", and
    "Weight mismatch: provided M weights, but the model expects more." for a short list.
    Values after the ones the model reads are ignored. */
class LSTM : public DSP
{
public:
    LSTM (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights, double modelSampleRate);

    /** output[j] = processSample (input[j]) in order. */
    void processBlock (const float* input, float* output, int frames) override;

    /** Half a second at the model's rate (1 when the rate is unknown), at most maxWarmUpSamples. */
    int warmUpLength() override;

    /** One sample through every layer and the head. */
    float processSample (float x);

    /** Number of weights the model reads. */
    static long long expectedWeightCount (int numLayers, int inputSize, int hiddenSize);

    /** Cap on the warm-up, so that an absurd sample rate in a file cannot stall the loader. */
    static constexpr int maxWarmUpSamples = 1 << 20;

    Eigen::VectorXf headWeights;
    float headBias = 0.0f;
    std::vector<LstmLayer> layers;
    Eigen::VectorXf sampleInput;
};

} // namespace nam::lstm
