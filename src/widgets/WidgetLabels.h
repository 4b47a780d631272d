#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The white caption labels of the patch level and send/return panels. */
namespace WidgetLabels
{
/** A label named by its language key, showing the translation of its English text,
    not editable, white on transparent, with the starting font (height 20). */
std::unique_ptr<juce::Label> make (const juce::String& key, const juce::String& englishText,
                                   juce::Justification justification);

/** The panel caption font: the Latin font at 25, or in languages other than English the
    Font_SY_Plain_ttf font at 25. */
juce::Font captionFont (bool latin);

/** True when the interface speaks English. */
bool isEnglish();
} // namespace WidgetLabels
