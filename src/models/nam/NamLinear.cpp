/*
 * Computes each output sample as a dot product of fixed taps with the most recent input samples,
 * plus a bias. The constructor checks the size and loads the taps. After that, each block is
 * appended to the history, filtered in one call, and then the position moves on.
 */
#include "models/nam/NamLinear.h"

#include "models/nam/NamVectorMaths.h"

#include <algorithm>
#include <stdexcept>

namespace nam
{

namespace
{
// Called in the base initialiser, so a bad size throws before Buffer receives it.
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
    // Reversed so the taps run oldest to newest like the history: with field 3, tapWeights (0)
    // takes weights[2].
    for (int k = 0; k < field; ++k)
        tapWeights (k) = weights[(size_t) (field - 1 - k)];

    bias = withBias ? weights[(size_t) field] : 0.0f;
}

void Linear::processBlock (const float* input, float* output, int frames)
{
    frames = std::max (frames, 0);
    appendToHistory (input, frames);

    // output[i] = bias + the taps over the window ending at sample i: windows of successive
    // outputs start one sample apart.
    if (frames > 0)
    {
        const maths::ProductTerm taps { tapWeights.data(), receptiveField,
                                        inputHistory.data() + historyPosition - receptiveField + 1, 1 };
        maths::blockProduct (1, frames, &bias, &taps, 1, nullptr, 0, output, 1);
    }

    // Moved only now, because the window above is measured from the block's first sample.
    historyPosition += frames;
}

} // namespace nam
