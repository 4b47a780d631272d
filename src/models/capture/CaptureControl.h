#pragma once

#include <cstdint>

// The capture engine's control: its state machine (idle, level sweep, tone sweep,
// verification), the 16-sample block path, the step that runs the analysis, the progress value
// and the verification pass (the model chain G1 - tanh - high-pass - G2 run live with an A/B
// crossfade, the built-in test phrase and the correction measurement).
//
// The host fills dryBlock and returnBlock, calls captureProcessBlock once per 16 samples and
// reads sendBlock and monitorBlock; it calls captureStep and captureProgress at its own pace.
// The engine takes no locks: callers on more than one thread hold captureEngineMutex().

namespace capture
{
/** Engine states. */
enum CaptureStateValue : int32_t
{
    CaptureIdle = 0,
    CaptureLevelSweep = 1,
    CaptureToneSweep = 2,
    CaptureVerify = 3
};

/** Samples the test phrase drives the model chain before the correction is computed (20 s). */
constexpr uint32_t kTestPhraseDuration = 960000;
/** Samples of one monitor crossfade. */
constexpr int32_t kCrossfadeLength = 512;

/** Control defaults: idle, output gain 1, no pass-through, no noise, both 15 Hz high-passes. */
void captureInit();

/** Begins a capture with the level sweep. The model loader's worker thread calls it after
    captureBeginVerify. */
void captureStart();

/** Ends a transfer capture that is still armed and returns to idle. The thread that loads a
    ".nam" file calls it before building a model. */
void captureStop();

/** Prepares verification: input gain 1, the captured filters loaded, a transfer capture of
    32,768-sample frames armed, the test phrase started. */
void captureBeginVerify();

/** Advances the state machine and runs the analysis work of the current state. */
void captureStep();

/** Processes one 16-sample block: reads dryBlock and returnBlock, writes sendBlock and
    monitorBlock. Allocates nothing. */
void captureProcessBlock();

/** Progress 0..1 of the running capture. */
float captureProgress();

/** Amplitude of the uniform noise added to the return block. */
void setNoiseLevel (float level);

/** A/B switch in verification: starts a crossfade to the other source; returns the new
    requested source (1 model chain, 0 return). */
int32_t toggleMonitorSource();

/** Starts a correction measurement, or finishes one and loads its filter (not while the test
    phrase runs). */
void toggleCorrectionMeasurement();

/** Reloads the last correction the verification computed. */
void restoreCorrection();

/** Loads the first 1,024 values of the captured G1 and G2 into the verification filters. */
void loadCapturedFilters();

/** The verification block path (called by captureProcessBlock). */
void verifyProcessBlock();

/** The verification step (called by captureStep). */
void verifyStep();

/** Plays the model chain on one block without verification (no gain, high-pass, correction or
    crossfade). */
void playModelBlock();

/** The built-in test phrase: 32,768 samples of a plucked-string phrase, built once. */
const float* testPhrase();
} // namespace capture
