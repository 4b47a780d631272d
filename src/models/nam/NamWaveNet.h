#pragma once

#include "models/nam/NamActivations.h"
#include "models/nam/NamConvolution.h"
#include "models/nam/NamDsp.h"

#include <string>
#include <vector>

namespace nam::wavenet
{

/** One entry of the config's "layers" list: a group of layers sharing sizes and activation. */
struct WaveNetLayerGroupConfig
{
    int inputSize = 0;     // "input_size"
    int conditionSize = 0; // "condition_size"
    int headSize = 0;      // "head_size"
    int channels = 0;      // "channels"
    int kernelSize = 0;    // "kernel_size"
    std::vector<int> dilations; // "dilations": one layer per entry
    std::string activation;     // "activation"
    bool gated = false;         // "gated"
    bool headHasBias = false;   // "head_bias"
};

/** Columns of every layer buffer after its history. */
inline constexpr int layerBufferBlockLength = 65536;

/** One dilated layer with its residual and skip outputs. */
class WaveNetLayer
{
public:
    /** The activation name must be known to the registry (the model checks configs first). */
    WaveNetLayer (int conditionSize, int channels, int kernelSize, int dilation, const std::string& activationName,
                  bool gated);

    /** Convolution taps and bias, input mixin, channel mixer and its bias. */
    void loadWeights (WeightCursor& cursor);

    /** Sizes the per-block matrices for blocks of up to frames columns. */
    void setMaximumBlockSize (int frames);

    /** scratch becomes outChannels x frames, cleared, unless it already has that shape. */
    void setFrameCount (int frames);

    /** Reads input columns [inputStart - history, inputStart + frames), adds the activated
        channels to headInput columns [0, frames) and writes the residual output to output
        columns [outputStart, outputStart + frames). */
    void processBlock (const Eigen::MatrixXf& input, const Eigen::MatrixXf& condition, Eigen::MatrixXf& headInput,
                       Eigen::MatrixXf& output, int inputStart, int outputStart, int frames);

    /** Past frames this layer reads: (kernelSize - 1) x dilation. */
    int historyNeeded() const;

    DilatedConvolution convolution;
    PointwiseConvolution inputMixin;
    PointwiseConvolution channelMixer;
    Eigen::MatrixXf scratch;
    activations::Activation* activation;
    bool gated;

private:
    int channels;
    int conditionSize;
    activations::Activation* gateActivation; // "Sigmoid", for gated layers

};

/** A stack of layers sharing one set of sizes; each layer keeps its input history in its buffer. */
class WaveNetLayerGroup
{
public:
    WaveNetLayerGroup (int inputSize, int conditionSize, int headSize, int channels, int kernelSize,
                       const std::vector<int>& dilations, const std::string& activation, bool gated,
                       bool headHasBias);

    /** One block through the rechannel, every layer and the head rechannel. */
    void processBlock (const Eigen::MatrixXf& layerInput, const Eigen::MatrixXf& condition,
                       Eigen::MatrixXf& headInput, Eigen::MatrixXf& layerOutput, Eigen::MatrixXf& headOutput,
                       int frames);

    /** Moves the history each layer needs to the front of its buffer. */
    void rewindLayerBuffers();

    /** Rewinds when the next frames would pass the end of the buffers. */
    void prepareLayerBuffers (int frames);

    /** bufferStart += frames. */
    void advanceLayerBuffers (int frames);

    /** 1 + the history of all layers. */
    int receptiveField() const;

    /** receptiveField - 1. */
    int historyLength() const;

    /** Input channels of the first layer's convolution (0 without layers or taps). */
    int channelCount() const;

    /** Rechannel, layers, head rechannel, in that order. */
    void loadWeights (WeightCursor& cursor);

    /** Sizes every per-block matrix for blocks of up to frames columns. */
    void setMaximumBlockSize (int frames);

    /** Throws when frames and the receptive field do not fit a layer buffer; otherwise each
        layer's setFrameCount. */
    void setFrameCount (int frames);

    int bufferStart;
    PointwiseConvolution rechannel;
    std::vector<Eigen::MatrixXf> layerBuffers;
    std::vector<WaveNetLayer> layers;
    PointwiseConvolution headRechannel;
};

/** The head stack of the format. No model builds it: a config with a head is refused. */
class WaveNetHead
{
public:
    WaveNetHead (int inputSize, int layerCount, int channels, const std::string& activationName);

    void loadWeights (WeightCursor& cursor);
    void setFrameCount (int frames);
    void processBlock (Eigen::MatrixXf& inputs, Eigen::MatrixXf& outputs);
    void applyActivation (Eigen::MatrixXf& matrix);

    int channels;
    PointwiseConvolution finalMixer;
    activations::Activation* activation;
    std::vector<PointwiseConvolution> layers;
    std::vector<Eigen::MatrixXf> buffers;
};

/** The "WaveNet" architecture: layer groups with residual and skip paths.

    Construction errors (std::runtime_error), in the order they are checked:
    "Head not implemented!"; per group, a size outside NamLimits ("Model size out of range: ..."),
    "Unrecognized activation <name>", "input_size of layer g (n) doesn't match ...",
    "condition_size of layer g (n) doesn't match the model's condition size (1)", and for g >= 1
    "channels of layer g (c) doesn't match head_size of preceding layer (h!\n"; then
    "Weight mismatch: provided M weights, but the model expects more." or
    "Weight mismatch: assigned N weights, but M were provided."; then
    "Model size out of range: layer buffer bytes ..." when the buffers would be too large.

    The per-block matrices hold at most processingChunk columns: longer blocks are processed in
    pieces of that length, which gives the same output and keeps the working set in cache. */
class WaveNet : public DSP
{
public:
    WaveNet (const std::vector<WaveNetLayerGroupConfig>& configs, float headScale, bool withHead,
             std::vector<float> weights, double modelSampleRate);

    /** Fills every group in order, then headScale (the last weight). */
    void loadWeights (const std::vector<float>& weights);

    void processBlock (const float* input, float* output, int frames) override;
    void setMaximumBlockSize (int size) override;
    int warmUpLength() override;

    /** condition row 0, columns [0, frames) = input. */
    void setCondition (const float* input, int frames);

    /** Every group's advanceLayerBuffers. */
    void advanceLayerBuffers (int frames);

    /** Every group's prepareLayerBuffers. */
    void prepareLayerBuffers (int frames);

    /** Number of weights a list must hold for these configs (head scale included). */
    static long long expectedWeightCount (const std::vector<WaveNetLayerGroupConfig>& configs);

    /** Longest piece processed at once. */
    static constexpr int processingChunk = 256;

    Eigen::MatrixXf condition;
    std::vector<WaveNetLayerGroup> layerGroups;
    std::vector<Eigen::MatrixXf> groupOutputs;
    std::vector<Eigen::MatrixXf> headArrays;
    float headScale;
    Eigen::MatrixXf headOutput;
    int warmUpSamples = 0;

private:
    void sizeBlockMatrices (int columns);
    void processPiece (const float* input, float* output, int frames);

    int blockCapacity = 0;
};

} // namespace nam::wavenet
