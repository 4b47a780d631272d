#pragma once

// Shared by the style files behind the style table in Styles.cpp; not used outside the generator.

#include "ArtKit.h"

#include <functional>
#include <vector>

namespace artgen::stylekit
{
using R = juce::Rectangle<float>;
using Pt = juce::Point<float>;

struct Job
{
    juce::Graphics& g;
    const ArtSpec& spec;
    const ArtContext& ctx;
    R bounds;
    juce::String warning;
    juce::Colour labelGround {}; ///< the surface printed names stand on, when a style knows it

    float minSide() const { return juce::jmin (bounds.getWidth(), bounds.getHeight()); }
    bool vertical() const
    {
        const auto o = spec.get ("orientation").toLowerCase();
        if (o.startsWith ("h"))
            return false;
        if (o.startsWith ("v"))
            return true;
        return bounds.getHeight() >= bounds.getWidth();
    }
};

using StyleFn = std::function<void (Job&)>;

constexpr float pi = juce::MathConstants<float>::pi;

juce::Colour familyColour (const juce::String& fileName);
juce::Colour textOn (juce::Colour body);

// Seed for the knob settings drawn on pedals and amplifiers: the same for every state picture
// of one device, so only the LED and footswitch change between them.
juce::int64 stableSeed (const ArtSpec& spec);

// The caption in the picture's language; a missing translation stops the build, since English
// words on a picture of another language would pass unnoticed.
juce::String checkedCaption (Job& job);

void caption (Job& job, R box, float maxHeight, juce::Colour colour, bool bold,
              juce::Justification just = juce::Justification::centred);

void screw (juce::Graphics& g, Pt c, float r);

/** The font whose capitals are the given height, in the face the text asks for. */
juce::Font fontWithCapitals (const ArtFonts& fonts, const juce::String& text, float capitals);

/** Rectangles of an option "x,y,w,h|..." (picture pixels); a malformed item sets a warning. */
std::vector<R> rectsOption (Job& job, const juce::String& key);

// A wah pedal; panels also stand them where a page lists its wah types (wahs=). The look
// (classic, chrome, enamel, slab) sets the pedals of one list apart; an empty one is classic.
void drawWah (Job& job, R area, juce::Colour body, bool on, float value, bool named = true,
              const juce::String& look = {});

// The styles, by the file that draws them.
// StylesControls.cpp
void stylePanel (Job& job);
void styleBackground (Job& job);
void styleField (Job& job);
void styleDisplay (Job& job);
void styleProgress (Job& job);
void styleLine (Job& job);
void styleShade (Job& job);
void styleFrame (Job& job);
void styleButton (Job& job);
void styleToggle (Job& job);
void styleToolButton (Job& job);
void styleIcon (Job& job);
void styleLink (Job& job);
void styleBadge (Job& job);
void styleTitle (Job& job);
void styleText (Job& job);
void styleKnob (Job& job);
void styleFader (Job& job);
void styleFaderCap (Job& job);
void styleFaderTrack (Job& job);
void styleSwitch (Job& job);
void styleLed (Job& job);
void styleFootswitch (Job& job);
void styleMeter (Job& job);
// StylesAmps.cpp
void styleAmp (Job& job);
void styleCab (Job& job);
void styleMic (Job& job);
void styleGuitar (Job& job);
// StylesPedals.cpp
void stylePedal (Job& job);
void styleUnit (Job& job);
void styleAccessory (Job& job);
// StylesBlocks.cpp
void styleBlock (Job& job);
// StylesFronts.cpp
void styleRouting (Job& job);
void styleTube (Job& job);
void styleLogo (Job& job);
void styleEqualiser (Job& job);
void styleGraph (Job& job);
} // namespace artgen::stylekit
