#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/core/SharedTypes.h"

/** The banner that reports a success or an error: a white box with a message and an icon
    in the middle of the content, transparent elsewhere. CommonCode shows it for 2000 ms.
    Message thread. */
class PelHintPanel : public juce::Component
{
public:
    /** A success banner of 980 x 768 with the "saved" text. */
    PelHintPanel();
    ~PelHintPanel() override;

    /** Shows the success message of a hint type; other values keep the text. */
    void setHint (HintType type);

    /** Shows the error icon and the message of an error code; other values keep the text. */
    void setHint (MarovistaCode code);

    /** The message shown. */
    juce::String getMessage() const { return message.getText(); }

    /** The message label (tests read its font). */
    const juce::Label& getMessageLabel() const noexcept { return message; }

    /** The language key of a hint type or error code; empty for other values. */
    static juce::String keyFor (HintType type);
    static juce::String keyFor (MarovistaCode code);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void showMessage (const juce::String& key);

    juce::Component background;
    juce::Label message;
    juce::ImageComponent icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PelHintPanel)
};
