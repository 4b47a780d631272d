#pragma once

// The tone sweep: 94 faded sine tones from 60 Hz to about 14.6 kHz; the level of each answer's
// fundamental and third harmonic gives the device's saturation envelope, which splits the
// small-signal response of the level sweep into a front filter G1 and a back filter G2.

namespace capture
{
/** Samples of one tone. */
constexpr unsigned kToneLength = 16384;

/** Stores the block pointers, starts at the first tone and builds the tone table. */
void startToneSweep (float* sendBlock, const float* returnBlock);

/** Sends and records one 16-sample block (nothing after the last tone). */
void runToneSweepBlock();

/** Measures a finished tone and moves on; 1 when the last tone has been measured and the
    captured G1 and G2 are ready, else 0. */
int analyseToneSweep();

/** Builds the G1 and G2 curves and their minimum-phase responses from one dB value per tone. */
void buildToneFilters (const float* toneResponseDb);

/** The captured front response (8,192 samples). */
float* getCapturedG1();

/** The captured back response (8,192 samples). */
float* getCapturedG2();
} // namespace capture
