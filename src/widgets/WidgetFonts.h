#pragma once

#include <juce_graphics/juce_graphics.h>

/** Copies of the shared fonts the widgets draw with; each call gives a fresh copy, so a
    widget that changes its height or style changes nobody else's font. */
namespace WidgetFonts
{
/** The plain Latin font (built-in typeface Plain_ttf), height 14. */
juce::Font plain();
/** The bold Latin font (Bold_ttf), height 14. */
juce::Font bold();
/** The plain font of the other languages (Font_SY_Plain_ttf), height 14. */
juce::Font syPlain();
} // namespace WidgetFonts
