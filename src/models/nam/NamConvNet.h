#pragma once

#include "models/nam/NamActivations.h"
#include "models/nam/NamConvolution.h"
#include "models/nam/NamDsp.h"

#include <string>
#include <vector>

namespace nam::convnet
{

/** Batch normalisation folded into a scale and an offset per channel. */
class FoldedNormalization
{
public:
    FoldedNormalization() = default;

    /** Reads channels means, variances, weights, biases and one epsilon:
        scale = weight / sqrt (epsilon + variance) (the root in double), offset = bias - mean x scale. */
    FoldedNormalization (int channels, WeightCursor& cursor);

    /** M (c, t) = M (c, t) x scale[c] + offset[c] for columns [first, end). */
    void apply (Eigen::MatrixXf& matrix, int first, int end) const;

    Eigen::VectorXf scale;
    Eigen::VectorXf offset;
};

/** One kernel-2 dilated convolution, optionally normalised, then the activation. */
class ConvNetStage
{
public:
    /** Convolution weights (bias only without normalisation), then the normalisation. The
        activation name must be known (the model checks it first). */
    void loadWeights (int inChannels, int outChannels, int dilation, bool normalized, const std::string& activationName,
                      WeightCursor& cursor);

    /** Output columns [first, end) from the input columns of the same indices and d before them. */
    void process (const Eigen::MatrixXf& input, Eigen::MatrixXf& output, int first, int end) const;

    /** Rows of the convolution's taps, 0 without taps. */
    int outputChannels() const;

    DilatedConvolution convolution;
    FoldedNormalization normalization;
    bool normalized = false;
    activations::Activation* activation = nullptr;
};

/** The last stage's channels onto one output sample. */
class ConvNetProjection
{
public:
    ConvNetProjection() = default;

    /** Reads channels weights, then the bias. */
    ConvNetProjection (int channels, WeightCursor& cursor);

    /** output[j] = bias + weights . column first + j, for [first, end). */
    void process (const Eigen::MatrixXf& input, Eigen::VectorXf& output, int first, int end) const;

    Eigen::VectorXf weights;
    float bias = 0.0f;
};

/** The "ConvNet" architecture: kernel-2 dilated stages over the input history, then a projection.

    Construction errors (std::runtime_error): a size outside NamLimits ("Model size out of
    range: ..."), "Unrecognized activation <name>", and "Didn't touch all the weights when
    initializing ConvNet" for a weight list of any length other than the one the config needs
    (checked before anything is read). */
class ConvNet : public Buffer
{
public:
    ConvNet (int channels, const std::vector<int>& dilations, bool batchnorm, const std::string& activationName,
             const std::vector<float>& weights, double modelSampleRate);

    void processBlock (const float* input, float* output, int frames) override;
    int warmUpLength() override;

    /** The base's, then every stage matrix gets the history's length (zeroed when it changes). */
    void appendToHistory (const float* input, int frames) override;

    /** Keeps the columns each stage's oldest tap reads, then the base's rewind. */
    void rewindHistory() override;

    /** Number of weights a list must hold for this config. */
    static long long expectedWeightCount (int channels, const std::vector<int>& dilations, bool batchnorm);

    std::vector<ConvNetStage> stages;
    std::vector<Eigen::MatrixXf> stageOutputs;
    Eigen::VectorXf projectionOutput;
    ConvNetProjection projection;
    int warmUpSamples = 0;

private:
    void shapeStageOutputs();

    std::vector<int> stageDilations;
};

} // namespace nam::convnet
