/*
 * Pins down the byte layout and naming rule of the records built by makeModelInfo, and the
 * conversions between UTF-8 and UTF-16 paths. The expected values are spelled out as bytes, so a
 * shifted field or a changed cut shows up directly.
 */
#include "ModelFileTestSupport.h"

#include "models/ModelInfoRecord.h"
#include "models/ModelPaths.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace modelfiles;

namespace
{
// Takes the whole field including zeros, because a name that fills it has no terminator and
// reading it as a C string would run on.
std::string nameField (const ModelInfoRecord& record)
{
    return std::string (record.name, sizeof (record.name));
}
} // namespace

TEST (ModelInfoRecord, RenderedModelRecordHasTheFixedBytes)
{
    const auto record = makeModelInfo ("x/Clean.nam", ModelKindRenderedNam, 1.0f);
    uint8_t bytes[112];
    std::memcpy (bytes, &record, sizeof (bytes));

    // Starts from zeros, so the comparison also requires every byte not set below to be zero.
    std::vector<uint8_t> expected (112, 0);
    std::memcpy (expected.data(), "Clean", 5);
    expected[33] = 1;
    // 1.0f, the value passed in above, as a little-endian 32-bit float.
    const uint8_t one[4] = { 0x00, 0x00, 0x80, 0x3F };
    std::memcpy (expected.data() + 52, one, 4);
    std::memset (expected.data() + 100, 0x32, 5);
    EXPECT_EQ (std::vector<uint8_t> (bytes, bytes + 112), expected);
}

TEST (ModelInfoRecord, NameRuleKeepsWholeCharactersWithinTheCharacterCount)
{
    struct Case
    {
        std::string path;
        std::string field;
    };
    // The name is cut to as many bytes as it has characters, even when the field has room for
    // more. The literals are split after \xA9 because the hex escape would otherwise swallow the
    // following c, d, e and f.
    const Case cases[] = {
        // 33 ASCII characters: the first 32, no terminating zero.
        { "/m/" + std::string (33, 'a') + ".nam", std::string (32, 'a') },
        // 9 characters, 10 bytes, the cut falls after an ASCII character: the first 9 bytes.
        { "/m/ab\xC3\xA9" "cdefgh.nam", std::string ("ab\xC3\xA9" "cdefg") + std::string (23, '\0') },
        // 9 characters, 10 bytes, the cut would split the last character: it is left out.
        { "/m/abcdefgh\xC3\xA9.nam", std::string ("abcdefgh") + std::string (24, '\0') },
        // Only the text after the last dot is the extension.
        { "/m/a.b.nam", std::string ("a.b") + std::string (29, '\0') },
        { "/m/noextension", std::string ("noextension") + std::string (21, '\0') },
        { "/m/.nam", std::string (32, '\0') },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nameField (makeModelInfo (c.path, ModelKindToneImage, 0.0f)), c.field) << c.path;
}

TEST (ModelInfoRecord, DeepImageRecordHasNoTagOrSlotUntilFilled)
{
    const auto record = makeModelInfo ("/m/deep.bin", ModelKindDeepImage, 0.0f);
    EXPECT_EQ (record.kind, 2);
    EXPECT_EQ (record.slotCount, 0);
    EXPECT_EQ (record.versionTag[0], 0);
    EXPECT_EQ (record.slotValues[0], 0.0f);
}

TEST (ModelInfoRecord, Utf16PathsConvertBothWays)
{
    const std::string text = "/tmp/caf\xC3\xA9/\xF0\x9F\x8E\xB8.nam";
    const auto utf16 = utf8ToUtf16 (text);
    // The text is 19 bytes long and converts to 16 units.
    EXPECT_EQ (utf16.size(), text.size() - 1 - 2); // é: 2 bytes -> 1 unit; the guitar: 4 bytes -> 2 units
    EXPECT_EQ (utf16ToUtf8 (utf16.c_str()), text);
    EXPECT_EQ (utf16ToUtf8 (utf16), text);
    EXPECT_EQ (utf16ToUtf8 (nullptr), "");

    // 0xD800 has no partner here, so it becomes the replacement character U+FFFD, which is EF BF
    // BD in UTF-8. The invalid byte 0xFF below turns into the same character.
    const char16_t loneSurrogate[] = { u'a', 0xD800, u'b', 0 };
    EXPECT_EQ (utf16ToUtf8 (loneSurrogate), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ (utf8ToUtf16 ("a\xFF" "b"), (std::u16string { u'a', 0xFFFD, u'b' }));
}
