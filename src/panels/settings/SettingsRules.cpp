/*
 * Turns levels and toggle states into display texts and routing codes, using only the arguments
 * passed in.
 */
#include "panels/settings/SettingsRules.h"

namespace settingsrules
{
namespace
{
constexpr double fullScaleDb = 24.0;
constexpr double offsetDb = 12.0;
constexpr int tvbLevelMax = 24;
} // namespace

juce::String levelText100 (int value)
{
    // Dividing by 100.0 avoids integer division: 75 gives 0.75, then 18 - 12, "6.0dB".
    const auto fraction = juce::jlimit (0.0, 1.0, value / 100.0);
    auto db = fraction * fullScaleDb - offsetDb;
    // 0.05 is half the last printed digit, so smaller values would round to zero anyway.
    if (std::abs (db) < 0.05)
        db = 0.0; // never "-0.0dB"
    return juce::String::formatted ("%.1fdB", db);
}

juce::String levelText24 (int value)
{
    // Whole steps of 1 dB; 30 clamps to 24 and reads "12dB".
    return juce::String (juce::jlimit (0, tvbLevelMax, value) - (int) offsetDb) + "dB";
}

juce::String knobTip (const juce::String& current, int value, const juce::String& recall)
{
    return current + ":" + juce::String (value) + ", " + recall;
}

int tvb550RoutingFromToggles (bool reamp, bool normal, bool dryOut, bool loopback, int stored) noexcept
{
    // Survives unchanged, without a range check, when no toggle is on.
    int mode = stored;
    if (reamp)
        mode = tvbReamp;
    else if (normal)
        mode = tvbNormal;
    else if (dryOut)
        mode = tvbDryOut;
    // Tested last so it overrides the others: reamp with loopback gives 3, not 1.
    if (loopback)
        mode = tvbNormalLoopback;
    return mode;
}

// Ids start at 1 because a JUCE combo box reserves 0 for no selection.
const std::array<LanguageItem, 10> languageItems { { { 1, "en" },
                                                     { 2, "chs" },
                                                     { 3, "cht" },
                                                     { 4, "french" },
                                                     { 5, "german" },
                                                     { 6, "italian" },
                                                     { 7, "korean" },
                                                     { 8, "spanish" },
                                                     { 9, "thai" },
                                                     { 10, "russian" } } };
} // namespace settingsrules
