/*
 * Runs audio through a chain of dilated two-tap convolution stages and projects the last stage's
 * channels onto one output sample per frame. Each stage reads one matrix and writes the next, and
 * all matrices share their column index with the input history, so a stage finds its past input in
 * earlier columns. A block is appended to the history, passed through the stages in order and
 * projected, and only then does the position advance. When the history rewinds, the columns still
 * needed move with it. Weights are read in the same order as the signal flows.
 */
#include "models/nam/NamConvNet.h"

#include "models/nam/NamVectorMaths.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nam::convnet
{

namespace
{
constexpr int stageKernelSize = 2;

/** Checks the whole config and the weight count; returns the largest dilation. */
int checkedReceptiveField (int channels, const std::vector<int>& dilations, bool batchnorm,
                           const std::string& activationName, const std::vector<float>& weights)
{
    // Runs while the base class is being initialised, so a bad config throws before any stage is
    // built. The check for an empty list also makes max_element below valid.
    checkModelSize ("channels", channels, 1, NamLimits::maxChannels);
    checkModelSize ("number of dilations", (long long) dilations.size(), 1, NamLimits::maxLayersPerGroup);
    for (int dilation : dilations)
        checkModelSize ("dilation", dilation, 1, NamLimits::maxDilation);
    checkModelSize ("channels x dilations", (long long) channels * (long long) dilations.size(), 1,
                    NamLimits::maxConvNetChannelStages);

    if (activations::findActivation (activationName) == nullptr)
        throw std::runtime_error ("Unrecognized activation " + activationName);

    if ((long long) weights.size() != ConvNet::expectedWeightCount (channels, dilations, batchnorm))
        throw std::runtime_error ("Didn't touch all the weights when initializing ConvNet");

    // The largest dilation is enough, not the sum, because every stage keeps its own past input.
    // Dilations 1, 2 and 4 give 4.
    return *std::max_element (dilations.begin(), dilations.end());
}
} // namespace

//==============================================================================
FoldedNormalization::FoldedNormalization (int channels, WeightCursor& cursor)
    : scale (channels), offset (channels)
{
    Eigen::VectorXf mean (channels), variance (channels), weight (channels), bias (channels);
    for (auto* vector : { &mean, &variance, &weight, &bias })
        for (int c = 0; c < channels; ++c)
            (*vector) (c) = cursor.next();
    const float epsilon = cursor.next();

    for (int c = 0; c < channels; ++c)
    {
        const float sum = epsilon + variance (c);
        // With variance 3.99, epsilon 0.01 and weight 1 the scale is 0.5; with mean 4 and bias 1
        // the offset is -1. An input equal to the mean then gives 0.5 x 4 - 1 = 1, the bias.
        scale (c) = weight (c) / (float) std::sqrt ((double) sum);
        offset (c) = bias (c) - mean (c) * scale (c);
    }
}

void FoldedNormalization::apply (Eigen::MatrixXf& matrix, int first, int end) const
{
    auto block = matrix.middleCols (first, end - first);
    block.array().colwise() *= scale.array();
    block.array().colwise() += offset.array();
}

//==============================================================================
void ConvNetStage::loadWeights (int inChannels, int outChannels, int dilation, bool isNormalized,
                                const std::string& activationName, WeightCursor& cursor)
{
    normalized = isNormalized;
    // Normalised stages carry no convolution bias, as the folded offset already adds one per
    // channel. The convolution must read from the cursor before the normalisation does.
    convolution.setShapeAndWeights (inChannels, outChannels, stageKernelSize, dilation, ! normalized, cursor);
    if (normalized)
        normalization = FoldedNormalization (outChannels, cursor);

    activation = activations::findActivation (activationName);
    if (activation == nullptr)
        throw std::runtime_error ("Unrecognized activation " + activationName);
}

void ConvNetStage::process (const Eigen::MatrixXf& input, Eigen::MatrixXf& output, int first, int end) const
{
    const int frames = end - first;
    // Reads back to column first - dilation, so first must be at least the dilation.
    convolution.apply (input, output, first, frames, first);
    if (normalized)
        normalization.apply (output, first, end);
    activation->applyToBlock (output.middleCols (first, frames));
}

int ConvNetStage::outputChannels() const
{
    return convolution.taps.empty() ? 0 : (int) convolution.taps[0].rows();
}

//==============================================================================
ConvNetProjection::ConvNetProjection (int channels, WeightCursor& cursor) : weights (channels)
{
    for (int c = 0; c < channels; ++c)
        weights (c) = cursor.next();
    bias = cursor.next();
}

void ConvNetProjection::process (const Eigen::MatrixXf& input, Eigen::VectorXf& output, int first, int end) const
{
    // Allocates only when the number of frames differs from the previous call.
    output.resize (end - first);
    const float* columns = input.data() + (Eigen::Index) first * input.rows();
    const maths::ProductTerm term { weights.data(), (int) weights.size(), columns, input.rows() };
    maths::blockProduct (1, end - first, &bias, &term, 1, nullptr, 0, output.data(), 1);
}

//==============================================================================
long long ConvNet::expectedWeightCount (int channels, const std::vector<int>& dilations, bool batchnorm)
{
    const WideCount c = channels;
    WideCount count = c + 1; // projection
    // The first stage has one input channel, later ones have c. For 2 channels and two dilations
    // without batchnorm: 3 + (4 + 2) + (8 + 2) = 19; with it, 3 + (4 + 9) + (8 + 9) = 33.
    for (size_t i = 0; i < dilations.size(); ++i)
        count += stageKernelSize * c * (i == 0 ? 1 : c) + (batchnorm ? 4 * c + 1 : c);
    return saturatedCount (count);
}

ConvNet::ConvNet (int channels, const std::vector<int>& dilations, bool batchnorm, const std::string& activationName,
                  const std::vector<float>& weights, double sampleRate)
    : Buffer (checkedReceptiveField (channels, dilations, batchnorm, activationName, weights), sampleRate),
      stageDilations (dilations)
{
    WeightCursor cursor (weights);
    stages.resize (dilations.size());
    for (size_t i = 0; i < dilations.size(); ++i)
        stages[i].loadWeights (i == 0 ? 1 : channels, channels, dilations[i], batchnorm, activationName, cursor);

    // One matrix more than stages: entry 0 holds the raw input and entry i + 1 the output of stage
    // i.
    stageOutputs.resize (dilations.size() + 1);
    std::fill (inputHistory.begin(), inputHistory.end(), 0.0f);
    projection = ConvNetProjection (channels, cursor);

    if (cursor.remaining() != 0)
        throw std::runtime_error ("Didn't touch all the weights when initializing ConvNet");

    // Counts the input samples one output depends on: dilations 1, 2 and 4 give 8, the current
    // sample and 7 before it.
    warmUpSamples = 1;
    for (int dilation : dilations)
        warmUpSamples += dilation;
}

int ConvNet::warmUpLength() { return warmUpSamples; }

void ConvNet::shapeStageOutputs()
{
    const auto length = (Eigen::Index) inputHistory.size();
    for (size_t i = 0; i < stageOutputs.size(); ++i)
    {
        const Eigen::Index rows = i == 0 ? 1 : stages[i - 1].outputChannels();
        auto& matrix = stageOutputs[i];
        // Zeroes only on a change of shape; otherwise the past columns must survive, since the
        // stages read them.
        if (matrix.rows() != rows || matrix.cols() != length)
            matrix.setZero (rows, length);
    }
}

void ConvNet::appendToHistory (const float* input, int frames)
{
    // Shaped before as well, so that a rewind inside the base never meets an unshaped matrix.
    shapeStageOutputs();
    Buffer::appendToHistory (input, frames);
    // The base call may have changed the history's length, which the matrices have to match.
    shapeStageOutputs();
}

void ConvNet::rewindHistory()
{
    const int start = historyPosition;
    for (size_t i = 0; i < stages.size(); ++i)
    {
        const int dilation = stageDilations[i];
        auto& matrix = stageOutputs[i];
        // Moves the last dilation columns of the stage's input to just before receptiveField: with
        // dilation 2, receptiveField 4 and start 100, columns 98 and 99 go to 2 and 3. The last
        // stage's output is left out, as the projection reads no past columns.
        for (int m = 0; m < dilation; ++m)
            matrix.col (receptiveField - dilation + m) = matrix.col (start - dilation + m);
    }
    Buffer::rewindHistory();
}

void ConvNet::processBlock (const float* input, float* output, int frames)
{
    frames = std::max (frames, 0);
    appendToHistory (input, frames);

    // Read only after the append, which may rewind the history and move the position.
    const int first = historyPosition;
    const int end = first + frames;
    stageOutputs[0].row (0).segment (first, frames) =
        Eigen::Map<const Eigen::RowVectorXf> (inputHistory.data() + first, frames);

    for (size_t i = 0; i < stages.size(); ++i)
        stages[i].process (stageOutputs[i], stageOutputs[i + 1], first, end);

    projection.process (stageOutputs.back(), projectionOutput, first, end);
    std::copy (projectionOutput.data(), projectionOutput.data() + frames, output);

    // Comes last, since the stages and the projection work on the columns from the old position
    // on.
    advanceHistory (frames);
}

} // namespace nam::convnet
