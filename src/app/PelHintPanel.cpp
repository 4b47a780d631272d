/*
 * Draws a white box with an icon and one translated line of text that reports a success or an
 * error. The constructor prepares the success look; setHint turns its argument into a language key
 * through one of two tables, and showMessage translates the key and swaps the text. A value
 * outside its table gives an empty key, which leaves the text as it was.
 */
#include "app/PelHintPanel.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"

namespace
{
constexpr int panelWidth = 980;
constexpr int panelHeight = 768;
constexpr float messageFontHeight = 22.0f;
const juce::Colour messageColour { 0xff333333 };
constexpr float boxCornerRadius = 5.0f;

// Indexed by the HintType value itself, so the order must match that enum.
const char* const hintKeys[] = { "Saved Preset Successfully", "Load Preset Successfully", "IR Update Successfully",
                                 "Paste IR Successfully", "Picture Successfully" };
// Indexed by the MarovistaCode value minus 1: code 1 gives the first key, code 5 the last, and 0
// or 6 an empty key.
const char* const errorKeys[] = { "IR Sampling Rate Error", "Preset Error Product", "Preset Error Version",
                                  "BootUpPicture Error", "Preset Not Stored" };
} // namespace

PelHintPanel::PelHintPanel()
{
    addAndMakeVisible (background);

    message.setText (juce::translate ("Preset saved successfully!"), juce::dontSendNotification);
    message.setFont (fontPlain.withHeight (messageFontHeight));
    message.setColour (juce::Label::textColourId, messageColour);
    message.setJustificationType (juce::Justification::centred);
    message.setEditable (false);
    addAndMakeVisible (message);

    icon.setImage (CommonCode::loadResourceImage ("Common_Image_Succeed1_png"));
    addAndMakeVisible (icon);

    setSize (panelWidth, panelHeight);
}

PelHintPanel::~PelHintPanel() = default;

juce::String PelHintPanel::keyFor (HintType type)
{
    const int i = static_cast<int> (type);
    return (i >= 0 && i < static_cast<int> (std::size (hintKeys))) ? juce::String (hintKeys[i]) : juce::String();
}

juce::String PelHintPanel::keyFor (MarovistaCode code)
{
    const int i = static_cast<int> (code) - 1;
    return (i >= 0 && i < static_cast<int> (std::size (errorKeys))) ? juce::String (errorKeys[i]) : juce::String();
}

void PelHintPanel::setHint (HintType type)
{
    showMessage (keyFor (type));
}

void PelHintPanel::setHint (MarovistaCode code)
{
    icon.setImage (CommonCode::loadResourceImage ("Common_Image_Error1_png"));
    showMessage (keyFor (code));
}

void PelHintPanel::showMessage (const juce::String& key)
{
    if (key.isEmpty())
        return;

    // Other languages need the second typeface; the height is taken from the current font so that
    // the text size stays the same.
    if (LanguageManager::getInstance()->getLanguage() != LANGUAGE_ENGLISH)
        message.setFont (fontSYPlain.withHeight (message.getFont().getHeight()));

    message.setText (juce::translate (key), juce::dontSendNotification);
}

void PelHintPanel::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (0.5f * w - 175.0f, 0.4f * h - 90.0f, 350.0f, 180.0f, boxCornerRadius);
}

void PelHintPanel::resized()
{
    const auto w = static_cast<double> (getWidth());
    const auto h = static_cast<double> (getHeight());
    // At 980 x 768 this gives x 315 and y 216, with the message at y 244 and the icon at y 308,
    // both within the painted box.
    background.setBounds (static_cast<int> (0.5 * w - 175), static_cast<int> (0.3997 * h - 90), 350, 180);
    message.setBounds (static_cast<int> (0.5 * w - 150), static_cast<int> (0.3503 * h - 25), 300, 50);
    icon.setBounds (static_cast<int> (0.5 * w - 31), static_cast<int> (0.4303 * h - 22), 62, 45);
}
