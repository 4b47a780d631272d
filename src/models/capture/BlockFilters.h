#pragma once

#include "models/capture/CaptureTypes.h"

// The engine's two block filters at the fixed rate of 48 kHz: a biquad designed with the
// audio EQ cookbook formulas, and a 16-sample block FIR whose response is loaded time-reversed.

namespace capture
{
/** Design parameters only: low-pass, 0 dB, 333.3 Hz, Q 0.7. */
void initBiquadParameters (BiquadSection* section);

/** Every field to a pass-through section with cleared state and the default parameters. */
void initBiquad (BiquadSection* section);

/** Computes the coefficients from type, gain, frequency and Q; the state is kept. A raw a0
    of exactly 0 leaves the section unchanged. */
void designBiquad (BiquadSection* section);

/** Filters 16 samples; in and out may be the same array. */
void runBiquadBlock (BiquadSection* section, const float* in, float* out);

/** Sets up a filter of `size` taps (a power of two from 16 to 1,024; other sizes are brought
    into that range): identity coefficients, cleared history. */
void initBlockFir (BlockFirFilter* filter, int size);

/** Identity coefficients (a one-sample delay); position and history are kept. */
void resetBlockFir (BlockFirFilter* filter);

/** Loads a time-reversed response of `size` values; its first 16 values are ignored. Null
    does nothing. */
void loadBlockFir (BlockFirFilter* filter, const float* reversed);

/** Filters 16 samples: y[t] = sum of h[k] x[t - 1 - k]; in and out may be the same array. */
void runBlockFir (BlockFirFilter* filter, const float* in, float* out);
} // namespace capture
