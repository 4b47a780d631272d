#pragma once

#include "models/nam/NamDsp.h"

#include <Eigen/Dense>

namespace nam
{

/** A finite impulse response over the input history: the smallest model ("Linear"). */
class Linear : public Buffer
{
public:
    /** weights: receptiveField taps, the current sample's weight first, then the bias when
        withBias. Throws "Params vector does not match expected size based on architecture
        parameters" on any other count, and the size error for a receptive field outside
        0 to NamLimits::maxLinearReceptiveField. */
    Linear (int receptiveField, bool withBias, const std::vector<float>& weights, double modelSampleRate);

    /** output[i] = bias + the taps over the receptiveField samples ending with input[i]. */
    void processBlock (const float* input, float* output, int frames) override;

    /** Entry k weighs the sample receptiveField - 1 - k steps back (the last the newest). */
    Eigen::VectorXf tapWeights;
    float bias = 0.0f;
};

} // namespace nam
