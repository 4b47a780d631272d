#pragma once

#include "ArtSpec.h"

#include <map>

namespace artgen
{
/** The program's colours, and the few shades the pictures derive from them. */
namespace palette
{
inline const juce::Colour dark { 0xff333333 };
inline const juce::Colour charcoal { 0xff4a4a4a };
inline const juce::Colour light { 0xffdddddd };
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour grey { 0xff9e9e9e };
inline const juce::Colour amber { 0xfffba800 };
inline const juce::Colour silver { 0xffb4b4b4 };
inline const juce::Colour yellow { 0xfff4cc10 };
inline const juce::Colour ink { 0xff1c1c1c };
inline const juce::Colour deep { 0xff262626 };
inline const juce::Colour edge { 0xff5c5c5c };
inline const juce::Colour errorRed { 0xffd8402f };
inline const juce::Colour okGreen { 0xff3fae5a };
} // namespace palette

/** Typefaces for captions in every language, loaded from the font files the build makes. */
class ArtFonts
{
public:
    /** Loads Plain.ttf, Bold.ttf, Font_SY_Plain.ttf, Font_SY_Bold.ttf, Font_SY_Plain_Korean.ttf
        and Font_SY_Plain_Thai.ttf from the folder; missing files fall back to the system sans. */
    void load (const juce::File& folder);

    /** A font able to show the text, of the given height. */
    juce::Font forText (const juce::String& text, float height, bool bold) const;

private:
    juce::Typeface::Ptr latin, latinBold, cjk, cjkBold, korean, thai;
};

/** English captions and their translations, read from captions.tsv. */
class CaptionBook
{
public:
    /** Reads lines "English | CN | FT | French | German | Italian | Korean | Spanish | Russian". */
    void load (const juce::File& file);

    /** The caption in the language, or an empty string when the book has none. */
    juce::String translate (const juce::String& english, Language language) const;

private:
    std::map<juce::String, juce::StringArray> rows;
};

/** Everything a style painter needs besides the picture's own line. */
struct ArtContext
{
    ArtFonts fonts;
    CaptionBook captions;
};

/** Caption text to draw for a picture in its language. translated is false when the book has
    no text for a localised picture's caption (the English one is returned). */
juce::String captionFor (const ArtSpec& spec, const CaptionBook& book, bool& translated);

// ---------------------------------------------------------------------------------------------
// Drawing helpers shared by the styles.

/** Vertical two-colour gradient fill of a rounded rectangle. */
void fillGradientRounded (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour top,
                          juce::Colour bottom);

/** The raised, softly lit plate that buttons, tiles and panels stand on. */
void drawPlate (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour base, bool pressed,
                bool glow);

/** A soft shadow under a shape. */
void drawShadow (juce::Graphics& g, const juce::Path& shape, float radius, float dy, float alpha);

/** Draws the text as large as fits the box (never larger than maxHeight), centred. */
void drawFittedCaption (juce::Graphics& g, const ArtFonts& fonts, const juce::String& text,
                        juce::Rectangle<float> box, float maxHeight, juce::Colour colour, bool bold,
                        juce::Justification just = juce::Justification::centred);

/** Deterministic fine grain over an area, to give large surfaces some material. */
void drawGrain (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 seed, float alpha, int step);

/** A round knob with a pointer, the pointer turned by angle radians from 12 o'clock. */
void drawKnobShape (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour cap,
                    juce::Colour pointer, const juce::String& look);

/** A round LED, lit or dark. */
void drawLed (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool lit);

/** A round metal footswitch seen from above. */
void drawFootswitch (juce::Graphics& g, juce::Rectangle<float> area, bool pressed);

/** The base colour a style uses, from the colour= option. */
juce::Colour optionColour (const ArtSpec& spec, juce::Colour fallback, const char* key = "colour");
} // namespace artgen
