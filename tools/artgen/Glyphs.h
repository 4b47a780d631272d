#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{
/** Draws the named pictogram into the box in one colour. Returns false for an unknown name. */
bool drawGlyph (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> box, juce::Colour colour);

/** Every glyph name drawGlyph knows (aliases excluded), for the manifest documentation. */
juce::StringArray glyphNames();

/** The glyph a picture name suggests ("button_save_n" -> "save"), or an empty string. */
juce::String glyphFromName (const juce::String& fileName);
} // namespace artgen
