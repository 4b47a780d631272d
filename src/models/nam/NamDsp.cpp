/*
 * Provides the default behaviour of a model and the sliding input history for models that look
 * back in time. Preparing a model stores the rate, sets the block size and then pushes silence
 * through processBlock; these steps are virtual calls, so a derived model's own versions take
 * part. For a history-based model, a block goes through appendToHistory, is computed from the
 * samples up to and including it, and is closed by advanceHistory.
 */
#include "models/nam/NamDsp.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace nam
{

namespace
{
/** Block length of the first warm-up, before any caller has said how long its blocks are. */
constexpr int defaultWarmUpBlock = 4096;
} // namespace

std::unique_ptr<DSP> currentModel;

void checkModelSize (const std::string& what, long long value, long long minimum, long long maximum)
{
    // Both limits are themselves allowed.
    if (value < minimum || value > maximum)
        throw std::runtime_error ("Model size out of range: " + what + " is " + std::to_string (value) + " (allowed "
                                  + std::to_string (minimum) + " to " + std::to_string (maximum) + ")");
}

long long saturatedCount (WideCount count)
{
    constexpr auto highest = std::numeric_limits<long long>::max();
    constexpr auto lowest = std::numeric_limits<long long>::min();
    // The comparison happens in 128 bits, before the narrowing cast: a count of 2^70 comes back as
    // 2^63 - 1.
    return count > highest ? highest : (count < lowest ? lowest : (long long) count);
}

//==============================================================================
DSP::DSP (double sampleRate) : modelSampleRate (sampleRate) {}

void DSP::warmUp()
{
    // Zero means no block size has been set yet. Going through the virtual setter lets a derived
    // model size its buffers before the first block.
    if (maximumBlockSize == 0)
        setMaximumBlockSize (defaultWarmUpBlock);

    const int length = warmUpLength();
    if (length == 0)
        return;

    // A block length below 1 would keep the loop from advancing.
    const int blockLength = std::max (maximumBlockSize, 1);
    std::vector<float> input ((size_t) blockLength, 0.0f);
    std::vector<float> output ((size_t) blockLength);

    // Whole blocks only, so the count may overshoot: a length of 5000 with blocks of 4096 pushes
    // 8192 zeros.
    for (long long pushed = 0; pushed < length; pushed += blockLength)
        processBlock (input.data(), output.data(), blockLength);
}

void DSP::processBlock (const float* input, float* output, int frames)
{
    if (frames > 0)
        std::copy (input, input + frames, output);
}

void DSP::prepareForRate (double sampleRate, int size)
{
    runSampleRate = sampleRate;
    runSampleRateKnown = true;
    // Has to come before warmUp, which would otherwise run with the previous block size or the
    // default.
    setMaximumBlockSize (size);
    warmUp();
}

int DSP::warmUpLength() { return 0; }

void DSP::setMaximumBlockSize (int size) { maximumBlockSize = size; }

void DSP::storeLoudness (double value)
{
    loudness = value;
    loudnessKnown = true;
}

double DSP::queryLoudness() const
{
    // A separate flag is needed because 0.0 is also a valid stored loudness.
    if (! loudnessKnown)
        throw std::runtime_error ("Asked for loudness of a model that doesn't know how loud it is!");
    return loudness;
}

//==============================================================================
Buffer::Buffer (int field, double sampleRate)
    : DSP (sampleRate), receptiveField (field), historyPosition (field),
      inputHistory ((size_t) historySafetyFactor * (size_t) std::max (field, 0), 0.0f)
{
}

void Buffer::appendToHistory (const float* input, int frames)
{
    frames = std::max (frames, 0);
    // Computed in 64 bits, as 32 x frames can exceed an int. For 1024 frames and a field of 100
    // the need is 32868, which the doubling below rounds up to 65536.
    const long long need = (long long) historySafetyFactor * frames + receptiveField;

    if ((long long) inputHistory.size() < need)
    {
        long long length = 2;
        while (length < need)
            length *= 2;

        // The past is dropped with the old length: the block that grew the history sees zeros before it.
        inputHistory.assign ((size_t) length, 0.0f);
    }

    // After a rewind the block fits, since the length is at least receptiveField + frames by now.
    if ((long long) historyPosition + frames > (long long) inputHistory.size())
        rewindHistory();

    std::copy (input, input + frames, inputHistory.begin() + historyPosition);
    outputScratch.assign ((size_t) frames, 0.0f);
}

// Needs historyPosition to be at least receptiveField. With a field of 100 and position 5000,
// samples 4900 to 4999 move to 0 to 99 and the next block is written from 100.
void Buffer::rewindHistory()
{
    // Forward copy: the destination starts before the source, so overlapping is safe.
    std::copy (inputHistory.begin() + (historyPosition - receptiveField),
               inputHistory.begin() + historyPosition,
               inputHistory.begin());
    historyPosition = receptiveField;
}

// Kept apart from appendToHistory so that historyPosition still marks the block's first sample
// while the output is computed.
void Buffer::advanceHistory (int frames) { historyPosition += frames; }

void Buffer::configureHistory (int field) { configureHistory (field, historySafetyFactor * field); }

void Buffer::configureHistory (int field, int historyLength)
{
    receptiveField = field;
    inputHistory.assign ((size_t) std::max (historyLength, 0), 0.0f);
    // Leaves receptiveField zeros in front of the first block, so its look-back stays inside the
    // history, provided historyLength is at least that long.
    historyPosition = receptiveField;
}

// Moves only the position; the samples already in inputHistory stay and are not zeroed.
void Buffer::resetHistoryPosition() { historyPosition = receptiveField; }

} // namespace nam
