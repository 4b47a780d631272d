// The shared UI constants: colours, the built-in typefaces and the fonts made from them.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"
#include "app/UiConstants.h"

namespace
{
// Holds references, not copies, so a test can compare the address of a font's typeface with the
// address of the typeface in the same row.
struct FontRow
{
    const SharedTypeface& typeface;
    const SharedFont& font;
    const char* resource;
    const char* family;
};

// The typeface and font tests both loop over these rows, so a row added here is checked by both.
const FontRow fontTable[] = {
    { typefacePlain, fontPlain, "Plain_ttf", "Carlito" },
    { typefaceBold, fontBold, "Bold_ttf", "Carlito" },
    { typefaceSYPlain, fontSYPlain, "Font_SY_Plain_ttf", "Noto Sans CJK SC" },
    { typefaceSYPlainKorean, fontSYPlainKorean, "Font_SY_Plain_Korean_ttf", "Noto Sans CJK KR" },
    { typefaceSYPlainKoreanBold, fontSYPlainKoreanBold, "Font_SY_Plain_Korean_Bold_ttf", "Noto Sans CJK KR" },
    { typefaceSYPlainThai, fontSYPlainThai, "Font_SY_Plain_Thai_ttf", "Loma" },
    { typefaceSYBold, fontSYBold, "Font_SY_Bold_ttf", "Noto Sans CJK SC" },
};

// The character map of a TrueType/OpenType file, read directly: the framework would quietly
// draw a missing character from a system font, which hides a gap in a built-in font.
class CharacterMap
{
public:
    // Walks the table directory to the cmap table, then picks its usable subtables. With length 0
    // every read yields 0, so no table is found and has() answers false for every character.
    CharacterMap (const char* data, int size) : bytes (reinterpret_cast<const juce::uint8*> (data)), length (size)
    {
        const auto tables = u16 (4);
        for (int i = 0; i < tables; ++i)
        {
            // The directory starts after a 12-byte header and each record takes 16 bytes: the tag
            // first, the table's file offset 8 bytes in. Record 2 starts at 44, so its offset is
            // read at 52.
            const auto record = 12 + 16 * i;
            if (juce::String (juce::CharPointer_ASCII (reinterpret_cast<const char*> (bytes + record)), 4) == "cmap")
                cmap = (int) u32 (record + 8);
        }
        if (cmap < 0)
            return;

        const auto subtables = u16 (cmap + 2);
        for (int i = 0; i < subtables; ++i)
        {
            const auto platform = u16 (cmap + 4 + 8 * i);
            const auto encoding = u16 (cmap + 6 + 8 * i);
            // Subtable offsets count from the start of the cmap table, so cmap is added to get a
            // position in the file.
            const auto offset = cmap + (int) u32 (cmap + 8 + 8 * i);
            const auto format = u16 (offset);
            // Format 12 holds 32-bit character codes, format 4 only 16-bit ones. Subtables of
            // other platforms or encodings are passed over, because their codes need not be
            // Unicode. If several qualify, the last one wins.
            if (format == 12 && (platform == 0 || (platform == 3 && encoding == 10)))
                format12 = offset;
            if (format == 4 && (platform == 0 || (platform == 3 && encoding == 1)))
                format4 = offset;
        }
    }

    /** True when the font maps the character to a glyph of its own. */
    bool has (juce::juce_wchar c) const
    {
        // Format 12 is preferred and its answer is final: a character it lacks is not looked up
        // again in format 4.
        if (format12 >= 0)
        {
            const auto groups = u32 (format12 + 12);
            for (juce::uint32 g = 0; g < groups; ++g)
            {
                // After a 16-byte header each 12-byte group holds first character, last character
                // and first glyph. In a group from 0x4e00 whose first glyph is 100, 0x4e05 maps to
                // 105. Glyph 0 is the font's missing-glyph shape, so it counts as absent.
                const auto at = format12 + 16 + 12 * (int) g;
                if ((juce::uint32) c >= u32 (at) && (juce::uint32) c <= u32 (at + 4))
                    return u32 (at + 8) + ((juce::uint32) c - u32 (at)) != 0;
            }
            return false;
        }
        if (format4 < 0 || c > 0xffff)
            return false;

        // The header stores twice the segment count. Four parallel 16-bit arrays follow, with a
        // 2-byte pad after the first. For 3 segments the ends lie at +14, the starts at +22, the
        // deltas at +28 and the range offsets at +34.
        const auto segments = u16 (format4 + 6) / 2;
        const auto ends = format4 + 14;
        const auto starts = ends + 2 * segments + 2;
        const auto deltas = starts + 2 * segments;
        const auto rangeOffsets = deltas + 2 * segments;
        for (int s = 0; s < segments; ++s)
        {
            // Segments are sorted by end, so the first one ending at or after c is the only
            // candidate. If it starts after c, the character falls in a gap.
            if (c > u16 (ends + 2 * s))
                continue;
            const auto start = u16 (starts + 2 * s);
            if (c < start)
                return false;
            const auto delta = u16 (deltas + 2 * s);
            const auto rangeOffset = u16 (rangeOffsets + 2 * s);
            // The delta is added modulo 65536, which lets it act as a negative number: 0x41 with
            // delta 0xffe3 gives 0x10024, masked to glyph 0x24.
            if (rangeOffset == 0)
                return ((c + delta) & 0xffff) != 0;
            // The range offset counts bytes from its own slot in the array. For segment 1, offset
            // 4 and the fourth character of the segment, that is 2 + 4 + 6 = 12 bytes past
            // rangeOffsets.
            const auto glyphAt = rangeOffsets + 2 * s + rangeOffset + 2 * ((int) c - start);
            const auto glyph = u16 (glyphAt);
            // A stored 0 means no glyph and must be tested before the delta is added, which could
            // turn it into a valid-looking number.
            return glyph != 0 && ((glyph + delta) & 0xffff) != 0;
        }
        return false;
    }

    /** True when every character of the text is mapped. */
    bool hasAll (const juce::String& text) const
    {
        // Steps through whole characters, not bytes. An empty text counts as fully mapped.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (! has (*p))
                return false;
        return true;
    }

private:
    // Font files are big-endian, so the high byte comes first. A read that would run past the end
    // gives 0.
    int u16 (int at) const { return at + 2 <= length ? (bytes[at] << 8) | bytes[at + 1] : 0; }
    juce::uint32 u32 (int at) const { return at + 4 <= length ? ((juce::uint32) u16 (at) << 16) | (juce::uint32) u16 (at + 2) : 0; }

    const juce::uint8* bytes;
    int length;
    // -1 marks a table that was not found; 0 could not, being a possible position.
    int cmap = -1, format4 = -1, format12 = -1;
};

// The map keeps a pointer into the embedded resource and copies nothing. An unknown resource name
// gives an empty map.
CharacterMap characterMapOf (const SharedTypeface& typeface)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (typeface.getResourceName(), size);
    return CharacterMap (data, data == nullptr ? 0 : size);
}

bool hasGlyphs (const SharedTypeface& typeface, const juce::String& text)
{
    return characterMapOf (typeface).hasAll (text);
}
} // namespace

TEST (ResourceFonts, ColoursHaveTheirValues)
{
    EXPECT_EQ (colourDarkGrey.getARGB(), 0xff333333u);
    EXPECT_EQ (colourLightGrey.getARGB(), 0xffddddddu);
    EXPECT_EQ (colourWhite.getARGB(), 0xffffffffu);
    EXPECT_EQ (colourGrey.getARGB(), 0xff9e9e9eu);
    EXPECT_EQ (colourOrange.getARGB(), 0xfffba800u);
    EXPECT_EQ (colourSilver.getARGB(), 0xffb4b4b4u);
    EXPECT_EQ (colourYellow.getARGB(), 0xfff4cc10u);
    EXPECT_EQ (colourCharcoal.getARGB(), 0xff4a4a4au);
}

TEST (ResourceFonts, EveryTypefaceIsMadeFromItsBuiltInFont)
{
    for (const auto& row : fontTable)
    {
        EXPECT_STREQ (row.typeface.getResourceName(), row.resource);
        int size = 0;
        ASSERT_NE (BinaryData::getNamedResource (row.resource, size), nullptr) << row.resource;
        auto face = row.typeface.get();
        ASSERT_NE (face, nullptr) << row.resource;
        EXPECT_EQ (face->getName(), row.family) << row.resource;
        // Compares the pointers, so a second call must return the very same object.
        EXPECT_EQ (face, row.typeface.get()) << "a typeface is made once";
        EXPECT_EQ (&row.font.getTypeface(), &row.typeface);
    }
}

TEST (ResourceFonts, FontsStartAtHeightFourteenAndChangesStayWithTheCopy)
{
    for (const auto& row : fontTable)
    {
        juce::Font mine = row.font;
        EXPECT_FLOAT_EQ (mine.getHeight(), 14.0f) << row.resource;
        EXPECT_EQ (mine.getTypefacePtr(), row.typeface.get()) << row.resource;

        // juce::Font shares its state between copies until one is changed, so this must detach
        // mine from row.font.
        mine.setHeight (25.0f);
        EXPECT_FLOAT_EQ (mine.getHeight(), 25.0f);
        EXPECT_FLOAT_EQ (juce::Font (row.font).getHeight(), 14.0f) << "another user's copy is untouched";
        EXPECT_FLOAT_EQ (row.font.withHeight (17.0f).getHeight(), 17.0f);
    }
}

TEST (ResourceFonts, TheTwoKoreanFontsAreTheSameFile)
{
    int plainSize = 0, boldSize = 0;
    const auto* plain = BinaryData::getNamedResource ("Font_SY_Plain_Korean_ttf", plainSize);
    const auto* bold = BinaryData::getNamedResource ("Font_SY_Plain_Korean_Bold_ttf", boldSize);
    ASSERT_NE (plain, nullptr);
    ASSERT_NE (bold, nullptr);
    // Must stop the test on unequal sizes, since memcmp below reads plainSize bytes from both.
    ASSERT_EQ (plainSize, boldSize);
    EXPECT_EQ (std::memcmp (plain, bold, (size_t) plainSize), 0);
}

TEST (ResourceFonts, EachFontHasTheLettersOfItsLanguages)
{
    struct Case
    {
        const SharedTypeface& typeface;
        juce::String text;
    };
    const Case cases[] = {
        { typefacePlain, "Please Connect The Modeler With USB" },
        { typefaceBold, "Preset Saved Successfully!" },
        { typefaceSYPlain, juce::String::fromUTF8 ("确定 確定 Réglages Löschen Удалить") },
        { typefaceSYBold, juce::String::fromUTF8 ("保存 儲存 Aceptar") },
        { typefaceSYPlainKorean, juce::String::fromUTF8 ("확인 저장 OK") },
        { typefaceSYPlainThai, juce::String::fromUTF8 ("ภาษาไทย Thai") },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (hasGlyphs (c.typeface, c.text.removeCharacters (" "))) << c.typeface.getResourceName() << ": " << c.text;
    }

    // The Latin font has no Chinese and the Chinese subset only the characters in use.
    EXPECT_FALSE (hasGlyphs (typefacePlain, juce::String::fromUTF8 ("确")));
    // The two negative checks show that the lookup can also answer no.
    EXPECT_FALSE (hasGlyphs (typefaceSYPlain, juce::String::fromUTF8 ("龘")));
}

TEST (ResourceFonts, EveryCharacterOfTheLanguageFilesHasAGlyph)
{
    struct Case
    {
        const char* file;
        const SharedTypeface& typeface;
        bool thaiAndLatinOnly = false;
    };
    // The Thai font has Thai and Latin letters only; the names of other languages that a Thai
    // text may quote in their own script are drawn by the framework's fallback font.
    const Case cases[] = {
        { "language_cn_txt", typefaceSYPlain },      { "language_ft_txt", typefaceSYPlain },
        { "language_french_txt", typefaceSYPlain },   { "language_german_txt", typefaceSYPlain },
        { "language_italian_txt", typefaceSYPlain },  { "language_spanish_txt", typefaceSYPlain },
        { "language_russian_txt", typefaceSYPlain },  { "language_korean_txt", typefaceSYPlainKorean },
        { "language_cn_txt", typefaceSYBold },       { "language_thai_txt", typefaceSYPlainThai, true },
    };
    for (const auto& c : cases)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource (c.file, size);
        if (data == nullptr)
            continue; // the language files arrive separately; once they exist they are checked

        // Only the translations count: the keys are ASCII and the Thai font covers Thai only.
        juce::StringArray lines;
        lines.addLines (juce::String::fromUTF8 (data, size));
        juce::String missing;
        // Built once per file, so the font's tables are not parsed again for each character.
        const auto map = characterMapOf (c.typeface);
        for (auto& line : lines)
        {
            // Takes what follows the first equals sign: "Save"="保存" gives 保存. A line without one
            // gives an empty text and is skipped.
            const auto text = line.fromFirstOccurrenceOf ("=", false, false).unquoted();
            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const juce::String ch = juce::String::charToString (*p);
                const bool thaiOrLatin = (*p >= 0x0e00 && *p <= 0x0e7f) || *p < 0x80;
                if (c.thaiAndLatinOnly && ! thaiOrLatin)
                    continue;
                // Spaces and control characters need no glyph. Each missing character is listed
                // once, however often it occurs.
                if (*p > ' ' && ! missing.contains (ch) && ! map.has (*p))
                    missing << ch;
            }
        }
        EXPECT_TRUE (missing.isEmpty()) << c.file << " with " << c.typeface.getResourceName() << " lacks: " << missing;
    }
}
