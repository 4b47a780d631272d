#pragma once

#include <cstdint>

// Plain records of the capture engine. They live inside the engine's one process-wide
// state record (or on the caller's stack) and own no memory.

namespace capture
{
/** Sample rate every part of the engine assumes. */
constexpr float kSampleRate = 48000.0f;
/** Samples in one block of the engine's host interface. */
constexpr int kBlockSize = 16;
/** Taps of the engine's FIR filters and of the responses that tone images store. */
constexpr int kFilterTaps = 1024;
/** Longest history a BlockFirFilter keeps. */
constexpr int kMaxFirSize = 1024;
/** Points of the engine's spectra. */
constexpr int kSpectrumSize = 8192;
/** Used half of an engine spectrum. */
constexpr int kHalfSpectrum = kSpectrumSize / 2;
/** Slots of a deep capture. */
constexpr int kDeepSlotCount = 16;

/** Filter designs of a BiquadSection. */
enum BiquadType : int32_t
{
    LowPass = 0,
    HighPass = 1,
    BandPass = 2,
    LowShelf = 3,
    HighShelf = 4,
    Peaking = 5
};

/** One second-order section with its own design parameters (transposed direct form II). */
struct BiquadSection
{
    int32_t type;
    float gainDb;
    float frequency;
    float q;
    float z1, z2;
    float b0, b1, b2;
    float a0, a1, a2;
};

/** A 16-sample block FIR of up to 1,024 taps; coefficients are held time-reversed. */
struct BlockFirFilter
{
    float coefficientCopy[kMaxFirSize];
    float coefficients[kMaxFirSize];
    float history[kMaxFirSize + kBlockSize];
    int32_t position;
    int32_t size;
    int32_t taps;
    int32_t indexBits;
};

/** One slot of a deep capture: gain in percent (-1 or anything outside 0..100 = empty),
    norm, and the two responses in time order. */
struct DeepCaptureSlot
{
    int32_t gain;
    float norm;
    float g1[kFilterTaps];
    float g2[kFilterTaps];
};

/** A high-pass biquad with its own record. Before design x1, x2 and y1 hold the sample rate,
    the cut-off and Q. */
struct SimpleBiquad
{
    float b0, b1, b2;
    float a1, a2;
    float x1, x2;
    float y1, y2;
};

/** Coefficients of a direct-form-I biquad: b0, b1, b2, a1, a2 (a0 = 1). */
struct BiquadCoefficients
{
    float b0, b1, b2, a1, a2;
};

/** History of a direct-form-I biquad. */
struct BiquadHistory
{
    float x1, x2, y1, y2;
};

/** Coefficients of a first-order section. */
struct FirstOrderCoefficients
{
    float b0, b1, a1;
};

/** History of a first-order section. */
struct FirstOrderHistory
{
    float x1, y1;
};

/** Rows and columns of a tone-stack update matrix. */
constexpr int kToneStackRows = 5;
constexpr int kToneStackColumns = 6;

/** Tone-stack update: row-major 5 x 6 over (x, s0 .. s4); rows 0-3 give the next s1 .. s4,
    row 4 the output. */
struct ToneStackMatrix
{
    float m[kToneStackRows * kToneStackColumns];
};

/** Tone-stack state: s0 the previous input, s1 .. s4 the internal states. */
struct ToneStackState
{
    float s[kToneStackRows];
};

/** History of one section of a parallel filter bank. */
struct ParallelSectionHistory
{
    float x1, y1, y2;
};

/** Most sections a parallel filter bank has. */
constexpr int kMaxBankSections = 4;

/** A parallel filter bank: direct gain g, then (b0, b1, a1, a2) per second-order section. */
struct ParallelBankCoefficients
{
    float g;
    float section[kMaxBankSections][4];
};

/** A smoothed level: current value and target. */
struct LevelRamp
{
    float current;
    float target;
};

/** Result of primeBinDistortion. */
struct PrimeBinDistortion
{
    float total;
    float residual;
    float ratio;
};
} // namespace capture
