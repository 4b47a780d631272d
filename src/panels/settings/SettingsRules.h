#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

/** Pure rules of the settings pages: value texts, routing codes and the language list. */
namespace settingsrules
{
/** "%.1fdB" of a 0..100 level: clamp(v / 100) x 24 - 12 (0 "-12.0dB", 51 "0.2dB"). */
juce::String levelText100 (int value);

/** "%ddB" of a 0..24 level: v - 12, clamped ("-12dB" .. "12dB"). */
juce::String levelText24 (int value);

/** The knob tip: "<Current>:%d, <Double Click to Recall>" with the translated words given. */
juce::String knobTip (const juce::String& current, int value, const juce::String& recall);

/** KR-family routing modes (low nibble of system byte 17). */
enum KrRouting : uint8_t
{
    krDryOut = 0,
    krNormal = 1,
    krReamp = 2
};

/** TVB-550 routing codes of controller 67. */
enum Tvb550Routing : int
{
    tvbNormal = 0,
    tvbReamp = 1,
    tvbDryOut = 2,
    tvbNormalLoopback = 3
};

/** The TVB-550 code the page's toggles stand for: the first toggle on of reamp, normal,
    dry out, else the stored code; loopback on makes it 3. */
int tvb550RoutingFromToggles (bool reamp, bool normal, bool dryOut, bool loopback, int stored) noexcept;

/** One language of the language box: item id (LanguageId) and translation key. */
struct LanguageItem
{
    int id;
    const char* key;
};

/** The ten languages in box order. */
extern const std::array<LanguageItem, 10> languageItems;

/** Knob control mode byte: 1 "Round", anything else shows "Straight". */
inline bool isRoundKnobMode (uint8_t mode) noexcept { return mode == 1; }
} // namespace settingsrules
