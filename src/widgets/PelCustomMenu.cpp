/*
 * Paints a pop-up menu through a look-and-feel object that the menu itself owns and attaches. The
 * constructor sets colours and corner size, and JUCE calls the two draw methods whenever the menu
 * is painted. Item drawing writes back to the stored fonts, so what one item does to them carries
 * over to the items drawn after it.
 */
#include "widgets/PelCustomMenu.h"

namespace
{
// Alpha 0xfe is one step below opaque, so JUCE does not make the menu window opaque and the area
// outside the rounded corners can stay see-through.
const juce::Colour menuBackground (0xfeffffff);
const juce::Colour unusedHighlight (0xff328bfd);
const juce::Colour separatorDark (0x33000000);
const juce::Colour separatorLight (0x66ffffff);
constexpr float inactiveOpacity = 0.3f;
constexpr float itemHeightPerFont = 1.3f;
constexpr int iconAreaInset = 3;
constexpr float arrowSizeOfAscent = 0.6f;
constexpr int textRightGap = 3;
constexpr float shortcutScale = 0.75f;
constexpr float shortcutHorizontalScale = 0.95f;

bool isPlainAscii (const juce::String& text)
{
    // Beyond ASCII, UTF-8 needs several bytes per character: "é" is 1 character but 2 bytes. Empty
    // text counts as plain.
    return (size_t) text.length() == text.getNumBytesAsUTF8();
}
} // namespace

PelCustomMenu::LookAndFeelLocal::~LookAndFeelLocal() = default;

void PelCustomMenu::LookAndFeelLocal::setFonts (juce::Font newFont, juce::Font newSecondFont, int newHeight)
{
    font = newFont;
    secondFont = newSecondFont;
    height = newHeight;
    font.setHeight ((float) height);
    secondFont.setHeight ((float) height);
}

void PelCustomMenu::LookAndFeelLocal::drawPopupMenuBackground (juce::Graphics& g, int width, int h)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) h, (float) cornerSize);
}

void PelCustomMenu::LookAndFeelLocal::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                         bool isSeparator, bool isActive, bool isHighlighted,
                                                         bool isTicked, bool hasSubMenu, const juce::String& text,
                                                         const juce::String& shortcutKeyText,
                                                         const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto r = area.withTrimmedLeft (juce::jmin (cornerSize, area.getWidth()));
        r = r.withTrimmedRight (juce::jmin (cornerSize, r.getWidth()));
        // Leaves the two lines near the middle: a height of 10 skips 4 rows. The limit turns the
        // -1 of a height below 2 into 0.
        r.removeFromTop (juce::jlimit (0, r.getHeight(), r.getHeight() / 2 - 1));

        g.setColour (separatorDark);
        g.fillRect (r.removeFromTop (1));
        g.setColour (separatorLight);
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto colour = textColour != nullptr ? *textColour
                                        : findColour (isTicked ? juce::PopupMenu::headerTextColourId
                                                               : juce::PopupMenu::textColourId);
    if (isHighlighted)
        colour = findColour (juce::PopupMenu::highlightedTextColourId);

    g.setColour (colour);
    // Must follow setColour(), which would replace the reduced alpha.
    if (! isActive)
        g.setOpacity (inactiveOpacity);

    // Runs before the height check below, so the replacement fonts are shrunk to fit as well.
    if (! isPlainAscii (text))
    {
        font = juce::Font ((float) height);
        secondFont = juce::Font ((float) height);
    }

    // An item 26 high allows a font height of 20.
    const auto maxHeight = (float) area.getHeight() / itemHeightPerFont;
    if (font.getHeight() > maxHeight)
    {
        font.setHeight (maxHeight);
        secondFont.setHeight (maxHeight);
    }

    auto drawingFont = font;
    auto r = area.reduced (1);
    // The column is cut off with or without an icon, which keeps all item texts aligned. A row 24
    // high gives a column 30 wide, and the inset leaves 24 x 18.
    const auto iconArea = r.removeFromLeft ((r.getHeight() * 5) / 4).reduced (iconAreaInset).toFloat();

    if (icon != nullptr)
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                          1.0f);
    else if (isTicked)
        drawingFont = secondFont;

    if (hasSubMenu)
    {
        const auto arrowH = arrowSizeOfAscent * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto y = (float) r.getCentreY();

        juce::Path arrow;
        arrow.addTriangle (x, y - arrowH * 0.5f, x, y + arrowH * 0.5f, x + arrowSizeOfAscent * arrowH, y);
        g.fillPath (arrow);
    }

    r.removeFromRight (textRightGap);
    g.setFont (drawingFont);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Scales a copy, so the stored font keeps its size for the next item.
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * shortcutScale);
        shortcutFont.setHorizontalScale (shortcutHorizontalScale);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

PelCustomMenu::PelCustomMenu (int cornerSize)
{
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, unusedHighlight);
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    lookAndFeel.setCornerSize (cornerSize);
    setLookAndFeel (&lookAndFeel);
}

PelCustomMenu::~PelCustomMenu()
{
    // The look is a member and is destroyed before the PopupMenu base, so it is detached first.
    setLookAndFeel (nullptr);
}
