#pragma once

// The engine's spectral toolkit: a mixed radix-4/radix-2 FFT with a table of twiddle triples,
// power and complex spectra, FFT convolution, the analytic signal, minimum-phase reconstruction
// and fractional-octave smoothing. Complex arrays are interleaved (re, im) floats. Working
// memory comes from the heap per call; when it cannot be had the engine's spectrumAllocFailed or
// minimumPhaseAllocFailed flag is set and the call returns 0 without writing its output.
// Every transform size must be a power of two of at least 4; other sizes are refused (0).
// Any thread may call these on its own arrays; the failure flags are plain stores.

namespace capture
{
/** Fills the twiddle table of an n-point transform (at most 2n floats are used). */
void fftTwiddles (float* table, int n);

/** Same as fftTwiddles with the arguments swapped. */
void fftInitTwiddles (int n, float* table);

/** Radix of the transform's last stage: 4 when n is a power of 4, else 2. */
int fftRadix (unsigned n);

/** Unscaled forward transform X[k] = sum x[m] e^(-2 pi i k m / n) of the complex array input
    into output; input is used as workspace and destroyed. */
void fftForward (int n, float* input, const float* table, float* output, int lastRadix);

/** Inverse transform scaled by 1/n; input is destroyed. */
void fftInverse (int n, float* input, const float* table, float* output, int lastRadix);

/** out[k] = |X[k]|^2 of n real samples for k below n/2 (the square root when takeRoot is
    nonzero). No window, no scaling. Returns 1, or 0 on failure. */
int powerSpectrum (const float* in, float* out, float n, int takeRoot);

/** Full complex transform of n real samples into n complex values. Returns 1 or 0. */
int complexSpectrum (const float* in, float* out, float n);

/** Inverse transform (scaled by 1/n) of n complex values; in is destroyed. Returns 1 or 0. */
int inverseComplexSpectrum (float* in, float* out, float n);

/** The first n samples of the linear convolution of a and b (n real samples each). */
int fftConvolve (const float* a, const float* b, unsigned n, float* out);

/** Analytic signal of n complex values (in destroyed): its imaginary part is the Hilbert
    transform of the real part of the input. Returns 1 or 0. */
int analyticSignal (unsigned n, float* in, float* out);

/** Minimum-phase impulse response (n real values) whose spectrum has the given magnitude over
    the whole circle (n values; zeros count as e^-30). Returns 1 or 0. */
int minimumPhase (unsigned n, const float* magnitude, float* out);

/** out[k] = (in[k], 0). */
void toComplex (unsigned n, const float* in, float* out);

/** inOut[k] *= factor[k], complex. */
void complexMultiply (unsigned n, const float* factor, float* inOut);

/** inOut[i] *= sin^2 (pi i / n). */
void hannWindow (float* inOut, int n);

/** out[k] = re of in[k]. */
void realParts (unsigned n, const float* in, float* out);

/** out[k] = -(im of in[k]). */
void negatedImagParts (unsigned n, const float* in, float* out);

/** out[k] = ln in[k], -30 where in[k] is exactly 0. */
void logMagnitude (int n, const float* in, float* out);

/** out[k] = magnitude[k] (cos phase[k], sin phase[k]). */
void polarToComplex (unsigned n, const float* magnitude, const float* phase, float* out);

/** The 32 bits of x in reverse order. */
unsigned bitReverse32 (unsigned x);

/** Fractional-octave smoothing of a half spectrum: writes out[0 .. outCount/2 - 1] from
    in[0 .. inCount/2 - 1] with triangular weights on a log-frequency axis and a power mean.
    Both counts must be at least 6 (otherwise nothing is written). */
void smoothSpectrum (const float* in, float* out, unsigned inCount, unsigned outCount, float power, float octaveFraction);

/** Width of the engine's smoothing: 1/24 octave. */
constexpr float kSmoothingFraction = 0.041666668f;
} // namespace capture
