#pragma once

#include "models/capture/CaptureTypes.h"

// Drive models, filter chains and the deep-capture player's block renderer. Every block
// operation may work in place; the ones that use the engine's record run on the thread that
// renders player blocks, one block at a time.

namespace capture
{
/** Level-ramp coefficient of the drive models: 5 % of the way to the target per sample. */
constexpr float kDriveLevelSmoothing = 0.95f;

/** g x plus the sum of `sections` sections (b0 + b1 z^-1) / (1 + a1 z^-1 + a2 z^-2). */
void runParallelBank (const float* in, float* out, const ParallelBankCoefficients* c, ParallelSectionHistory* h,
                      int sections, int n);

/** out = current x in; current moves toward target by (1 - coefficient) per sample. */
void runLevelRamp (const float* in, float* out, LevelRamp* ramp, float coefficient, int n);

/** out[i] = tanh (in[i]), computed in double precision. */
void runTanhBlock (const float* in, float* out, int n);

/** Drive models: pre-filter, first bank, tanh, second bank, level ramp. */
void runDrive1 (const float* in, float* out, int n);
void runDrive2 (const float* in, float* out, int n);
void runDrive3 (const float* in, float* out, int n);
void runDrive4 (const float* in, float* out, int n);

/** Filter chains of the player's tone mode 2 (the third is not used by the player). */
void runFilterChain1 (const float* in, float* out, int n);
void runFilterChain2 (const float* in, float* out, int n);
void runFilterChain3 (const float* in, float* out, int n);

/** Renders one 16-sample block from dryBlock to sendBlock and monitorBlock: the interpolated
    deep model (G1, tanh, G2) with the tone models the selectors choose, at the output level,
    or the return block at the bypass level. */
void playDeepModelBlock();
} // namespace capture
