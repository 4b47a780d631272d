/*
 * Draws a timed one-line bubble for a control. The font is chosen once, at construction, from the
 * current language. setText stores the text, lets the base class measure it through getContentSize
 * and place the bubble, then starts the timer; when that fires, CommonCode is asked to delete this
 * object.
 */
#include "app/PelTipsComponent.h"

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/UiConstants.h"

namespace
{
constexpr float fontHeight = 18.0f;
constexpr int widthPadding = 18;
constexpr float heightFactor = 1.6f;
constexpr int distanceFromOwner = 15;
constexpr int arrowLength = 10;

juce::Font fontForLanguage (int language)
{
    switch (language)
    {
        case LANGUAGE_ENGLISH: return fontPlain.withHeight (fontHeight);
        case LANGUAGE_KOREAN: return fontSYPlainKorean.withHeight (fontHeight);
        case LANGUAGE_THAI: return fontSYPlainThai.withHeight (fontHeight);
        default: return fontSYPlain.withHeight (fontHeight).withStyle (juce::Font::plain);
    }
}
} // namespace

PelTipsComponent::PelTipsComponent (juce::Component* ownerComponent, int placement)
    : owner (ownerComponent),
      font (fontForLanguage (LanguageManager::getInstance()->getLanguage()))
{
    setAlwaysOnTop (true);
    setAllowedPlacement (placement);
}

PelTipsComponent::~PelTipsComponent()
{
    stopTimer();
}

void PelTipsComponent::setText (const juce::String& newText)
{
    // Stored before setPosition, which calls getContentSize and so measures the new text.
    text = newText;

    if (auto* o = owner.getComponent())
        setPosition (o, distanceFromOwner, arrowLength);

    repaint();
    startTimer (lifetimeMs);
}

juce::Rectangle<int> PelTipsComponent::getBubbleArea() const
{
    return getBounds().reduced (distanceFromOwner);
}

void PelTipsComponent::getContentSize (int& width, int& height)
{
    // The 18 pixels of width padding cover both sides together. At font height 18 the height is 18
    // * 1.6 = 28.8, cut to 28.
    width = font.getStringWidth (text) + widthPadding;
    height = static_cast<int> (font.getHeight() * heightFactor);
}

void PelTipsComponent::paintContent (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (font);
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

void PelTipsComponent::timerCallback()
{
    // Stopped first, so that a bubble CommonCode no longer holds does not fire again.
    stopTimer();

    // Deleting a timer inside its own callback is allowed; nothing here runs afterwards.
    if (auto* common = CommonCode::getInstanceWithoutCreating())
        if (common->getTips() == this)
            common->hideTips();
}
