#pragma once

#include "core/PortNames.h"

#include <juce_graphics/juce_graphics.h>

/** Colours every widget and panel takes its colours from. */
inline const juce::Colour colourDarkGrey { 0xff333333 };
inline const juce::Colour colourLightGrey { 0xffdddddd };
inline const juce::Colour colourWhite { 0xffffffff };
inline const juce::Colour colourGrey { 0xff9e9e9e };
inline const juce::Colour colourOrange { 0xfffba800 };
inline const juce::Colour colourSilver { 0xffb4b4b4 };
inline const juce::Colour colourYellow { 0xfff4cc10 };
inline const juce::Colour colourCharcoal { 0xff4a4a4a };

/** A typeface made from the bytes of one built-in font resource, created on first use and
    shared by every user (a typeface never changes). Any thread. */
class SharedTypeface
{
public:
    /** resourceName is the built-in resource holding the font file, e.g. "Plain_ttf". */
    explicit constexpr SharedTypeface (const char* resourceName) noexcept : name (resourceName) {}

    /** The typeface; null only when the resource is missing from the build. */
    juce::Typeface::Ptr get() const;

    /** Same as get(), so a SharedTypeface can be passed where a Typeface::Ptr is wanted. */
    operator juce::Typeface::Ptr() const { return get(); }

    /** The built-in resource the typeface is made from. */
    const char* getResourceName() const noexcept { return name; }

private:
    const char* name;
};

/** One of the shared fonts: every use hands out a fresh juce::Font (height 14) made from its
    typeface, so whoever changes the height or style changes only their own copy.

        juce::Font title = fontBold;           // a copy, height 14
        title.setHeight (20.0f);               // fontBold itself stays as it is
        label.setFont (fontPlain.withHeight (17.0f));
*/
class SharedFont
{
public:
    /** A font of the given typeface. */
    explicit constexpr SharedFont (const SharedTypeface& face) noexcept : typeface (&face) {}

    /** A new font of the typeface at the default height of 14. */
    juce::Font get() const;

    /** Same as get(): copying a shared font gives a font of one's own. */
    operator juce::Font() const { return get(); }

    /** A new font of the typeface at the given height. */
    juce::Font withHeight (float height) const { return get().withHeight (height); }

    /** The typeface the font is made from. */
    const SharedTypeface& getTypeface() const noexcept { return *typeface; }

private:
    const SharedTypeface* typeface;
};

/** Typefaces made from the built-in fonts. */
inline constexpr SharedTypeface typefacePlain { "Plain_ttf" };
inline constexpr SharedTypeface typefaceBold { "Bold_ttf" };
inline constexpr SharedTypeface typefaceSYPlain { "Font_SY_Plain_ttf" };
inline constexpr SharedTypeface typefaceSYPlainKorean { "Font_SY_Plain_Korean_ttf" };
inline constexpr SharedTypeface typefaceSYPlainKoreanBold { "Font_SY_Plain_Korean_Bold_ttf" };
inline constexpr SharedTypeface typefaceSYPlainThai { "Font_SY_Plain_Thai_ttf" };
inline constexpr SharedTypeface typefaceSYBold { "Font_SY_Bold_ttf" };

/** Fonts of height 14, one per typeface. Latin text: fontPlain/fontBold; Korean: the SY Korean
    fonts; Thai: fontSYPlainThai; both Chinese and the other languages: fontSYPlain/fontSYBold. */
inline constexpr SharedFont fontPlain { typefacePlain };
inline constexpr SharedFont fontBold { typefaceBold };
inline constexpr SharedFont fontSYPlain { typefaceSYPlain };
inline constexpr SharedFont fontSYPlainKorean { typefaceSYPlainKorean };
inline constexpr SharedFont fontSYPlainKoreanBold { typefaceSYPlainKoreanBold };
inline constexpr SharedFont fontSYPlainThai { typefaceSYPlainThai };
inline constexpr SharedFont fontSYBold { typefaceSYBold };

/** Drops the shared typefaces (fonts already handed out keep theirs). The application calls it
    at shutdown, once no window is left; a later use creates them again. Message thread. */
void releaseSharedTypefaces();
