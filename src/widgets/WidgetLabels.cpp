/*
 * Builds the caption labels and chooses their font. make gives a label a starting font, and
 * captionFont supplies the one for the language, with isEnglish available as the test for its
 * argument.
 */
#include "widgets/WidgetLabels.h"

#include "app/UiConstants.h"
#include "widgets/WidgetServices.h"

namespace
{
constexpr float startingFontHeight = 20.0f;
constexpr float captionFontHeight = 25.0f;
const juce::Colour captionColour (0xffffffff);
const juce::Colour editorTextColour (0xff000000);
const juce::Colour editorBackground (0x00000000);
} // namespace

namespace WidgetLabels
{
std::unique_ptr<juce::Label> make (const juce::String& key, const juce::String& englishText,
                                   juce::Justification justification)
{
    // The text is translated once, here; the component name keeps the key, so the label can still
    // be matched to its entry after the language changes.
    auto label = std::make_unique<juce::Label> (key, juce::translate (englishText));
    label->setFont (juce::Font (startingFontHeight, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, captionColour);
    label->setColour (juce::TextEditor::textColourId, editorTextColour);
    label->setColour (juce::TextEditor::backgroundColourId, editorBackground);
    label->setJustificationType (justification);
    return label;
}

juce::Font captionFont (bool latin)
{
    if (latin)
        return fontPlain.get().withHeight (captionFontHeight);

    // A local copy, so clearing bold, italic and underline here leaves the shared font as it is.
    auto font = fontSYPlain.get();
    font.setStyleFlags (juce::Font::plain);
    return font.withHeight (captionFontHeight);
}

bool isEnglish() { return WidgetServices::get().getLanguage() == LANGUAGE_ENGLISH; }
} // namespace WidgetLabels
