#pragma once

#include "models/capture/CaptureTypes.h"

// Fixed tone-shaping models beside the deep captures: four voicings (a fixed equaliser
// followed by the engine's tone stack) and four tone-stack designers that turn knob positions
// 0..100 into a 5 x 6 state-space update matrix. Every block operation may work in place.
// The voicings use process-wide fields of the engine's record: only the thread that renders
// deep-capture player blocks runs them.

namespace capture
{
/** Direct-form-I biquad over n samples. */
void runBiquadDf1 (const float* in, float* out, const BiquadCoefficients* c, BiquadHistory* h, int n);

/** First-order section y = b0 x + b1 x1 - a1 y1 over n samples. */
void runFirstOrder (const float* in, float* out, const FirstOrderCoefficients* c, FirstOrderHistory* h, int n);

/** Runs n samples through the state-space tone stack and stores the final state. */
void runToneStack (const float* in, float* out, const ToneStackMatrix* m, ToneStackState* s, int n);

/** The four voicings: an equaliser stage, a second stage and the engine's tone stack. */
void runVoicing0 (const float* in, float* out, int n);
void runVoicing1 (const float* in, float* out, int n);
void runVoicing2 (const float* in, float* out, int n);
void runVoicing3 (const float* in, float* out, int n);

/** Tone-stack designers; knob positions are clamped to 0..100. Each fills all 30 entries of
    out and returns out. */
ToneStackMatrix* buildToneStack1 (ToneStackMatrix* out, int knob1, int knob2);
ToneStackMatrix* buildToneStack2 (ToneStackMatrix* out, int knob1, int knob2);
ToneStackMatrix* buildToneStack3 (ToneStackMatrix* out, int knob1, int knob2, int knob3);
ToneStackMatrix* buildToneStack4 (ToneStackMatrix* out, int knob1, int knob2, int knob3);

/** count values interpolated from a table of five points (knob 0, 25, 50, 75, 100) of count
    values each; the knob is clamped to 0..100. */
void interpolateKnobTable (float* out, const float* table, int knob, int count);

/** count values interpolated from a 5 x 5 grid of cells of count values (rows: knob1,
    columns: knob2); knobs are clamped to 0..100. */
void interpolateKnobGrid (float* out, const float* table, int knob1, int knob2, int count);

/** The taper value of a designer's knob (designer 1..4, knob 1..3) at a position 0..100
    (clamped); 0 for a knob the designer does not have. */
float toneStackTaper (int designer, int knob, int position);
} // namespace capture
