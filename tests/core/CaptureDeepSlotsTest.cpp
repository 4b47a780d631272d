/*
 * Checks how the table of deep capture slots is turned into the two loaded filters. The helpers
 * build slots whose responses are constant, so a single coefficient of each filter shows which
 * slots were blended and in what proportion. A test writes its slots straight into the engine
 * state and then calls setDeepPosition, which picks the neighbouring slots, blends them and loads
 * the result. The remaining tests cover resets, unusable tables, a failed allocation, decibel
 * levels and the capture name.
 */
#include "CaptureTestSupport.h"

#include <cstring>

#include "models/capture/BlockFilters.h"
#include "models/capture/DeepCapture.h"

using namespace capture;
using CaptureDeepSlots = capturetest::CaptureTest;

namespace
{
/** A slot with constant responses g1 = a, g2 = b. */
DeepCaptureSlot flatSlot (int32_t gain, float norm, float a, float b)
{
    // Value initialisation zeroes the members that are not set below, so two slots built from the
    // same arguments are identical.
    DeepCaptureSlot slot {};
    slot.gain = gain;
    slot.norm = norm;
    std::fill (std::begin (slot.g1), std::end (slot.g1), a);
    std::fill (std::begin (slot.g2), std::end (slot.g2), b);
    return slot;
}

// Replaces the whole table. The order of the list becomes the table order, which decides ties
// between slots of equal gain. The filters do not follow until setDeepPosition is called.
void install (std::initializer_list<DeepCaptureSlot> slots)
{
    // Must come before the copy: it empties the table, so slots from an earlier install in the
    // same test cannot take part in the blend.
    deepInit();
    int i = 0;
    for (const auto& slot : slots)
        engineState().deepSlots[i++] = slot;
}

/** The loaded coefficient at reversed index 500 (inside the used taps). */
float front() { return engineState().deepG1Filter.coefficients[500]; }
float back() { return engineState().deepG2Filter.coefficients[500]; }
} // namespace

TEST_F (CaptureDeepSlots, ResetEmptiesTheTableAndSetsDefaults)
{
    EXPECT_EQ (countDeepSlots(), 16); // the all-zero table at process start
    EXPECT_EQ (deepSlotsValid(), 0);

    // A nonzero selection tells the two resets apart: deepInit puts it back to 0, while deepReset
    // empties the table but leaves the 7 alone.
    setSlotSelection (5);
    deepInit();
    EXPECT_EQ (getSlotSelection(), 0);
    setSlotSelection (7);
    deepReset();
    EXPECT_EQ (getSlotSelection(), 7);
    // An emptied table counts 0 although a zeroed one counts 16, so clearing the memory to zero is
    // not a way to empty it.
    EXPECT_EQ (countDeepSlots(), 0);
    EXPECT_EQ (state().deepPosition, 0.5f);
    EXPECT_EQ (state().deepOutputLevel, 1.0f);
    EXPECT_EQ (state().driveGain, 1.0f);
    for (int i = 0; i < kFilterTaps; ++i)
        ASSERT_EQ (state().deepG1Filter.coefficients[i], 0.0f);
}

TEST_F (CaptureDeepSlots, PositionInterpolatesBetweenTheSlotsAroundIt)
{
    install ({ flatSlot (0, 1.0f, 1.0f, 10.0f), flatSlot (100, 1.0f, 5.0f, 50.0f) });
    ASSERT_EQ (deepSlotsValid(), 1);

    struct Case
    {
        float position;
        float expectedFront;
        float expectedBack;
    };
    // Position times 100 is compared with the slot gains. Position 0.25 lies a quarter of the way
    // from gain 0 to gain 100, giving 1 + 0.25 * (5 - 1) = 2 and 10 + 0.25 * (50 - 10) = 20. The
    // last two positions are out of range and clamp to the end slots.
    const Case cases[] = { { 0.25f, 2.0f, 20.0f }, { 0.0f, 1.0f, 10.0f }, { 1.0f, 5.0f, 50.0f }, { -3.0f, 1.0f, 10.0f }, { 7.0f, 5.0f, 50.0f } };
    for (const auto& c : cases)
    {
        setDeepPosition (c.position);
        EXPECT_EQ (state().deepPosition, std::clamp (c.position, 0.0f, 1.0f));
        EXPECT_NEAR (front(), c.expectedFront, 1e-5f) << c.position;
        EXPECT_NEAR (back(), c.expectedBack, 1e-5f) << c.position;
    }
}

TEST_F (CaptureDeepSlots, FiltersAreLoadedTimeReversed)
{
    DeepCaptureSlot low = flatSlot (0, 1.0f, 0.0f, 0.0f);
    DeepCaptureSlot high = flatSlot (100, 1.0f, 0.0f, 0.0f);
    // Both slots carry the same single tap, so blending at 0.5 leaves it at 1 and only its place
    // is tested: tap 3 must land three places before the last coefficient.
    low.g1[3] = high.g1[3] = 1.0f;
    install ({ low, high });
    setDeepPosition (0.5f);
    EXPECT_EQ (state().deepG1Filter.coefficients[kFilterTaps - 1 - 3], 1.0f);
}

TEST_F (CaptureDeepSlots, ExactPlaceAndTiesUseTheSlotLatestInTableOrder)
{
    install ({ flatSlot (0, 1.0f, 1.0f, 1.0f), flatSlot (50, 1.0f, 2.0f, 2.0f), flatSlot (100, 1.0f, 3.0f, 3.0f) });
    setDeepPosition (0.5f);
    EXPECT_EQ (front(), 2.0f);

    // Two slots share gain 50. The later one holds 4, so a result of 2 would mean that the first
    // match won.
    install ({ flatSlot (0, 1.0f, 1.0f, 1.0f), flatSlot (50, 1.0f, 2.0f, 2.0f), flatSlot (50, 1.0f, 4.0f, 4.0f),
               flatSlot (100, 1.0f, 3.0f, 3.0f) });
    setDeepPosition (0.5f);
    EXPECT_EQ (front(), 4.0f);
}

TEST_F (CaptureDeepSlots, UnusableTablesSilenceBothFilters)
{
    struct Case
    {
        const char* what;
        std::vector<DeepCaptureSlot> slots;
    };
    // Each table breaks one rule. In the second case position 0.3 falls between the slots at 20
    // and 40, which are both usable, so the silence can only come from the norm of 0 in the
    // gain-100 slot.
    const Case cases[] = {
        { "no gain-100 slot", { flatSlot (0, 1.0f, 1.0f, 1.0f), flatSlot (60, 1.0f, 1.0f, 1.0f) } },
        { "gain-100 slot without norm", { flatSlot (0, 1.0f, 1.0f, 1.0f), flatSlot (20, 1.0f, 1.0f, 1.0f), flatSlot (40, 1.0f, 1.0f, 1.0f), flatSlot (100, 0.0f, 1.0f, 1.0f) } },
        { "neighbour without norm", { flatSlot (0, 0.0f, 1.0f, 1.0f), flatSlot (100, 1.0f, 1.0f, 1.0f) } },
    };
    for (const auto& c : cases)
    {
        deepInit();
        for (size_t i = 0; i < c.slots.size(); ++i)
            state().deepSlots[i] = c.slots[i];
        // Loads nonzero coefficients first, so a zero in front() proves that the filter was
        // cleared and not just left untouched.
        loadBlockFir (&state().deepG1Filter, std::vector<float> (kFilterTaps, 9.0f).data());
        setDeepPosition (0.3f);
        EXPECT_EQ (front(), 0.0f) << c.what;
        EXPECT_EQ (back(), 0.0f) << c.what;
    }
}

TEST_F (CaptureDeepSlots, InterpolationMemoryFailureKeepsTheFilters)
{
    install ({ flatSlot (0, 1.0f, 1.0f, 1.0f), flatSlot (100, 1.0f, 3.0f, 3.0f) });
    // Loads known coefficients before the limit is set. The failed move to 1.0 must then leave 1
    // in place instead of bringing in the 3 of the other slot.
    setDeepPosition (0.0f);
    setWorkAllocationLimit (1);
    setDeepPosition (1.0f);
    EXPECT_EQ (state().interpolationAllocFailed, 1);
    EXPECT_EQ (front(), 1.0f);
}

TEST_F (CaptureDeepSlots, LevelsInDecibels)
{
    setDeepOutputLevelDb (-6);
    // Levels are amplitude decibels: 10^(-6/20) is about 0.501, and 20 dB is a factor of 10.
    EXPECT_NEAR (state().deepOutputLevel, 0.501f, 1e-3f);
    setDeepOutputLevelDb (0);
    EXPECT_EQ (state().deepOutputLevel, 1.0f);
    setDeepBypassLevelDb (20);
    EXPECT_NEAR (state().deepBypassLevel, 10.0f, 1e-5f);
}

TEST_F (CaptureDeepSlots, CaptureNameKeepsAtMost32Bytes)
{
    setCaptureName ("Plexi crunch");
    EXPECT_STREQ (state().captureName, "Plexi crunch");
    const std::string longName (40, 'x');
    setCaptureName (longName.c_str());
    // A name that fills all 32 bytes leaves no room for a terminator among them, so it is compared
    // by explicit length and not as a C string.
    EXPECT_EQ (std::string (state().captureName, 32), std::string (32, 'x'));
    // A short name after a full one shows that the old characters are overwritten with zeros, up
    // to the last byte.
    setCaptureName ("ab");
    EXPECT_EQ (state().captureName[2], '\0');
    EXPECT_EQ (state().captureName[31], '\0');
}
