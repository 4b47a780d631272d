#pragma once

#include <juce_core/juce_core.h>

/** The texts of the value bubble for an effect parameter: the stored value as a number, or
    for the equaliser's parameters a level in decibels (and for one KR58 equaliser type a
    frequency choice).

    Pure functions, any thread.
*/
namespace ParameterTips
{
/** What the bubble text of a parameter depends on, read from the model's device state. */
struct Parameter
{
    int deviceType = -1;
    int value = 0;                         ///< stored value, 0 to 255
    bool isEqualiserParameter = false;     ///< the parameter belongs to the equaliser module
    int equaliserType = 0;                 ///< effect type of the equaliser module
    bool isFirstEqualiserParameter = false;   ///< the controller is the equaliser's first one
};

/** The text for a parameter of KR58, KR58MK2, KR212, KR916 or KR580MK2; empty for any other
    device type. */
juce::String textFor (const Parameter& parameter);

/** The text for a TVB-550 parameter: the value, or when the equaliser is on and edited, the
    value taken over 0 to 99 as -15 to +15 dB. */
juce::String textForTvb550 (int value, bool equaliserEdited);

/** value / fullScale mapped linearly onto -range to +range, as "%.2fdB" (never "-0.00dB"). */
juce::String decibels (int value, double fullScale, double range);
} // namespace ParameterTips
