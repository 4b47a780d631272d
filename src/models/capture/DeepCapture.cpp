/*
 * Holds the table of captures taken at different gain settings and turns a position between 0 and
 * 1 into taps for two FIR filters in the shared engine record. setDeepPosition does the main work:
 * it finds the used slots on either side of the position, blends their taps linearly and loads the
 * result. deepInit has to run first because it sizes the filters, and it leaves the table empty
 * and the filters silent. Nothing here reloads the filters when a slot changes, so the position
 * must be set again after the table is filled.
 */
#include "models/capture/DeepCapture.h"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <cstring>

#include "models/capture/BlockFilters.h"
#include "models/capture/CaptureEngineState.h"
#include "models/capture/WorkMemory.h"

namespace capture
{
namespace
{
constexpr int32_t kMaxGainPercent = 100;
constexpr float kPercent = 100.0f;
constexpr float kDefaultPosition = 0.5f;

bool isUsed (const DeepCaptureSlot& slot)
{
    // The cast turns a negative gain into a huge unsigned number (-1 becomes 4294967295), so one
    // comparison rejects both empty slots and gains above 100.
    return static_cast<uint32_t> (slot.gain) <= kMaxGainPercent;
}

void loadSilence (BlockFirFilter& filter)
{
    // Silence is a set of zero taps, so the block renderer can run its filters unconditionally and
    // needs no muted branch.
    static const float zeros[kFilterTaps] {};
    loadBlockFir (&filter, zeros);
}

void silenceBoth()
{
    auto& s = engineState();
    loadSilence (s.deepG1Filter);
    loadSilence (s.deepG2Filter);
}

float levelFromDb (int32_t decibels)
{
    // 20 dB gives 10, 0 dB gives 1 and -6 dB about 0.501.
    return static_cast<float> (std::pow (10.0, static_cast<double> (static_cast<float> (decibels) / 20.0f)));
}
} // namespace

void deepInit()
{
    auto& s = engineState();
    s.slotSelection = 0;
    initBlockFir (&s.deepG1Filter, kFilterTaps);
    resetBlockFir (&s.deepG1Filter);
    initBlockFir (&s.deepG2Filter, kFilterTaps);
    resetBlockFir (&s.deepG2Filter);
    // Comes last because it resets and loads both filters, which must have their length by then.
    deepReset();
}

void deepReset()
{
    auto& s = engineState();
    for (auto& slot : s.deepSlots)
    {
        slot.gain = -1;
        slot.norm = 0.0f;
        std::fill (std::begin (slot.g1), std::end (slot.g1), 0.0f);
        std::fill (std::begin (slot.g2), std::end (slot.g2), 0.0f);
    }

    s.deepPosition = kDefaultPosition;
    s.deepOutputLevel = 1.0f;
    s.deepBypassLevel = 1.0f;
    s.deepBypass = 0;

    resetBlockFir (&s.deepG1Filter);
    resetBlockFir (&s.deepG2Filter);
    silenceBoth();

    std::memset (s.captureName, 0, sizeof (s.captureName));
    s.driveGain = 1.0f;
}

int deepSlotsValid()
{
    // With a slot at each end of the range, any clamped position has a used slot at or below it
    // and one at or above it, which the search in setDeepPosition relies on.
    const auto& s = engineState();
    bool hasBottom = false, hasTop = false;
    for (const auto& slot : s.deepSlots)
    {
        hasBottom = hasBottom || slot.gain == 0;
        hasTop = hasTop || slot.gain == kMaxGainPercent;
    }
    return hasBottom && hasTop ? 1 : 0;
}

int countDeepSlots()
{
    const auto& s = engineState();
    return static_cast<int> (std::count_if (std::begin (s.deepSlots), std::end (s.deepSlots), isUsed));
}

void setDeepPosition (float x)
{
    auto& s = engineState();
    x = x >= 0.0f ? std::min (x, 1.0f) : 0.0f; // also maps NaN to 0
    // Stored before the checks, so the record holds the new position even when the filters end up
    // silent.
    s.deepPosition = x;

    if (deepSlotsValid() == 0)
    {
        silenceBoth();
        return;
    }

    const DeepCaptureSlot* lower = nullptr;
    const DeepCaptureSlot* upper = nullptr;
    float lowerPlace = 0.0f, upperPlace = 0.0f;
    for (const auto& slot : s.deepSlots)
    {
        if (! isUsed (slot))
            continue;
        const float place = static_cast<float> (slot.gain) / kPercent;
        // Among slots of equal place the latest in table order wins, for both searches.
        if (place <= x && (lower == nullptr || place >= lowerPlace))
        {
            lower = &slot;
            lowerPlace = place;
        }
        if (place >= x && (upper == nullptr || place <= upperPlace))
        {
            upper = &slot;
            upperPlace = place;
        }
    }

    // Writing the test as a negated "greater than" makes a NaN norm count as missing too. The norm
    // acts as a mark of validity here and does not scale the taps.
    if (lower == nullptr || upper == nullptr || ! (lower->norm > 0.0f) || ! (upper->norm > 0.0f))
    {
        silenceBoth();
        return;
    }

    const float span = upperPlace - lowerPlace;
    // With slots at 0, 50 and 100 and x = 0.6, lower is 0.5, upper is 1.0 and t is 0.2, so the
    // blend is 80 % lower and 20 % upper. A slot exactly at x wins both searches; the span is then
    // 0, and t = 1 takes its taps without dividing by zero.
    const float t = span > 0.0f ? (x - lowerPlace) / span : 1.0f;

    auto front = workArray<float> (kFilterTaps);
    auto back = workArray<float> (kFilterTaps);
    if (! front || ! back)
    {
        // The filters keep the taps they had; the flag is the sign that the new position was not
        // applied.
        s.interpolationAllocFailed = 1;
        return;
    }

    for (int i = 0; i < kFilterTaps; ++i)
    {
        // Taps are stored back to front: tap 0 of the blend lands at index kFilterTaps - 1, the
        // order in which both arrays go to loadBlockFir.
        front[kFilterTaps - 1 - i] = (1.0f - t) * lower->g1[i] + t * upper->g1[i];
        back[kFilterTaps - 1 - i] = (1.0f - t) * lower->g2[i] + t * upper->g2[i];
    }

    // In a valid table this is a slot with gain 100. The strict comparison keeps the first of
    // several such slots, whereas the searches above keep the last.
    const DeepCaptureSlot* highest = nullptr;
    for (const auto& slot : s.deepSlots)
        if (isUsed (slot) && (highest == nullptr || slot.gain > highest->gain))
            highest = &slot;

    if (highest != nullptr && highest->norm > 0.0f)
    {
        loadBlockFir (&s.deepG1Filter, front.get());
        loadBlockFir (&s.deepG2Filter, back.get());
    }
    else
    {
        silenceBoth();
    }
}

void setDeepOutputLevelDb (int32_t decibels)
{
    engineState().deepOutputLevel = levelFromDb (decibels);
}

void setDeepBypassLevelDb (int32_t decibels)
{
    engineState().deepBypassLevel = levelFromDb (decibels);
}

void clearDeepFilters()
{
    silenceBoth();
}

void setCaptureName (const char* name)
{
    auto& s = engineState();
    // Clearing first removes the tail of a longer earlier name. A name that fills the whole field
    // has no terminating zero, so readers must stop at the field's size.
    std::memset (s.captureName, 0, sizeof (s.captureName));
    if (name != nullptr)
        std::memcpy (s.captureName, name, strnlen (name, sizeof (s.captureName)));
}

void setSlotSelection (int32_t value)
{
    engineState().slotSelection = value;
}

int32_t getSlotSelection()
{
    return engineState().slotSelection;
}
} // namespace capture
