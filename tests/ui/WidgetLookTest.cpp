// The two looks: the scrolling lists' look-and-feel and the pop-up menu look.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/CustomLookAndFeel.h"
#include "widgets/PelCustomMenu.h"

namespace
{
// The image is wider than the 22 pixel bar and starts out transparent, so anything painted beside
// the bar shows up as alpha. The thumb starts at 50 and is 60 long, covering 50 to 110.
juce::Image paintScrollbar (CustomLookAndFeel& lf, bool vertical, bool over, bool down)
{
    juce::Image img (juce::Image::ARGB, 40, 200, true);
    juce::Graphics g (img);
    juce::ScrollBar bar (vertical);
    lf.drawScrollbar (g, bar, 0, 0, 22, 200, vertical, 50, 60, over, down);
    return img;
}

// Takes the look by non-const reference because painting an item can change the fonts stored in
// it. The fixed height of 22 decides how far they shrink.
juce::Image paintItem (PelCustomMenu::LookAndFeelLocal& lf, const juce::String& text, bool separator = false,
                       bool active = true)
{
    juce::Image img (juce::Image::ARGB, 200, 22, true);
    juce::Graphics g (img);
    lf.drawPopupMenuItem (g, { 0, 0, 200, 22 }, separator, active, false, false, false, text, {}, nullptr, nullptr);
    return img;
}
} // namespace

TEST (WidgetLook, ComboBoxFontIsEightyFivePercentCappedAtFifteen)
{
    // 85 percent of 20 is 17, which is over the cap of 15; 85 percent of 12 is 10.2 and passes
    // unchanged.
    EXPECT_FLOAT_EQ (CustomLookAndFeel::comboBoxFontHeight (20), 15.0f);
    EXPECT_FLOAT_EQ (CustomLookAndFeel::comboBoxFontHeight (12), 10.2f);

    CustomLookAndFeel lf;
    juce::ComboBox box;
    box.setSize (100, 12);
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 10.2f);
    // The menu font is fetched between two combo box queries, so a font object shared by both
    // would show up as a changed height in the second one.
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 17.0f);
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 10.2f);   // asking twice changes nothing shared
}

TEST (WidgetLook, VerticalThumbIsThePictureEdgeToEdge)
{
    CustomLookAndFeel lf;
    // Pressed takes priority over hovered: with both flags set, the pressed picture is expected.
    const struct
    {
        bool over, down;
        const char* picture;
    } cases[] = { { false, false, "Side_Scrollbar_Vertical_Normal_png" },
                  { true, false, "Side_Scrollbar_Vertical_Hover_png" },
                  { true, true, "Side_Scrollbar_Vertical_Choose_png" } };

    for (const auto& c : cases)
    {
        const auto picture = loadWidgetImage (c.picture);
        // The sample points below assume this size. A wrong one ends the test here instead of
        // comparing unrelated pixels.
        ASSERT_EQ (picture.getWidth(), 22);
        ASSERT_EQ (picture.getHeight(), 1008);

        // The thumb (50..110) shows the picture stretched; nothing is drawn outside it.
        const auto img = paintScrollbar (lf, true, c.over, c.down);
        // Row 80 is the middle of the thumb and row 504 the middle of the picture, so stretching
        // 1008 rows into 60 maps one onto the other. The tolerance of 6 leaves room for the
        // resampling.
        const auto drawn = img.getPixelAt (11, 80);
        const auto source = picture.getPixelAt (11, 504);
        EXPECT_NEAR (drawn.getRed(), source.getRed(), 6) << c.picture;
        EXPECT_NEAR (drawn.getGreen(), source.getGreen(), 6) << c.picture;
        EXPECT_NEAR (drawn.getBlue(), source.getBlue(), 6) << c.picture;
        EXPECT_GT (img.getPixelAt (1, 51).getAlpha(), 0);   // reaches the thumb's corners
        // Row 40 is above the thumb, row 111 is below it, and column 30 is to the right of the
        // bar.
        EXPECT_EQ (img.getPixelAt (11, 40).getAlpha(), 0);
        EXPECT_EQ (img.getPixelAt (11, 111).getAlpha(), 0);
        EXPECT_EQ (img.getPixelAt (30, 80).getAlpha(), 0);
    }
}

TEST (WidgetLook, HorizontalThumbIsRoundedAndBrighterUnderTheMouse)
{
    CustomLookAndFeel lf;
    juce::Image normal (juce::Image::ARGB, 200, 14, true), over (juce::Image::ARGB, 200, 14, true);
    juce::ScrollBar bar (false);
    // The horizontal thumb takes its colour from the scroll bar, so the test sets one it can
    // compare exactly.
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff406080));
    {
        // The inner scope destroys the Graphics before the pixels are read, so the drawing is
        // finished by then.
        juce::Graphics g (normal);
        lf.drawScrollbar (g, bar, 0, 0, 200, 14, false, 50, 60, false, false);
    }
    {
        juce::Graphics g (over);
        lf.drawScrollbar (g, bar, 0, 0, 200, 14, false, 50, 60, true, false);
    }
    EXPECT_EQ (normal.getPixelAt (80, 7), juce::Colour (0xff406080));
    EXPECT_EQ (over.getPixelAt (80, 7), juce::Colour (0xff406080).brighter (0.25f));
    // The thumb starts at 50 but is painted from 51 on.
    EXPECT_EQ (normal.getPixelAt (50, 7).getAlpha(), 0);     // inset by one pixel
    EXPECT_LT (normal.getPixelAt (51, 1).getAlpha(), 0xff);  // rounded corner
}

TEST (WidgetLook, MenuBackgroundKeepsItsAlphaAndCorner)
{
    PelCustomMenu menu (0);
    // JUCE makes a menu window opaque when this colour has full alpha, and transparent corners
    // could then not show. An alpha of 0xfe is enough to avoid that.
    EXPECT_EQ (menu.lookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xfeffffffu);
    EXPECT_EQ (menu.lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff328bfdu);
    EXPECT_EQ (menu.lookAndFeel.getCornerSize(), 0);

    juce::Image img (juce::Image::ARGB, 50, 50, true);
    {
        juce::Graphics g (img);
        menu.lookAndFeel.drawPopupMenuBackground (g, 50, 50);
    }
    EXPECT_EQ (img.getPixelAt (0, 0).getAlpha(), 0xfe);   // square corner at corner size 0

    PelCustomMenu rounded (5);
    EXPECT_EQ (rounded.lookAndFeel.getCornerSize(), 5);
}

TEST (WidgetLook, SeparatorIsInsetByTheCornerSize)
{
    PelCustomMenu menu (5);
    const auto img = paintItem (menu.lookAndFeel, {}, true);
    // Rows: (22 / 2 - 1) = 10 dark, 11 light.
    EXPECT_EQ (img.getPixelAt (100, 10).getARGB(), 0x33000000u);
    EXPECT_EQ (img.getPixelAt (100, 11).getARGB(), 0x66ffffffu);
    // With a corner size of 5 the line runs from x 5 to 195, which leaves 2 and 197 empty.
    EXPECT_EQ (img.getPixelAt (2, 10).getAlpha(), 0);
    EXPECT_EQ (img.getPixelAt (197, 10).getAlpha(), 0);
}

TEST (WidgetLook, MenuFontsShrinkToTheItemAndStaySo)
{
    PelCustomMenu menu (5);
    // The third argument sets the height of both fonts and overrides the 10 and 12 they came with.
    menu.lookAndFeel.setFonts (juce::Font (10.0f), juce::Font (12.0f, juce::Font::bold), 18);
    EXPECT_FLOAT_EQ (menu.lookAndFeel.getFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (menu.lookAndFeel.getSecondFont().getHeight(), 18.0f);

    paintItem (menu.lookAndFeel, "Plain");
    // An item 22 high allows 22 / 1.3, about 16.9, which is less than 18. The smaller height is
    // stored in the look, not just used for this one item.
    EXPECT_NEAR (menu.lookAndFeel.getFont().getHeight(), 22.0f / 1.3f, 1.0e-4);
    EXPECT_NEAR (menu.lookAndFeel.getSecondFont().getHeight(), 22.0f / 1.3f, 1.0e-4);
}

TEST (WidgetLook, AfterANonAsciiItemTheMenuKeepsTheDefaultTypeface)
{
    PelCustomMenu menu (5);
    const auto chosen = juce::Font ("Serif", 10.0f, juce::Font::plain);
    menu.lookAndFeel.setFonts (chosen, chosen, 18);

    // The order matters: the non-ASCII item switches the stored typeface, and the plain item after
    // it does not switch it back.
    paintItem (menu.lookAndFeel, juce::String::fromUTF8 ("\xe7\xae\x80\xe4\xbd\x93"));
    paintItem (menu.lookAndFeel, "English");
    EXPECT_EQ (menu.lookAndFeel.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    menu.lookAndFeel.setFonts (chosen, chosen, 18);   // setFonts restores them
    EXPECT_EQ (menu.lookAndFeel.getFont().getTypefaceName(), "Serif");
}
