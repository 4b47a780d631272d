#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's pop-up menu: a juce::PopupMenu that carries its own look (flat rounded
    background, separators inset by the corner size, the ticked item in a second font
    instead of a tick mark, the highlighted item shown by its text colour only). The look is
    attached from the end of construction until the start of destruction; callers
    configure it directly through lookAndFeel. Message thread only. */
class PelCustomMenu : public juce::PopupMenu
{
public:
    /** The menu's look. Drawing changes the stored fonts: they shrink to fit the item
        height, and after the first item whose text is not plain ASCII both become the
        default typeface at the stored height, until setFonts is called again. */
    class LookAndFeelLocal : public juce::LookAndFeel_V2
    {
    public:
        LookAndFeelLocal() = default;
        ~LookAndFeelLocal() override;

        /** Stores copies of both fonts and the height, and gives both fonts that height. */
        void setFonts (juce::Font font, juce::Font secondFont, int height);

        /** Corner radius of the background and inset of the separators; no repaint. */
        void setCornerSize (int size) { cornerSize = size; }

        /** Stores the fall-back height alone. */
        void setFontHeight (int newHeight) { height = newHeight; }

        const juce::Font& getFont() const noexcept { return font; }
        const juce::Font& getSecondFont() const noexcept { return secondFont; }
        int getFontHeight() const noexcept { return height; }
        int getCornerSize() const noexcept { return cornerSize; }

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;

    private:
        juce::Font font;
        juce::Font secondFont;
        int height = 12;
        int cornerSize = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelLocal)
    };

    /** An empty menu with its look: background 0xfeffffff, the given corner size. */
    explicit PelCustomMenu (int cornerSize);
    ~PelCustomMenu();

    /** The menu's look; public so owners can set fonts, corner size and colours. */
    LookAndFeelLocal lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE (PelCustomMenu)
};
