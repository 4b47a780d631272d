#pragma once

#include <vector>

#include <Eigen/Dense>

namespace nam
{

/** Read position in a model's flat weight list. Every weight-reading operation takes it by
    reference and leaves it after the last value it read. The models compare the list's length
    with their own count before reading; next() refuses to read past the end all the same. */
class WeightCursor
{
public:
    explicit WeightCursor (const std::vector<float>& weights);

    /** The next weight; throws the "expects more" weight mismatch error at the end of the list. */
    float next();

    /** Values read so far. */
    long long consumed() const { return (long long) (position - begin); }

    /** Values not read yet. */
    long long remaining() const { return (long long) (end - position); }

private:
    const float* begin;
    const float* position;
    const float* end;
    long long total;
};

/** A dilated convolution over the columns (frames) of a signal matrix: one outChannels x
    inChannels matrix per tap, tap 0 applying to the oldest column, the last to the newest. */
class DilatedConvolution
{
public:
    /** Sizes the taps and the bias (kept storage and values when the sizes do not change). */
    void setShape (int inChannels, int outChannels, int kernelSize, bool withBias, int dilation);

    /** Reads, per output channel, per input channel, the tap values oldest first; then the bias. */
    void loadWeights (WeightCursor& cursor);

    /** setShape, then loadWeights (note the argument order: dilation before withBias). */
    void setShapeAndWeights (int inChannels, int outChannels, int kernelSize, int dilation, bool withBias,
                             WeightCursor& cursor);

    /** Output columns [outputStart, +frames) = sum over taps k of tap k x input columns starting at
        inputStart + (k + 1 - K) x dilation, plus the bias. The caller provides the history columns
        before inputStart. */
    void apply (const Eigen::MatrixXf& input, Eigen::MatrixXf& output, int inputStart, int frames,
                int outputStart) const;

    /** Number of weights loadWeights reads. */
    long weightCount() const;

    std::vector<Eigen::MatrixXf> taps;
    Eigen::VectorXf bias;
    int dilation = 1;
};

/** A per-frame channel mix: output = weights x input (+ bias in every column). */
class PointwiseConvolution
{
public:
    PointwiseConvolution (int inChannels, int outChannels, bool withBias);

    /** Reads the weights row by row, then the bias when there is one. */
    void loadWeights (WeightCursor& cursor);

    /** Gives output outChannels x frames columns (storage kept when the size does not change). */
    void setFrameCount (int frames);

    /** The first frames columns of output, without copying. */
    Eigen::Block<Eigen::MatrixXf, Eigen::Dynamic, Eigen::Dynamic, true> outputView (int frames);

    /** Output columns [0, frames) = weights x input columns [0, frames) (+ bias). */
    void apply (const Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>& input, int frames);

    /** The same product as a new outChannels x frames matrix. */
    Eigen::MatrixXf applyToNew (const Eigen::Ref<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>& input,
                                int frames) const;

    Eigen::MatrixXf weights;
    Eigen::VectorXf bias;
    Eigen::MatrixXf output;
    bool withBias;
};

} // namespace nam
