#include "models/nam/NamLinear.h"

#include <algorithm>
#include <stdexcept>

namespace nam
{

namespace
{
int checkedReceptiveField (int receptiveField)
{
    checkModelSize ("receptive_field", receptiveField, 0, NamLimits::maxLinearReceptiveField);
    return receptiveField;
}
} // namespace

Linear::Linear (int field, bool withBias, const std::vector<float>& weights, double sampleRate)
    : Buffer (checkedReceptiveField (field), sampleRate)
{
    const size_t expected = (size_t) field + (withBias ? 1 : 0);
    if (weights.size() != expected)
        throw std::runtime_error ("Params vector does not match expected size based on architecture parameters");

    tapWeights.resize (field);
    for (int k = 0; k < field; ++k)
        tapWeights (k) = weights[(size_t) (field - 1 - k)];

    bias = withBias ? weights[(size_t) field] : 0.0f;
}

void Linear::processBlock (const float* input, float* output, int frames)
{
    frames = std::max (frames, 0);
    appendToHistory (input, frames);

    const float* window = inputHistory.data() + historyPosition - receptiveField + 1;
    for (int i = 0; i < frames; ++i)
        output[i] = bias + tapWeights.dot (Eigen::Map<const Eigen::VectorXf> (window + i, receptiveField));

    historyPosition += frames;
}

} // namespace nam
