#include "models/nam/NamConvolution.h"

#include <stdexcept>
#include <string>

namespace nam
{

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

    bias.resize (withBias ? outChannels : 0);
    dilation = newDilation;
}

void DilatedConvolution::loadWeights (WeightCursor& cursor)
{
    if (taps.empty())
        return;

    const auto rows = taps[0].rows();
    const auto columns = taps[0].cols();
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
    auto target = output.middleCols (outputStart, frames);
    const int kernelSize = (int) taps.size();

    for (int k = 0; k < kernelSize; ++k)
    {
        const auto source = input.middleCols (inputStart + (k + 1 - kernelSize) * dilation, frames);
        if (k == 0)
            target.noalias() = taps[0] * source;
        else
            target.noalias() += taps[(size_t) k] * source;
    }

    if (bias.size() > 0)
        target.colwise() += bias;
}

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

void PointwiseConvolution::setFrameCount (int frames) { output.resize (weights.rows(), frames); }

Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, true> PointwiseConvolution::outputView (int frames)
{
    return output.leftCols (frames);
}

void PointwiseConvolution::apply (const Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>& input,
                                  int frames)
{
    auto target = output.leftCols (frames);
    target.noalias() = weights * input.leftCols (frames);
    if (withBias)
        target.colwise() += bias;
}

Eigen::MatrixXf PointwiseConvolution::applyToNew (
    const Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>& input, int frames) const
{
    Eigen::MatrixXf result = weights * input.leftCols (frames);
    if (withBias)
        result.colwise() += bias;
    return result;
}

} // namespace nam
