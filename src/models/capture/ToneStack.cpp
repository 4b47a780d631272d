/*
 * Turns knob positions into tone stack matrices and runs audio blocks through the voicing filters
 * followed by such a matrix. A builder sends the knobs through taper tables, evaluates polynomials
 * in the tapered values and writes one matrix to the caller's storage. The voicing runners then
 * filter a block with an equaliser biquad and a second stage, and finish with the matrix held in
 * the engine state, so that matrix has to be built before a voicing runs. Filter histories and the
 * tone stack state also live in the engine state and carry over from block to block. The knob
 * table interpolators and the taper lookup stand apart from this audio path.
 */
#include "models/capture/ToneStack.h"

#include <algorithm>
#include <iterator>
#include <array>
#include <cmath>
#include <cstring>

#include "models/capture/CaptureEngineState.h"

namespace capture
{
namespace
{
constexpr int kKnobMax = 100;
constexpr int kKnobPositions = kKnobMax + 1;
constexpr int kBreakpointSpacing = 25;
constexpr int kBreakpoints = 5;
// Slightly below 4/100 on purpose of indexing: knob 100 maps to 3.9999, so the truncated index is
// 3 and index + 1 still names the last of the five breakpoints. At exactly 0.04 the upper
// neighbour would be a sixth one. The cost is that knob 25 gives 0.999975, a hair short of
// breakpoint 1.
constexpr float kKnobScale = 0.039999f;

using TaperTable = std::array<float, kKnobPositions>;

/** A taper: linear between the stored values at positions 0, 25, 50, 75 and 100. */
TaperTable makeTaper (const std::array<float, kBreakpoints>& points)
{
    // Worked example with the points of stack1Knob1: position 30 falls in segment 1 at offset 5,
    // giving 0.03 + (0.12 - 0.03) * 5 / 25 = 0.048.
    TaperTable table {};
    for (int position = 0; position < kKnobPositions; ++position)
    {
        // Position 100 would give segment 4, whose upper point does not exist. The limit keeps it
        // in segment 3 with offset 25, the one case where the offset reaches the full spacing.
        const int segment = std::min (position / kBreakpointSpacing, kBreakpoints - 2);
        const int offset = position - segment * kBreakpointSpacing;
        const float a = points[static_cast<size_t> (segment)];
        const float b = points[static_cast<size_t> (segment + 1)];
        float value = a + (b - a) * static_cast<float> (offset) / kBreakpointSpacing;
        // The ends of a segment take the stored value itself, because a + (b - a) can differ from
        // b by a rounding step.
        if (offset == 0)
            value = a;
        else if (offset == kBreakpointSpacing)
            value = b;
        table[static_cast<size_t> (position)] = value;
    }
    return table;
}

// One table per designer and knob, indexed by knob position. Some tapers fall as the knob rises,
// and the builders for designers 2 and 3 turn such a taper round with 1 - p for their treble
// weight.
struct Tapers
{
    TaperTable stack1Knob1 = makeTaper ({ 0.001000116f, 0.03f, 0.12f, 0.75f, 0.999f });
    TaperTable stack1Knob2 = makeTaper ({ 0.9989999f, 0.97f, 0.815f, 0.36f, 0.001000014f });
    TaperTable stack2Knob1 = makeTaper ({ 0.001000096f, 0.025f, 0.32f, 0.75f, 0.999f });
    TaperTable stack2Knob2 = makeTaper ({ 0.9799999f, 0.96f, 0.87f, 0.5f, 0.3f });
    TaperTable stack3Knob1 = makeTaper ({ 0.01000026f, 0.075f, 0.15f, 0.5f, 0.99f });
    TaperTable stack3Knob2 = makeTaper ({ 0.0100009f, 0.235f, 0.5f, 0.72f, 0.9999f });
    TaperTable stack3Knob3 = makeTaper ({ 0.9649996f, 0.86f, 0.6f, 0.33f, 0.01000001f });
    TaperTable stack4Knob1 = makeTaper ({ 0.00200004f, 0.012f, 0.05f, 0.4f, 0.99f });
    TaperTable stack4Knob2 = makeTaper ({ 0.001000796f, 0.2f, 0.45f, 0.72f, 0.99f });
    // Members are initialised in the order of declaration, so this copy has to stay below
    // stack4Knob2.
    TaperTable stack4Knob3 = stack4Knob2;
};

const Tapers& tapers()
{
    // The tables are computed on the first call and are constant afterwards. Initialisation of a
    // function-local static is thread-safe, so concurrent first callers get the same finished
    // tables.
    static const Tapers instance;
    return instance;
}

int clampKnob (int knob)
{
    // Positions outside 0..100 would index past the tables.
    return std::clamp (knob, 0, kKnobMax);
}

// Takes a raw knob position and clamps it here, so the builders can pass their arguments straight
// through: -5 reads entry 0 and 130 reads entry 100.
float taper (const TaperTable& table, int knob)
{
    return table[static_cast<size_t> (clampKnob (knob))];
}

// Monomials of the first designer: 1, p2, p1, p2^2, p1 p2, p1 p2^2.
constexpr int kStack1Terms = 6;
// Shared divisor of all the matrix entries of designer 1. With both knobs at 50 the tapers give p1
// = 0.12 and p2 = 0.815, and the polynomial comes to about 175.1.
constexpr float kStack1Denominator[kStack1Terms] = { 3.7693982f, 0.45160517f, 1452.884f, -0.65247935f, 174.35474f, -251.04488f };
// One polynomial per matrix entry, row by row with six columns to a row, in the order in which
// runToneStack reads them. In each row the entries of columns 1 and 3 are equal and opposite, so
// those two columns act through their difference; an edit to one needs the same edit to the other.
constexpr float kStack1Numerators[kToneStackRows * kToneStackColumns][kStack1Terms] = {
    { 0.30648544f, 0.028259028f, 123.272606f, -0.042353265f, 11.317925f, -16.955694f },
    { -0.066381715f, 0.0f, -27.12911f, 0.0f, 0.0f, 0.0f },
    { 3.5292945f, 0.42334613f, 1356.7406f, -0.6101261f, 163.0368f, -234.08919f },
    { 0.066381715f, 0.0f, 27.12911f, 0.0f, 0.0f, 0.0f },
    { -2.4008806f, -0.28799057f, -29.38987f, 0.41505173f, -6.7822776f, 0.0f },
    { -1.1284139f, -0.13535556f, -1327.3507f, 0.19507432f, -156.25453f, 234.08919f },
    { 2.7317111f, 0.66909826f, 1054.753f, -0.65247935f, 258.03635f, -251.04488f },
    { -2.676393f, -0.66909826f, -1032.1454f, 0.65247935f, -258.03635f, 251.04488f },
    { -0.055318095f, 0.0f, -22.607592f, 0.0f, 0.0f, 0.0f },
    { 2.676393f, 0.66909826f, 1032.1454f, -0.65247935f, 258.03635f, -251.04488f },
    { 0.03763136f, 0.0f, 334.7265f, 0.0f, 0.0f, 0.0f },
    { 0.017686738f, 0.0f, -312.1189f, 0.0f, 0.0f, 0.0f },
    { 0.30157772f, 0.027659047f, 124.04819f, -0.041488573f, 11.303796f, -16.955694f },
    { -0.06647579f, 0.0f, -27.965927f, 0.0f, 0.0f, 0.0f },
    { -0.23510191f, -0.027659047f, -96.08227f, 0.041488573f, -11.303796f, 16.955694f },
    { 0.06647579f, 0.0f, 27.965927f, 0.0f, 0.0f, 0.0f },
    { 0.15993327f, 0.01881568f, 1422.5876f, -0.028223518f, 167.36325f, -251.04488f },
    { 0.07516864f, 0.008843369f, -1326.5054f, -0.013265054f, -156.05945f, 234.08919f },
    { 0.30157772f, 0.027659047f, 115.72875f, -0.041488573f, 10.625308f, -15.918064f },
    { -0.06647579f, 0.0f, -25.468903f, 0.0f, 0.0f, 0.0f },
    { -0.23510191f, -0.027659047f, -90.25985f, 0.041488573f, -10.625308f, 15.918064f },
    { 0.06647579f, 0.0f, 25.468903f, 0.0f, 0.0f, 0.0f },
    { 0.15993327f, 0.01881568f, -27.591312f, -0.028223518f, -6.3672256f, 0.0f },
    { 0.07516864f, 0.008843369f, 117.85116f, -0.013265054f, 16.992535f, -15.918064f },
    { 2.7317111f, -2.443963f, 1054.753f, 0.0f, -936.35675f, 0.0f },
    { -2.676393f, 2.6099174f, -1032.1454f, 0.0f, 1004.1795f, 0.0f },
    { -0.055318095f, -0.16595429f, -22.607592f, 0.0f, -67.82278f, 0.0f },
    { 2.676393f, -2.6099174f, 1032.1454f, 0.0f, -1004.1795f, 0.0f },
    { 0.03763136f, 0.11289407f, 334.7265f, 0.0f, 1004.1795f, 0.0f },
    { 0.017686738f, 0.053060215f, -312.1189f, 0.0f, -936.35675f, 0.0f },
};

// Denominators of the other designers, one coefficient per monomial.
// Designer 2: 1, p2, p1, p2^2, p1 p2, p1^2, p1 p2^2, p1^2 p2, p1^2 p2^2.
constexpr int kStack2Terms = 9;
// The coefficients pair by index with the monomial array in buildToneStack2, so the two orders
// must change together.
constexpr double kStack2Denominator[kStack2Terms] = { 1.9156423, 0.17322783034961226, 1015.14075, -0.30619125143326387,
                                                      91.96431, -1007.9265, -162.05908, -91.3182, 160.89854 };
// Designer 3: 1, p3, p2, p1, p3^2, p2 p3, p2^2, p1 p3, p1 p2, p2 p3^2, p2^2 p3, p1 p3^2, p1 p2 p3,
// p2^2 p3^2, p1 p2 p3^2.
constexpr int kStack3Terms = 15;
constexpr float kStack3Denominator[kStack3Terms] = { 3.1201966f, 0.7389987f, -0.35029152f, 116.184425f, -0.87946284f,
                                                     -0.05985157f, -2.3746824f, 27.522274f, 94.9873f, 0.1700218f,
                                                     -0.5840459f, -32.733303f, 23.361835f, 0.6026551f, -24.106205f };
// Designer 4: the fifteen of designer 3, then p1 p2^2, p1 p2^2 p3, p1 p2^2 p3^2.
constexpr int kStack4Terms = 18;
constexpr double kStack4Denominator[kStack4Terms] = { 1.2353244, 0.6081000444119795, 1.6134534, 47.36141, -0.5337784555008696,
                                                      0.5517683, -2.7043152, 23.28601, 61.753853, -0.56783724,
                                                      -1.0971992, -20.449682, 20.353113, 1.0436978, -21.325314,
                                                      -31.831882, -10.491295, 10.99243 };

// Dot product of coefficients and monomials. The shared N makes the compiler reject arrays of
// different length, but it cannot detect a different order of terms. Summing in double limits the
// loss when large terms of opposite sign cancel.
template <typename T, size_t N>
double evaluate (const T (&coefficients)[N], const double (&monomials)[N])
{
    double sum = 0.0;
    for (size_t i = 0; i < N; ++i)
        sum += static_cast<double> (coefficients[i]) * monomials[i];
    return sum;
}

// Fills all 18 products for the two three-knob designers. Designer 4 uses the whole array, while
// designer 3 reads the first 15, so the three p1 p2^2 terms must stay at the end.
void threeKnobMonomials (double p1, double p2, double p3, double (&m)[kStack4Terms])
{
    const double values[kStack4Terms] = { 1.0, p3, p2, p1, p3 * p3, p2 * p3, p2 * p2, p1 * p3, p1 * p2,
                                          p2 * p3 * p3, p2 * p2 * p3, p1 * p3 * p3, p1 * p2 * p3, p2 * p2 * p3 * p3,
                                          p1 * p2 * p3 * p3, p1 * p2 * p2, p1 * p2 * p2 * p3, p1 * p2 * p2 * p3 * p3 };
    std::copy (std::begin (values), std::end (values), m);
}

// Designers 2 to 4 share one network: two one-pole splits (bass below 250 Hz, treble above
// 2.5 kHz) in states s1 and s2, and an output that mixes bass, mid and treble with weights set
// by the knobs: knob 1 bass, knob 2 mid (designer 2: treble, mid fixed), knob 3 treble. A knob
// whose taper falls with its position weights its band with 1 - p, so every band rises with
// its knob. The state rows are the denominator times constants, so they do not depend on
// the knobs and the network stays stable for every position; the output row's numerator is
// the mix, scaled by the denominator at the middle positions, so the knobs' interaction
// appears as the stack's insertion loss.
constexpr float kBassSplitHz = 250.0f;
constexpr float kTrebleSplitHz = 2500.0f;
constexpr float kFixedMidWeight = 0.5f;

// Feedback coefficient a of the one-pole low-pass y = (1 - a) x + a y', whose gain at DC is 1. It
// lies between 0 and 1 for a positive frequency, which keeps the pole stable; at a rate of 48 kHz,
// for instance, 250 Hz would give about 0.968.
float onePoleFeedback (float frequency)
{
    return static_cast<float> (std::exp (-2.0 * M_PI * static_cast<double> (frequency) / static_cast<double> (kSampleRate)));
}

// Writes a matrix for runToneStack from the three band weights. The denominator must not be zero.
// The ratio middleDenominator / denominator scales the output row and is 1, up to rounding, when
// the knobs are all at 50.
ToneStackMatrix* buildSplitStack (ToneStackMatrix* out, float denominator, float middleDenominator, float bass, float mid,
                                  float treble)
{
    // The entries not set below have to be zero: columns 1, 4 and 5 and the rows of s3 and s4 are
    // unused by this network, and the caller's matrix may still hold another design.
    std::fill (std::begin (out->m), std::end (out->m), 0.0f);
    const float r = 1.0f / denominator;
    const float aBass = onePoleFeedback (kBassSplitHz);
    const float aTreble = onePoleFeedback (kTrebleSplitHz);
    auto at = [out] (int row, int column) -> float& { return out->m[row * kToneStackColumns + column]; };

    // Columns: 0 input x, 1 previous input s0, 2 s1 (bass split), 3 s2 (treble split), 4 s3, 5 s4.
    at (0, 0) = (denominator * (1.0f - aBass)) * r;
    at (0, 2) = (denominator * aBass) * r;
    at (1, 0) = (denominator * (1.0f - aTreble)) * r;
    at (1, 3) = (denominator * aTreble) * r;

    // Output from the updated splits: bass = s1', mid = s2' - s1', treble = x - s2'.
    const float k = middleDenominator;
    // Substituting s1' = (1 - aBass) x + aBass s1 and s2' = (1 - aTreble) x + aTreble s2 into the
    // mix gives these three weights. With bass, mid and treble all at 0.5, the input weight is 0.5
    // k r and both state weights vanish, so the response is flat.
    at (4, 0) = (k * (bass * (1.0f - aBass) + mid * (aBass - aTreble) + treble * aTreble)) * r;
    at (4, 2) = (k * (bass - mid) * aBass) * r;
    at (4, 3) = (k * (mid - treble) * aTreble) * r;
    return out;
}

// Reference position for designers 2 to 4, at which their output scaling is 1.
constexpr int kMiddleKnob = 50;

// Voicing constants.
constexpr BiquadCoefficients kVoicing0Eq { 1.0714849f, -1.8745053f, 0.8094125f, -1.8745053f, 0.8808974f };
constexpr FirstOrderCoefficients kVoicing0Stage2 { 4.5759497f, -3.4098222f, -0.767327f };
constexpr BiquadCoefficients kVoicing1Eq { 2.295624f, -2.740767f, 0.4697564f, -1.769588f, 0.7854793f };
constexpr FirstOrderCoefficients kVoicing1Stage2 { 2.443442f, -1.652132f, -0.2086897f };
constexpr BiquadCoefficients kVoicing2Eq { 0.9974017f, -1.97397f, 0.9767552f, -1.97397f, 0.9741569f };
constexpr BiquadCoefficients kVoicing2Stage2 { 1.03159f, -1.861164f, 0.8365423f, -1.861164f, 0.8681319f };
constexpr BiquadCoefficients kVoicing3Eq { 1.032078f, -1.896025f, 0.8671751f, -1.896025f, 0.8992536f };
constexpr FirstOrderCoefficients kVoicing3Stage2 { 1.003522f, -0.9932208f, -0.9967425f };

/** Stage 2 of voicings 0, 1 and 3 keeps its first-order history in voicingHistory2[0..1]. */
void runVoicingWithFirstOrder (const BiquadCoefficients& eq, const FirstOrderCoefficients& stage2, const float* in, float* out, int n)
{
    if (n <= 0)
        return;
    // The voicings share these histories, and voicingHistory2 is laid out differently here than in
    // runVoicing2. Its contents therefore have meaning from one block to the next only while the
    // same kind of second stage is running.
    auto& s = engineState();
    runBiquadDf1 (in, out, &eq, &s.voicingHistory1, n);

    // The history is copied to a local struct and written back after the block, since the engine
    // state stores it as plain floats. Without the write-back the next block would start from
    // stale values.
    FirstOrderHistory history { s.voicingHistory2[0], s.voicingHistory2[1] };
    runFirstOrder (out, out, &stage2, &history, n);
    s.voicingHistory2[0] = history.x1;
    s.voicingHistory2[1] = history.y1;

    // The later stages work in place on out, which is possible because the filters read a sample
    // before they write the same index.
    runToneStack (out, out, &s.toneStackMatrix, &s.toneStackState, n);
}
} // namespace

// Direct form I: the history holds the last two inputs and outputs, not internal states. The
// feedback terms are subtracted, so a negative a1 adds to the output. in and out may be the same
// array.
void runBiquadDf1 (const float* in, float* out, const BiquadCoefficients* c, BiquadHistory* h, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float y = c->b0 * x + c->b1 * h->x1 + c->b2 * h->x2 - c->a1 * h->y1 - c->a2 * h->y2;
        // The older values must be shifted before x1 and y1 are overwritten, or both delays would
        // hold the newest sample.
        h->x2 = h->x1;
        h->x1 = x;
        h->y2 = h->y1;
        h->y1 = y;
        out[i] = y;
    }
}

void runFirstOrder (const float* in, float* out, const FirstOrderCoefficients* c, FirstOrderHistory* h, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        const float y = c->b0 * x + c->b1 * h->x1 - c->a1 * h->y1;
        h->x1 = x;
        h->y1 = y;
        out[i] = y;
    }
}

// Multiplies the matrix by the vector (input, previous input, s1 to s4) for each sample. The last
// row yields the output and the rows before it yield the new s1 to s4. The matrix stays fixed
// during the call while the state persists, so a matrix rebuilt between blocks continues from the
// same state.
void runToneStack (const float* in, float* out, const ToneStackMatrix* m, ToneStackState* s, int n)
{
    if (n <= 0)
        return;

    float v[kToneStackColumns];
    std::copy (s->s, s->s + kToneStackRows, v + 1);
    for (int i = 0; i < n; ++i)
    {
        v[0] = in[i];
        // The new values go to a separate array because each row must see the state from before
        // this sample; writing into v directly would feed updated states to later rows.
        float next[kToneStackRows];
        for (int row = 0; row < kToneStackRows; ++row)
        {
            float sum = 0.0f;
            for (int column = 0; column < kToneStackColumns; ++column)
                sum += m->m[row * kToneStackColumns + column] * v[column];
            next[row] = sum;
        }
        out[i] = next[kToneStackRows - 1];
        // The current input becomes the previous input of the next sample. The output row is left
        // out of the copy below, so the output itself is not fed back.
        v[1] = v[0];
        std::copy (next, next + kToneStackRows - 1, v + 2);
    }
    // Saves the previous input followed by s1 to s4, the same layout that is loaded before the
    // loop.
    std::copy (v + 1, v + 1 + kToneStackRows, s->s);
}

void runVoicing0 (const float* in, float* out, int n)
{
    runVoicingWithFirstOrder (kVoicing0Eq, kVoicing0Stage2, in, out, n);
}

void runVoicing1 (const float* in, float* out, int n)
{
    runVoicingWithFirstOrder (kVoicing1Eq, kVoicing1Stage2, in, out, n);
}

// Differs from the other voicings in its second stage, which is a biquad and needs a full
// BiquadHistory instead of two values.
void runVoicing2 (const float* in, float* out, int n)
{
    if (n <= 0)
        return;
    auto& s = engineState();
    runBiquadDf1 (in, out, &kVoicing2Eq, &s.voicingHistory1, n);

    BiquadHistory history;
    // Copying the bytes avoids reading the float storage through a pointer to another type.
    // voicingHistory2 must be at least as large as a BiquadHistory.
    std::memcpy (&history, s.voicingHistory2, sizeof (history));
    runBiquadDf1 (out, out, &kVoicing2Stage2, &history, n);
    std::memcpy (s.voicingHistory2, &history, sizeof (history));

    runToneStack (out, out, &s.toneStackMatrix, &s.toneStackState, n);
}

void runVoicing3 (const float* in, float* out, int n)
{
    runVoicingWithFirstOrder (kVoicing3Eq, kVoicing3Stage2, in, out, n);
}

// Here the knobs shape every row, the state rows included, unlike the split network of the other
// designers. The result is independent of what out held before, since all entries are overwritten.
ToneStackMatrix* buildToneStack1 (ToneStackMatrix* out, int knob1, int knob2)
{
    const float p1 = taper (tapers().stack1Knob1, knob1);
    const float p2 = taper (tapers().stack1Knob2, knob2);
    // Same order as the columns of the coefficient tables; a swap here would silently pair
    // coefficients with the wrong terms.
    const float monomials[kStack1Terms] = { 1.0f, p2, p1, p2 * p2, p1 * p2, p1 * p2 * p2 };

    auto evaluateFloat = [&monomials] (const float (&coefficients)[kStack1Terms])
    {
        float sum = 0.0f;
        for (int i = 0; i < kStack1Terms; ++i)
            sum += coefficients[i] * monomials[i];
        return sum;
    };

    const float r = 1.0f / evaluateFloat (kStack1Denominator);
    for (int entry = 0; entry < kToneStackRows * kToneStackColumns; ++entry)
        out->m[entry] = evaluateFloat (kStack1Numerators[entry]) * r;
    return out;
}

ToneStackMatrix* buildToneStack2 (ToneStackMatrix* out, int knob1, int knob2)
{
    auto denominator = [] (int k1, int k2)
    {
        const double p1 = taper (tapers().stack2Knob1, k1);
        const double p2 = taper (tapers().stack2Knob2, k2);
        const double m[kStack2Terms] = { 1.0, p2, p1, p2 * p2, p1 * p2, p1 * p1, p1 * p2 * p2, p1 * p1 * p2, p1 * p1 * p2 * p2 };
        return static_cast<float> (evaluate (kStack2Denominator, m));
    };
    // Both denominators come from the same function, so at the middle position they are equal and
    // the output scale cancels.
    return buildSplitStack (out, denominator (knob1, knob2), denominator (kMiddleKnob, kMiddleKnob),
                            taper (tapers().stack2Knob1, knob1), kFixedMidWeight, 1.0f - taper (tapers().stack2Knob2, knob2));
}

ToneStackMatrix* buildToneStack3 (ToneStackMatrix* out, int knob1, int knob2, int knob3)
{
    auto denominator = [] (int k1, int k2, int k3)
    {
        // Sized for 18 terms because threeKnobMonomials fills that many; the loop below stops
        // after the 15 that this designer has.
        double m[kStack4Terms];
        threeKnobMonomials (taper (tapers().stack3Knob1, k1), taper (tapers().stack3Knob2, k2), taper (tapers().stack3Knob3, k3), m);
        // Each product is rounded to float and summed in float, whereas designers 2 and 4 sum in
        // double. Changing the precision would slightly change the resulting matrix.
        float sum = 0.0f;
        for (int i = 0; i < kStack3Terms; ++i)
            sum += kStack3Denominator[i] * static_cast<float> (m[i]);
        return sum;
    };
    // With all knobs at 50 the weights are bass 0.15, mid 0.5 and treble 1 - 0.6 = 0.4.
    return buildSplitStack (out, denominator (knob1, knob2, knob3), denominator (kMiddleKnob, kMiddleKnob, kMiddleKnob),
                            taper (tapers().stack3Knob1, knob1), taper (tapers().stack3Knob2, knob2),
                            1.0f - taper (tapers().stack3Knob3, knob3));
}

ToneStackMatrix* buildToneStack4 (ToneStackMatrix* out, int knob1, int knob2, int knob3)
{
    auto denominator = [] (int k1, int k2, int k3)
    {
        double m[kStack4Terms];
        threeKnobMonomials (taper (tapers().stack4Knob1, k1), taper (tapers().stack4Knob2, k2), taper (tapers().stack4Knob3, k3), m);
        return static_cast<float> (evaluate (kStack4Denominator, m));
    };
    // The third taper rises with its knob here, so it serves as the treble weight directly,
    // without the 1 - p of designer 3.
    return buildSplitStack (out, denominator (knob1, knob2, knob3), denominator (kMiddleKnob, kMiddleKnob, kMiddleKnob),
                            taper (tapers().stack4Knob1, knob1), taper (tapers().stack4Knob2, knob2),
                            taper (tapers().stack4Knob3, knob3));
}

// Linear interpolation between the rows of a table that must hold 5 * count floats, one row per
// breakpoint. Knob 60 gives x = 2.39994, so the result is row 2 plus about 0.4 of the step to row
// 3.
void interpolateKnobTable (float* out, const float* table, int knob, int count)
{
    const float x = static_cast<float> (clampKnob (knob)) * kKnobScale;
    const int i = static_cast<int> (x);
    const float f = x - static_cast<float> (i);
    for (int k = 0; k < count; ++k)
    {
        const float a = table[i * count + k];
        out[k] = (table[(i + 1) * count + k] - a) * f + a;
    }
}

// Bilinear version for two knobs. The table must hold 25 cells of count floats, with knob 1
// choosing the row and knob 2 the column, so knob 2 varies faster in memory.
void interpolateKnobGrid (float* out, const float* table, int knob1, int knob2, int count)
{
    const float x1 = static_cast<float> (clampKnob (knob1)) * kKnobScale;
    const float x2 = static_cast<float> (clampKnob (knob2)) * kKnobScale;
    const int i1 = static_cast<int> (x1), i2 = static_cast<int> (x2);
    const float f1 = x1 - static_cast<float> (i1), f2 = x2 - static_cast<float> (i2);
    auto cell = [table, count] (int row, int column) { return table + (kBreakpoints * row + column) * count; };

    for (int k = 0; k < count; ++k)
    {
        // g and h interpolate along knob 2 in the two neighbouring rows, and the last step blends
        // them along knob 1. For knobs 60 and 10, g lies about 0.4 of the way from cell (2, 0) to
        // (2, 1), h likewise in row 3, and out about 0.4 of the way from g to h.
        const float g = cell (i1, i2)[k] + (cell (i1, i2 + 1)[k] - cell (i1, i2)[k]) * f2;
        const float h = cell (i1 + 1, i2)[k] + (cell (i1 + 1, i2 + 1)[k] - cell (i1 + 1, i2)[k]) * f2;
        out[k] = g + (h - g) * f1;
    }
}

// Designer and knob count from 1, and the position is clamped to 0..100. The stored tapers are all
// positive, so a result of 0 means that the designer has no such knob.
float toneStackTaper (int designer, int knob, int position)
{
    const Tapers& t = tapers();
    const TaperTable* tables[4][3] = { { &t.stack1Knob1, &t.stack1Knob2, nullptr },
                                       { &t.stack2Knob1, &t.stack2Knob2, nullptr },
                                       { &t.stack3Knob1, &t.stack3Knob2, &t.stack3Knob3 },
                                       { &t.stack4Knob1, &t.stack4Knob2, &t.stack4Knob3 } };
    // Must come before the table lookup, which would otherwise index outside the 4 by 3 array.
    // Knob 3 of designers 1 and 2 passes this test and is caught by the null entry instead.
    if (designer < 1 || designer > 4 || knob < 1 || knob > 3)
        return 0.0f;
    const TaperTable* table = tables[designer - 1][knob - 1];
    return table != nullptr ? taper (*table, position) : 0.0f;
}
} // namespace capture
