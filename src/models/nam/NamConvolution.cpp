/*
 * Turns a model's flat weight list into convolution matrices and runs them over blocks of frames,
 * one matrix column per frame. A WeightCursor hands the values out in file order, and the loaders
 * move it forward as they fill their matrices, so layers sharing one cursor must load in the order
 * the list was written. Sizes have to be set before weights are loaded. The in-place apply methods
 * then pass raw pointers and strides to maths::blockProduct.
 */
#include "models/nam/NamConvolution.h"

#include "models/nam/NamVectorMaths.h"

#include "models/nam/NamDsp.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace nam
{

// Keeps pointers into the caller's vector, which must therefore outlive the cursor and not be
// resized while it is in use.
WeightCursor::WeightCursor (const std::vector<float>& weights)
    : begin (weights.data()), position (weights.data()), end (weights.data() + weights.size()),
      total ((long long) weights.size())
{
}

float WeightCursor::next()
{
    if (position == end)
        throw std::runtime_error ("Weight mismatch: provided " + std::to_string (total)
                                  + " weights, but the model expects more.");
    return *position++;
}

//==============================================================================
void DilatedConvolution::setShape (int inChannels, int outChannels, int kernelSize, bool withBias, int newDilation)
{
    taps.resize ((size_t) kernelSize);
    for (auto& tap : taps)
        tap.resize (outChannels, inChannels);

    // An empty bias vector is what marks "no bias" for apply and weightCount. After a change of
    // size the values are unspecified until loadWeights runs.
    bias.resize (withBias ? outChannels : 0);
    dilation = newDilation;
}

void DilatedConvolution::loadWeights (WeightCursor& cursor)
{
    if (taps.empty())
        return;

    const auto rows = taps[0].rows();
    const auto columns = taps[0].cols();
    // The tap index runs fastest. With one input, two outputs and three taps, the first three
    // values go to (0, 0) of taps 0, 1 and 2, the next three to (1, 0).
    for (Eigen::Index i = 0; i < rows; ++i)
        for (Eigen::Index j = 0; j < columns; ++j)
            for (auto& tap : taps)
                tap (i, j) = cursor.next();

    for (Eigen::Index b = 0; b < bias.size(); ++b)
        bias (b) = cursor.next();
}

void DilatedConvolution::setShapeAndWeights (int inChannels, int outChannels, int kernelSize, int newDilation,
                                             bool withBias, WeightCursor& cursor)
{
    setShape (inChannels, outChannels, kernelSize, withBias, newDilation);
    loadWeights (cursor);
}

void DilatedConvolution::apply (const Eigen::MatrixXf& input, Eigen::MatrixXf& output, int inputStart, int frames,
                                int outputStart) const
{
    const int kernelSize = (int) taps.size();
    // Eigen stores these matrices column by column, so one frame is output.rows() consecutive
    // floats.
    float* target = output.data() + (Eigen::Index) outputStart * output.rows();
    if (kernelSize == 0)
    {
        if (bias.size() > 0)
            output.middleCols (outputStart, frames).colwise() += bias;
        return;
    }

    // The taps and the bias in one pass (in groups of taps for unusually long kernels, each group
    // adding to the previous result), in a fixed order per element.
    std::array<maths::ProductTerm, NamLimits::maxKernelSize> terms;
    for (int first = 0; first < kernelSize; first += NamLimits::maxKernelSize)
    {
        const int count = std::min (kernelSize - first, NamLimits::maxKernelSize);
        for (int i = 0; i < count; ++i)
        {
            const int k = first + i;
            // With 3 taps, dilation 4 and inputStart 100, the taps start at columns 92, 96 and
            // 100. inputStart must be at least (kernelSize - 1) x dilation, or the oldest tap
            // would point before the matrix.
            const auto column = (Eigen::Index) (inputStart + (k + 1 - kernelSize) * dilation);
            terms[(size_t) i] = { taps[(size_t) k].data(), (int) taps[(size_t) k].cols(),
                                  input.data() + column * input.rows(), input.rows() };
        }
        // Only the first group adds the bias and overwrites the target; later ones take the target
        // as residual. A kernel of 20 runs as 16 taps, then 4 on top.
        maths::blockProduct ((int) taps[0].rows(), frames, first == 0 && bias.size() > 0 ? bias.data() : nullptr,
                             terms.data(), count, first == 0 ? nullptr : target, output.rows(), target, output.rows());
    }
}

// For example, 8 inputs, 16 outputs, 3 taps and a bias give 3 x 128 + 16 = 400.
long DilatedConvolution::weightCount() const
{
    long count = (long) bias.size();
    for (const auto& tap : taps)
        count += (long) (tap.rows() * tap.cols());
    return count;
}

//==============================================================================
PointwiseConvolution::PointwiseConvolution (int inChannels, int outChannels, bool hasBias)
    : weights (outChannels, inChannels), bias (hasBias ? outChannels : 0), withBias (hasBias)
{
}

void PointwiseConvolution::loadWeights (WeightCursor& cursor)
{
    for (Eigen::Index i = 0; i < weights.rows(); ++i)
        for (Eigen::Index j = 0; j < weights.cols(); ++j)
            weights (i, j) = cursor.next();

    if (withBias)
        for (Eigen::Index b = 0; b < bias.size(); ++b)
            bias (b) = cursor.next();
}

// Must run before apply with at least as many frames, because apply writes through a raw pointer
// and does not resize output.
void PointwiseConvolution::setFrameCount (int frames) { output.resize (weights.rows(), frames); }

Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, true> PointwiseConvolution::outputView (int frames)
{
    return output.leftCols (frames);
}

void PointwiseConvolution::apply (const Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>& input,
                                  int frames)
{
    // The outer stride is the distance between input columns, so a block taken from a taller
    // matrix can be read in place.
    const maths::ProductTerm term { weights.data(), (int) weights.cols(), input.data(), input.outerStride() };
    maths::blockProduct ((int) weights.rows(), frames, withBias ? bias.data() : nullptr, &term, 1, nullptr, 0,
                         output.data(), output.rows());
}

Eigen::MatrixXf PointwiseConvolution::applyToNew (
    const Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>& input, int frames) const
{
    // Goes through Eigen's own product and leaves the output member alone, so it can be const, but
    // it allocates a matrix per call and its rounding may differ from apply.
    Eigen::MatrixXf result = weights * input.leftCols (frames);
    if (withBias)
        result.colwise() += bias;
    return result;
}

} // namespace nam
