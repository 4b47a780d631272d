#pragma once

#include <cstdint>

// The engine's measurements: the level sweep (a pink multisine on odd-prime bins at 24 levels,
// then an all-bin probe that yields the small-signal response), the transfer capture (averaged
// spectra of the device and of the engine's own chain, turned into a correction response) and
// the pseudo-random generator the signal builders share.

namespace capture
{
/** Samples of one level step. */
constexpr uint32_t kLevelStepLength = 16384;
/** Level step that plays the linear probe. */
constexpr uint32_t kProbeStep = 25;
/** Samples the linear probe plays before the sweep ends. */
constexpr uint32_t kProbeLength = 524288;
/** Seed of both signal builders. */
constexpr uint32_t kSignalSeed = 33;

/** Runs the loaded neural amp model (nam::currentModel) over `frames` samples; without a
    model the output is left as it was. The renderer's worker thread "Nam File Thread" calls it;
    the caller keeps the model in place meanwhile (the loader's lock). */
void runCurrentModel (const float* in, float* out, int frames);

/** Sets the generator's state. */
void seedRandom (uint32_t seed);

/** Next value 0 .. 32,767: state = state x 214013 + 2531011, value = (state >> 16) & 0x7FFF. */
int nextRandom();

/** Builds the multisine and the level table, stores the two block pointers and starts at step
    0. Returns 0. */
int startLevelSweep (float* sendBlock, const float* returnBlock);

/** Plays and records one 16-sample block of the level sweep. Returns 0. */
int runLevelSweepBlock();

/** One analysis step; 1 once the probe has been measured and the small-signal response is
    ready. On an allocation failure levelAllocFailed = 1 and the step is retried later. */
int analyseLevelSweep();

/** The small-signal impulse response (8,192 samples). */
float* getLevelSweepResponse();

/** Arms a transfer capture of frameLength-sample frames (a power of two of at least 16),
    allocating its buffers; a capture that was armed before is released. */
void startTransferCapture (unsigned frameLength);

/** Pushes 16 samples of the device (first) and of the engine's chain (second). */
void pushTransferCapture (const float* first, const float* second);

/** Adds the latest frame of both rings to the averaged spectra. */
void accumulateTransferFrame();

/** Ends the capture: writes `length` values of the correction response, last value first (a
    unit impulse when no frame was taken), disarms and releases the buffers. */
void finishTransferCapture (int length, float* out);

/** Frames taken so far. */
uint32_t getTransferFrameCount();

/** Releases the transfer buffers that are present and disarms the capture. */
void freeTransferCapture();

/** A-weighting of IEC 61672 without its 1 kHz normalisation. */
double aWeighting (double frequency);
} // namespace capture
