/*
 * Checks the text helpers: splitting a string at a separator, filtering names down to permitted
 * characters, filling the numeric fields of an impulse response WAV header and choosing the image
 * suffix for a language number. The helpers are independent of one another and keep no state
 * between these tests. Most cases are tables of input and expected result, with SCOPED_TRACE
 * naming the input that failed.
 */
#include <gtest/gtest.h>

#include "app/core/CommonText.h"

#include <array>
#include <cstring>

namespace
{
// Builds strings from UTF-8 bytes explicitly, because JUCE's constructor from a plain char pointer
// is meant for ASCII text.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

TEST (CommonText, SplitStringKeepsEmptyPiecesAndTheLastPiece)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<const char*> pieces;
    };
    // A text with n separators gives n + 1 pieces, also when separators touch or stand at the end.
    // In "aaaa" the search for "aa" goes on after the match, finding two and so giving three
    // pieces.
    const Case cases[] = {
        { "2.6.10.9", ".", { "2", "6", "10", "9" } },
        { "1.0", ".", { "1", "0" } },
        { ".", ".", { "", "" } },
        { "", ".", { "" } },
        { "no separator", ".", { "no separator" } },
        { "ends.", ".", { "ends", "" } },
        { "a..b", ".", { "a", "", "b" } },
        { "KR58 MKII  x", " ", { "KR58", "MKII", "", "x" } },
        { "aaaa", "aa", { "", "", "" } },       // no overlap
        { "x--y--", "--", { "x", "y", "" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto pieces = CommonText::splitString (c.text, c.separator);
        // The count is asserted before the loop, since a surplus piece would index past the end of
        // the expected list.
        ASSERT_EQ (pieces.size(), (int) c.pieces.size());
        for (int i = 0; i < pieces.size(); ++i)
            EXPECT_EQ (pieces[i], juce::String (c.pieces[(size_t) i]));
    }
}

TEST (CommonText, SplitStringWorksOnUtf8Text)
{
    const auto pieces = CommonText::splitString (utf8 ("\xe9\x9f\xb3\xe8\x89\xb2.\xc3\xa9t\xc3\xa9"), ".");
    ASSERT_EQ (pieces.size(), 2);
    EXPECT_EQ (pieces[0], utf8 ("\xe9\x9f\xb3\xe8\x89\xb2"));
    EXPECT_EQ (pieces[1], utf8 ("\xc3\xa9t\xc3\xa9"));

    // The separator is itself a two-byte character and must be matched whole. The literal is
    // broken before the b because a hex escape would otherwise swallow it as a further digit.
    const auto atMultiByte = CommonText::splitString (utf8 ("a\xc2\xb7" "b\xc2\xb7"), "\xc2\xb7");
    ASSERT_EQ (atMultiByte.size(), 3);
    EXPECT_EQ (atMultiByte[1], "b");
}

TEST (CommonText, SplitStringWithEmptySeparatorGivesTheWholeText)
{
    EXPECT_EQ (CommonText::splitString ("abc", ""), juce::StringArray ("abc"));
    // A null separator is treated like an empty one: there is nothing to search for, so the text
    // comes back as a single piece.
    EXPECT_EQ (CommonText::splitString ("abc", nullptr), juce::StringArray ("abc"));
}

TEST (CommonText, FiltersKeepOnlyTheirCharacters)
{
    struct Case
    {
        juce::String (*filter) (const juce::String&);
        const char* input;
        const char* expected;
    };
    // The filters differ in small ways: the underscore survives in file names but not in preset or
    // upper-case names, and the file name filter drops the slash yet keeps the colon. The
    // printable filter keeps both slashes and removes control characters.
    const Case cases[] = {
        { CommonText::filterPresetNameCharacters, "My #Lead (v2)", "My Lead v2" },
        { CommonText::filterPresetNameCharacters, "Hi! A&B, it's -x.: ok? @me_/", "Hi! A&B, it's -x.: ok? @me" },
        { CommonText::filterPrintableCharacters, "tab\there~\x7f\x1f", "tabhere~" },
        { CommonText::filterPrintableCharacters, "a/b\\c:d", "a/b\\c:d" },
        { CommonText::filterFileNameCharacters, "dir/ir_1 v2.wav:", "dirir_1 v2.wav:" },
        { CommonText::filterFileNameCharacters, "a!b?c@d", "abcd" },
        { CommonText::filterUpperCaseName, "Clean #1 - a.b:c_d", "CLEAN 1 - A.B:CD" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        EXPECT_EQ (c.filter (c.input), juce::String (c.expected));
    }
}

TEST (CommonText, EveryFilterDropsCharactersAbove126)
{
    // é, CJK, Cyrillic, Thai, an emoji (outside the basic plane) and DEL.
    const auto input = utf8 ("A\xc3\xa9" "B\xe9\x9f\xb3" "C\xd0\x96" "D\xe0\xb8\x81" "E\xf0\x9f\x8e\xb8" "F\x7f");

    // The letters between the foreign characters are capitals already, so the upper-casing filter
    // must give the same result as the others.
    for (auto filter : { CommonText::filterPresetNameCharacters, CommonText::filterPrintableCharacters,
                         CommonText::filterFileNameCharacters, CommonText::filterUpperCaseName })
        EXPECT_EQ (filter (input), "ABCDEF");
}

TEST (CommonText, IRWavHeaderGetsTheFixedNumbersLittleEndian)
{
    std::array<juce::uint8, CommonText::irWavHeaderSize> header {};
    // The filler makes a byte that was not written recognisable; with zeros, a missed zero byte
    // would go unnoticed.
    header.fill (0xAA);
    std::memcpy (header.data(), "RIFF", 4);

    CommonText::fillIRWavHeader (header.data());

    // The numbers depend on one another: 6144 data bytes plus 36 give 6180, and 48000 frames of 3
    // bytes give 144000 bytes per second. A change to one format value has to be carried through
    // to the others.
    const std::array<std::pair<int, std::vector<juce::uint8>>, 7> fields { {
        { 4, { 0x24, 0x18, 0x00, 0x00 } },  // 6180
        { 22, { 0x01, 0x00 } },             // mono
        { 24, { 0x80, 0xBB, 0x00, 0x00 } }, // 48000
        { 28, { 0x80, 0x32, 0x02, 0x00 } }, // 144000
        { 32, { 0x03, 0x00 } },             // 3 bytes per frame
        { 34, { 0x18, 0x00 } },             // 24 bits
        { 40, { 0x00, 0x18, 0x00, 0x00 } }, // 6144
    } };

    for (const auto& [offset, bytes] : fields)
        for (size_t i = 0; i < bytes.size(); ++i)
            EXPECT_EQ (header[(size_t) offset + i], bytes[i]) << "offset " << offset + (int) i;

    // The caller's fields are left alone.
    EXPECT_EQ (std::memcmp (header.data(), "RIFF", 4), 0);
    for (int untouched : { 8, 12, 16, 20, 36 })
        EXPECT_EQ (header[(size_t) untouched], 0xAA) << untouched;

    CommonText::fillIRWavHeader (nullptr); // harmless
}

TEST (CommonText, LanguageImageSuffixes)
{
    const char* expected[] = { "_png",        "_CN_png",    "_FT_png",     "_French_png",  "_German_png",
                               "_Italian_png", "_Korean_png", "_Spanish_png", "_png",        "_Russian_png" };
    // Language numbers start at 1 and the array at 0, hence the shift.
    for (int id = 1; id <= 10; ++id)
        EXPECT_EQ (CommonText::getLanguageImageSuffix (id), juce::String (expected[id - 1])) << id;

    EXPECT_EQ (CommonText::getLanguageImageSuffix (9), CommonText::getLanguageImageSuffix (1));

    // Numbers outside 1 to 10 fall back to the plain suffix, including negative ones and the
    // largest int, so they must not be used as an index.
    for (int outside : { 0, 11, -1, 255, 0x7fffffff })
        EXPECT_EQ (CommonText::getLanguageImageSuffix (outside), "_png") << outside;
}
