/*
 * Loads the embedded typefaces and hands out copies of the fonts made from them, each built once
 * on first use.
 */
#include "widgets/WidgetFonts.h"

#include "BinaryData.h"

namespace
{
constexpr float sharedFontHeight = 14.0f;

juce::Font fromResource (const char* resourceName)
{
    int size = 0;
    if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size))
            return juce::Font (typeface).withHeight (sharedFontHeight);

    // Reached when the resource is missing, empty or not usable as a typeface: text still appears,
    // in JUCE's default font at the same height.
    return juce::Font (sharedFontHeight);
}
} // namespace

namespace WidgetFonts
{
juce::Font plain()
{
    // The static keeps the typeface from being created again on later calls.
    static const juce::Font font = fromResource ("Plain_ttf");
    return font;
}

juce::Font bold()
{
    static const juce::Font font = fromResource ("Bold_ttf");
    return font;
}

juce::Font syPlain()
{
    static const juce::Font font = fromResource ("Font_SY_Plain_ttf");
    return font;
}
} // namespace WidgetFonts
