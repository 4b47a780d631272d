/*
 * Draws scrollbars and supplies fonts for the scrolling pages. The constructor loads the thumb
 * pictures once and drawScrollbar picks among them at each paint, while both font methods derive
 * their sizes from the shared fontSYPlain.
 */
#include "widgets/CustomLookAndFeel.h"

#include "app/UiConstants.h"
#include "widgets/WidgetServices.h"

namespace
{
constexpr float popupMenuFontHeight = 17.0f;
constexpr float comboBoxFontScale = 0.85f;
constexpr float comboBoxFontMax = 15.0f;
constexpr float hoverBrighter = 0.25f;
constexpr float horizontalThumbRadius = 4.0f;
} // namespace

CustomLookAndFeel::CustomLookAndFeel()
    : thumbNormal (loadWidgetImage ("Side_Scrollbar_Vertical_Normal_png")),
      thumbHover (loadWidgetImage ("Side_Scrollbar_Vertical_Hover_png")),
      thumbChoose (loadWidgetImage ("Side_Scrollbar_Vertical_Choose_png"))
{
}

CustomLookAndFeel::~CustomLookAndFeel() = default;

void CustomLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                       bool isMouseOver, bool isMouseDown)
{
    if (isScrollbarVertical)
    {
        // Pressed wins over hover, since the mouse is normally over a thumb it is pressing.
        const auto& picture = isMouseDown ? thumbChoose : (isMouseOver ? thumbHover : thumbNormal);
        // A picture that failed to load, or a thumb of no length, leaves the bar empty.
        if (picture.isValid() && thumbSize > 0)
            g.drawImage (picture, x, thumbStartPosition, width, thumbSize, 0, 0, picture.getWidth(),
                         picture.getHeight(), false);
        return;
    }

    auto colour = bar.findColour (juce::ScrollBar::thumbColourId);
    if (isMouseOver)
        colour = colour.brighter (hoverBrighter);

    g.setColour (colour);
    // Leaves a pixel free on each side. The lower bound of 0 keeps a thumb of length 1 from
    // getting a width of -1.
    g.fillRoundedRectangle ((float) (thumbStartPosition + 1), (float) (y + 1), (float) juce::jmax (0, thumbSize - 2),
                            (float) juce::jmax (0, height - 2), horizontalThumbRadius);
}

void CustomLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                                    const juce::Rectangle<float>& body)
{
    juce::LookAndFeel_V4::drawBubble (g, bubble, tip, body);
}

juce::Font CustomLookAndFeel::getPopupMenuFont()
{
    return fontSYPlain.get().withHeight (popupMenuFontHeight);
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    return fontSYPlain.get().withHeight (comboBoxFontHeight (box.getHeight()));
}

float CustomLookAndFeel::comboBoxFontHeight (int boxHeight) noexcept
{
    // A box 16 high gives 13.6. From 18 on the cap applies, as 18 * 0.85 = 15.3 is cut to 15.
    return juce::jmin ((float) boxHeight * comboBoxFontScale, comboBoxFontMax);
}
