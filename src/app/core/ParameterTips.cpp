/*
 * Turns a stored effect value into bubble text, either the plain number or, for equaliser
 * parameters, a decibel level. The device type picks a rule set first, then the equaliser type
 * picks the scale and range within it. Both entry points share one linear conversion and keep no
 * state between calls.
 */
#include "app/core/ParameterTips.h"

#include "app/core/SharedTypes.h"

#include <cmath>

namespace ParameterTips
{
namespace
{
constexpr double percentScale = 100.0;
constexpr double tvbScale = 99.0;
constexpr double wideRange = 15.0;
constexpr double narrowRange = 12.0;
constexpr double halfHundredth = 0.005;

// KR58 family equaliser types.
constexpr int eqGraphic = 1;
constexpr int eqWithLowCut = 2;
constexpr int eqNarrow = 3;

const char* const lowCutChoices[] = { "50", "80", "160" };
constexpr int lowCutChoiceCount = 3;

juce::String kr58Text (const Parameter& p)
{
    switch (p.equaliserType)
    {
        case eqGraphic:
            return decibels (p.value, percentScale, wideRange);

        // Only the first parameter is a choice, so 1 reads "80"; the bounds test keeps other
        // values from indexing past the table and shows them as numbers.
        case eqWithLowCut:
            if (p.isFirstEqualiserParameter)
                return (p.value >= 0 && p.value < lowCutChoiceCount) ? juce::String (lowCutChoices[p.value])
                                                                     : juce::String (p.value);
            return decibels (p.value, percentScale, wideRange);

        case eqNarrow:
            return decibels (p.value, percentScale, narrowRange);

        default:
            return juce::String (p.value);
    }
}

// Separate from kr58Text because the type numbers differ: type 2 means the 12 dB range here, but
// low cut plus 15 dB there.
juce::String otherKrText (const Parameter& p)
{
    switch (p.equaliserType)
    {
        case 1: return decibels (p.value, percentScale, wideRange);
        case 2: return decibels (p.value, percentScale, narrowRange);
        default: return juce::String (p.value);
    }
}
} // namespace

juce::String decibels (int value, double fullScale, double range)
{
    auto db = -range + 2.0 * range * (value / fullScale);

    // Anything that would round to zero is set to zero, since -0.004 would otherwise print as
    // "-0.00dB". At full scale 100 and range 15, 75 gives "7.50dB".
    if (std::abs (db) < halfHundredth)
        db = 0.0;

    return juce::String::formatted ("%.2fdB", db);
}

juce::String textFor (const Parameter& p)
{
    switch (p.deviceType)
    {
        case DEVICE_TYPE_KR58:
        case DEVICE_TYPE_KR58MK2:
            return p.isEqualiserParameter ? kr58Text (p) : juce::String (p.value);

        case DEVICE_TYPE_KR212:
        case DEVICE_TYPE_KR916:
        case DEVICE_TYPE_KR580MK2:
            return p.isEqualiserParameter ? otherKrText (p) : juce::String (p.value);

        default:
            return {};
    }
}

juce::String textForTvb550 (int value, bool equaliserEdited)
{
    return equaliserEdited ? decibels (value, tvbScale, wideRange) : juce::String (value);
}
} // namespace ParameterTips
