/*
 * Renders a deep capture block by block: a FIR filter, a tanh curve and a second FIR filter, with
 * voicing, drive and filter-chain stages picked by selectors in the shared engine record.
 * playDeepModelBlock runs these stages in turn on one local buffer and writes the send and monitor
 * blocks. Filter states stay in the record between calls, so blocks must be rendered in order and
 * one at a time. The drive models share one set of pre-filter, bank and ramp state, and the filter
 * chains share another, so within each group the models are alternatives and not stages to be
 * stacked.
 */
#include "models/capture/DeepPlayer.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

#include "models/capture/BlockFilters.h"
#include "models/capture/CaptureEngineState.h"
#include "models/capture/ToneStack.h"

namespace capture
{
namespace
{
// The leading number is the direct gain g, and each row is b0, b1, a1, a2 as runParallelBank reads
// them. The section counts passed in the runDrive functions must match the number of rows here.
constexpr ParallelBankCoefficients kDrive1Bank1 { 17.093988f,
                                                  { { -2.273848f, -2.015682f, -0.2705718f, 0.1258991f },
                                                    { 0.3446733f, -0.347647f, -1.843083f, 0.8454458f } } };
constexpr ParallelBankCoefficients kDrive1Bank2 { 3.445037f,
                                                  { { -1.872029f, 1.108726f, -0.9528453f, 0.3005141f },
                                                    { 0.1690526f, -0.1427822f, -1.502859f, 0.7133179f },
                                                    { -0.007287989f, 0.005734712f, -1.889123f, 0.9103412f },
                                                    { 0.7472135f, -0.7545635f, -0.6370029f, -0.3567932f } } };
constexpr ParallelBankCoefficients kDrive2Bank1 { 5.533724f,
                                                  { { 0.003325507f, -0.003233766f, -1.979382f, 0.9799373f },
                                                    { -3.528223f, 3.468379f, -1.119629f, 0.1326339f } } };
constexpr ParallelBankCoefficients kDrive2Bank2 { 4.711108f,
                                                  { { 0.01526556f, -0.0115639f, -1.901511f, 0.904428f },
                                                    { -0.004023301f, 0.004151472f, -1.98322f, 0.9835681f },
                                                    { 0.003444959f, -0.00352815f, -1.995216f, 0.9953724f },
                                                    { -2.24174f, 2.173636f, -1.357306f, 0.3691092f } } };
constexpr ParallelBankCoefficients kDrive3Bank1 { 17.780186f,
                                                  { { -0.3827396f, -0.4282376f, 0.02348057f, 0.6992414f },
                                                    { 1.060548f, 0.6219308f, -0.8526448f, 0.433896f },
                                                    { -0.6430064f, 0.703702f, -1.764911f, 0.7761212f } } };
constexpr ParallelBankCoefficients kDrive3Bank2 { -1.676665f,
                                                  { { 0.1286969f, -0.0383129f, -1.478187f, 0.5551733f },
                                                    { 0.0004294599f, -0.001027887f, -1.901842f, 0.9171979f },
                                                    { 3.539104f, -3.532698f, -0.6949728f, -0.3003322f } } };
constexpr ParallelBankCoefficients kDrive4Bank1 { 17.409534f,
                                                  { { 0.02268965f, -0.02248147f, -1.996128f, 0.9962401f },
                                                    { -1.936536f, 1.870859f, -1.699754f, 0.712524f } } };
constexpr ParallelBankCoefficients kDrive4Bank2 { 2.435464f,
                                                  { { 0.006585242f, -0.00593802f, -1.900886f, 0.9301227f },
                                                    { 0.002144762f, -0.002053895f, -1.965515f, 0.9712717f },
                                                    { -0.006189143f, 0.006122932f, -1.993323f, 0.9933909f },
                                                    { -0.9320337f, 0.4476383f, -0.4064753f, -0.2749222f } } };

/** A direct-form-I biquad whose five coefficients and four history values live in float arrays. */
void biquadAt (const float* in, float* out, const float* coefficients, float* history, int n)
{
    // The flat arrays must hold their values in the field order of these structs. Coefficients are
    // fetched anew on each call, so a change takes effect with the next block; the history is
    // copied back afterwards, or the filter would restart from old state at each block boundary.
    BiquadCoefficients c;
    BiquadHistory h;
    std::memcpy (&c, coefficients, sizeof (c));
    std::memcpy (&h, history, sizeof (h));
    runBiquadDf1 (in, out, &c, &h, n);
    std::memcpy (history, &h, sizeof (h));
}

/** A first-order section whose three coefficients and two history values live in float arrays. */
void firstOrderAt (const float* in, float* out, const float* coefficients, float* history, int n)
{
    FirstOrderCoefficients c;
    FirstOrderHistory h;
    std::memcpy (&c, coefficients, sizeof (c));
    std::memcpy (&h, history, sizeof (h));
    runFirstOrder (in, out, &c, &h, n);
    std::memcpy (history, &h, sizeof (h));
}

/** Banks, tanh and level ramp, in place on out (the pre-filter has already run, or out holds
    the input). */
void driveBody (const float* bankInput, float* out, const ParallelBankCoefficients& bank1, int sections1,
                const ParallelBankCoefficients& bank2, int sections2, int n)
{
    auto& s = engineState();
    // Both banks keep their state in one array, the second starting right after the first. Drive 1
    // uses entries 0-1 and 2-5, drive 3 uses 0-2 and 3-5, so a wrong sections1 would make the
    // banks overwrite each other's history.
    runParallelBank (bankInput, out, &bank1, s.driveBankHistory, sections1, n);
    runTanhBlock (out, out, n);
    // This bank filters the harmonics that tanh has just added, so it cannot be merged with the
    // first one or moved ahead of the curve.
    runParallelBank (out, out, &bank2, s.driveBankHistory + sections1, sections2, n);
    runLevelRamp (out, out, &s.driveLevel, kDriveLevelSmoothing, n);
}

// Offsets into the packed arrays: a biquad takes five coefficients and four history values, a
// first-order section three and two. Chain 3 thus has coefficients at 0-4, 5-7 and 8-12, and
// history at 0-3, 4-5 and 6-9.
constexpr int kPreFirstOrderOffset = 5;
constexpr int kPreFirstOrderHistory = 4;
constexpr int kChainSecondOffset = 3;
constexpr int kChainSecondHistory = 2;
constexpr int kChain3FirstOrderOffset = 5;
constexpr int kChain3FirstOrderHistory = 4;
constexpr int kChain3SecondBiquadOffset = 8;
constexpr int kChain3SecondBiquadHistory = 6;
} // namespace

void runParallelBank (const float* in, float* out, const ParallelBankCoefficients* c, ParallelSectionHistory* h,
                      int sections, int n)
{
    // Keeps k within the coefficient table. With zero sections the bank is a plain gain of g.
    sections = std::clamp (sections, 0, kMaxBankSections);
    for (int i = 0; i < n; ++i)
    {
        // Read before out[i] is written, which is what lets in and out be the same array.
        const float x = in[i];
        float acc = c->g * x;
        for (int k = 0; k < sections; ++k)
        {
            const float* sc = c->section[k];
            ParallelSectionHistory& hk = h[k];
            // The feedback terms are subtracted because a1 and a2 are stored as denominator
            // coefficients. For a first sample of 1 with cleared history, kDrive1Bank1 gives
            // sections of -2.273848 and 0.3446733, and the output is 17.093988 - 2.273848 +
            // 0.3446733, about 15.165.
            const float y = sc[0] * x + sc[1] * hk.x1 - sc[2] * hk.y1 - sc[3] * hk.y2;
            hk.x1 = x;
            // y2 has to take the old y1 before the next line replaces it.
            hk.y2 = hk.y1;
            hk.y1 = y;
            acc = acc + y;
        }
        out[i] = acc;
    }
}

void runLevelRamp (const float* in, float* out, LevelRamp* ramp, float coefficient, int n)
{
    if (n <= 0)
        return;
    float current = ramp->current;
    for (int i = 0; i < n; ++i)
    {
        // The gain is applied before it moves. From current 0 to target 1 with coefficient 0.95,
        // the first three samples are scaled by 0, 0.05 and 0.0975.
        out[i] = current * in[i];
        current = current * coefficient + ramp->target * (1.0f - coefficient);
    }
    ramp->current = current;
}

void runTanhBlock (const float* in, float* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float> (std::tanh (static_cast<double> (in[i])));
}

void runDrive1 (const float* in, float* out, int n)
{
    if (n <= 0)
        return;
    auto& s = engineState();
    biquadAt (in, out, s.drivePreCoefficients, s.drivePreHistory, n);
    // Works in place on the biquad's result; its coefficients and history follow those of the
    // biquad in the same arrays.
    firstOrderAt (out, out, s.drivePreCoefficients + kPreFirstOrderOffset, s.drivePreHistory + kPreFirstOrderHistory, n);
    driveBody (out, out, kDrive1Bank1, 2, kDrive1Bank2, 4, n);
}

void runDrive2 (const float* in, float* out, int n)
{
    if (n <= 0)
        return;
    // No pre-filter here: the first bank reads the input directly and drivePreCoefficients is not
    // consulted.
    driveBody (in, out, kDrive2Bank1, 2, kDrive2Bank2, 4, n);
}

void runDrive3 (const float* in, float* out, int n)
{
    if (n <= 0)
        return;
    auto& s = engineState();
    // The first-order section starts at index 0, where drive 1 expects its biquad. The array
    // therefore has to be filled for the drive type in use.
    firstOrderAt (in, out, s.drivePreCoefficients, s.drivePreHistory, n);
    driveBody (out, out, kDrive3Bank1, 3, kDrive3Bank2, 3, n);
}

void runDrive4 (const float* in, float* out, int n)
{
    if (n <= 0)
        return;
    auto& s = engineState();
    firstOrderAt (in, out, s.drivePreCoefficients, s.drivePreHistory, n);
    driveBody (out, out, kDrive4Bank1, 2, kDrive4Bank2, 4, n);
}

void runFilterChain1 (const float* in, float* out, int n)
{
    auto& s = engineState();
    firstOrderAt (in, out, s.filterChainCoefficients, s.filterChainHistory, n);
}

void runFilterChain2 (const float* in, float* out, int n)
{
    auto& s = engineState();
    firstOrderAt (in, out, s.filterChainCoefficients, s.filterChainHistory, n);
    firstOrderAt (out, out, s.filterChainCoefficients + kChainSecondOffset, s.filterChainHistory + kChainSecondHistory, n);
}

void runFilterChain3 (const float* in, float* out, int n)
{
    auto& s = engineState();
    // Biquad, first-order section and biquad in series, the later two in place on out.
    biquadAt (in, out, s.filterChainCoefficients, s.filterChainHistory, n);
    firstOrderAt (out, out, s.filterChainCoefficients + kChain3FirstOrderOffset, s.filterChainHistory + kChain3FirstOrderHistory, n);
    biquadAt (out, out, s.filterChainCoefficients + kChain3SecondBiquadOffset, s.filterChainHistory + kChain3SecondBiquadHistory, n);
}

void playDeepModelBlock()
{
    auto& s = engineState();
    float work[kBlockSize];
    std::copy (s.dryBlock, s.dryBlock + kBlockSize, work);
    // The send block is the untouched input, taken before any stage runs, and is written whether
    // or not bypass is on.
    std::copy (s.dryBlock, s.dryBlock + kBlockSize, s.sendBlock);

    // Tone mode 0 uses voicing and drive, mode 1 voicing alone and mode 2 a filter chain; other
    // values leave the bare capture model.
    const bool voicingMode = s.toneMode == 0 || s.toneMode == 1;
    // Voicing 0 sits ahead of the model, so it changes how hard each frequency drives the tanh
    // curve. Voicings 1 to 3 run after the second filter and shape the finished sound.
    if (voicingMode && s.voicingType == 0)
        runVoicing0 (work, work, kBlockSize);

    runBlockFir (&s.deepG1Filter, work, work);
    runTanhBlock (work, work, kBlockSize);
    runBlockFir (&s.deepG2Filter, work, work);

    if (voicingMode)
    {
        switch (s.voicingType)
        {
            case 1: runVoicing1 (work, work, kBlockSize); break;
            case 2: runVoicing2 (work, work, kBlockSize); break;
            case 3: runVoicing3 (work, work, kBlockSize); break;
            default: break;
        }
    }

    if (s.toneMode == 0)
    {
        // Writes unity back to the record, so a gain set earlier does not return when another
        // drive type is selected later.
        if (s.driveType == 0)
            s.driveGain = 1.0f;
        // Applied before the drive model, so the gain sets how far the signal goes into that
        // model's tanh as well as its loudness.
        for (float& v : work)
            v *= s.driveGain;
        switch (s.driveType)
        {
            case 1: runDrive1 (work, work, kBlockSize); break;
            case 2: runDrive2 (work, work, kBlockSize); break;
            case 3: runDrive3 (work, work, kBlockSize); break;
            case 4: runDrive4 (work, work, kBlockSize); break;
            default: break;
        }
    }

    if (s.toneMode == 2)
    {
        if (s.filterChainType == 1)
            runFilterChain1 (work, work, kBlockSize);
        else if (s.filterChainType == 2)
            runFilterChain2 (work, work, kBlockSize);
    }

    // The model has run by now even when bypass is on, so its filter histories stay current and
    // switching back does not resume from stale state.
    if (s.deepBypass == 0)
        for (int i = 0; i < kBlockSize; ++i)
            s.monitorBlock[i] = work[i] * s.deepOutputLevel;
    else
        for (int i = 0; i < kBlockSize; ++i)
            s.monitorBlock[i] = s.returnBlock[i] * s.deepBypassLevel;
}
} // namespace capture
