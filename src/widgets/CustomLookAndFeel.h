#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the scrolling pages: the framework's V4 look with a picture thumb on
    vertical scrollbars (normal, mouse over, pressed) and the Font_SY_Plain_ttf typeface for
    combo boxes and pop-up menus. Owned by the component that installs it, which detaches
    it before deleting it. Message thread only. */
class CustomLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Loads the three thumb pictures. */
    CustomLookAndFeel();
    ~CustomLookAndFeel() override;

    /** Vertical: the thumb picture stretched over the thumb, nothing else. Horizontal: a
        rounded thumb in the scrollbar's thumb colour, brighter under the mouse. */
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    /** Draws what the base look draws. */
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                     const juce::Rectangle<float>& body) override;

    /** A copy of the shared Font_SY_Plain_ttf font at height 17. */
    juce::Font getPopupMenuFont() override;

    /** A copy of the shared Font_SY_Plain_ttf font at min(0.85 x the box's height, 15). */
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    /** The combo box font height for a box height. */
    static float comboBoxFontHeight (int boxHeight) noexcept;

private:
    juce::Image thumbNormal;
    juce::Image thumbHover;
    juce::Image thumbChoose;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
