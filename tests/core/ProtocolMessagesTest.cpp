// Request messages of the KR family, byte for byte, and the settings file.

#include <gtest/gtest.h>

#include "protocol/AppPreferences.h"
#include "protocol/ProtocolMessages.h"
#include "protocol/UserDataKR58.h"
#include "support/Waits.h"
#include "transport/DataFile.h"

using namespace sysex;

namespace
{
// Compares what the krmessages builders return with literal byte lists, then drives UserDataKR58
// against a real settings file on disk. The expected lists go through this helper, which narrows
// int values to bytes so that hex numbers, characters and loop counters can share one list. Longer
// payloads are checked by length, head and decoded content instead. The preference tests share one
// file and one UserDataKR58 instance, so their fixture discards both around each test, and a test
// stores its bytes before it first asks for the instance.
Bytes bytes (std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values)
        b.push_back (static_cast<uint8_t> (v));
    return b;
}

TEST (Messages, ApplicationVersionForTheProgramsVersion)
{
    // Each dotted number becomes one data byte, so 10 travels as 0x0A, and zeros pad the message
    // to 15 bytes.
    EXPECT_EQ (krmessages::applicationVersion ("2.6.10.9"),
               bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x62, 0x01, 0x02, 0x06, 0x0A, 0x09, 0x00, 0x00, 0x00, 0x00, 0xF7 }));
    // Exactly four numbers are required. Three or five give an empty message rather than a padded
    // or shortened one.
    EXPECT_TRUE (krmessages::applicationVersion ("2.6.10").empty());
    EXPECT_TRUE (krmessages::applicationVersion ("2.6.10.9.1").empty());
}

TEST (Messages, TempoAndDeviceState)
{
    // Data bytes between 0xF0 and 0xF7 must stay below 0x80, so the caller splits the tempo into
    // seven-bit halves: 120 gives 0 and 0x78, while 480 gives 3 and 0x60, since 3 * 128 + 96 =
    // 480.
    EXPECT_EQ (krmessages::setTempo (120 >> 7, 120 & 0x7F, 3),
               bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x03, 0x01, 0x00, 0x78, 0x03, 0, 0, 0, 0, 0, 0xF7 }));
    EXPECT_EQ (krmessages::setTempo (480 >> 7, 480 & 0x7F, 0),
               bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x03, 0x01, 0x03, 0x60, 0x00, 0, 0, 0, 0, 0, 0xF7 }));
    EXPECT_EQ (krmessages::setDeviceState (127, 4),
               bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x15, 0x01, 0x7F, 0x04, 0, 0, 0, 0, 0, 0, 0xF7 }));
}

TEST (Messages, PresetRequestsPerModel)
{
    // A KR58 preset is requested part by part: byte 6 holds the preset number and byte 7 the part,
    // 0 to 2. The size is asserted before the loop because the loop indexes the vector.
    const auto kr58 = krmessages::getPreset (kr58Model(), 5);
    ASSERT_EQ (kr58.size(), 3u);
    for (uint8_t p = 0; p < 3; ++p)
        EXPECT_EQ (kr58[p], bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0B, 0x00, 5, p, 0, 0, 0, 0, 0, 0, 0xF7 }));

    EXPECT_EQ (krmessages::getPreset (kr212Model(), 40),
               std::vector<Bytes> { bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0B, 0x00, 40, 0, 0, 0, 0, 0, 0, 0, 0xF7 }) });

    const auto current = krmessages::getCurrentPreset (kr58Model());
    ASSERT_EQ (current.size(), 3u);
    EXPECT_EQ (current[2], bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0C, 0x00, 0, 2, 0, 0, 0, 0, 0, 0, 0xF7 }));
    // The KR212 asks for its current preset with a bare seven-byte message, without the part
    // number and zero padding that the KR58 form has.
    EXPECT_EQ (krmessages::getCurrentPreset (kr212Model()),
               std::vector<Bytes> { bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0C, 0x00, 0xF7 }) });
}

TEST (Messages, PresetWritesCarryEachPartPairCoded)
{
    // 426 bytes are three parts of 142. The pattern i * 7 soon passes 0x7F (i = 19 gives 0x85), so
    // the data could not travel as plain MIDI data bytes and the pair coding is really exercised.
    std::vector<uint8_t> preset (426);
    for (size_t i = 0; i < preset.size(); ++i)
        preset[i] = static_cast<uint8_t> (i * 7);

    const auto messages = krmessages::writePreset (kr58Model(), CMD_PRESET, 9, preset.data());
    ASSERT_EQ (messages.size(), 3u);
    for (int p = 0; p < 3; ++p)
    {
        const auto& m = messages[static_cast<size_t> (p)];
        // 142 bytes make 71 pairs of three coded bytes each, so 8 head bytes + 213 + the closing
        // 0xF7 = 222.
        ASSERT_EQ (m.size(), 222u);
        EXPECT_EQ (Bytes (m.begin(), m.begin() + 8), bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0B, 0x01, 9, p }));
        uint8_t part[142];
        // Decoding the payload and comparing it with the matching 142-byte slice checks both the
        // coding and that part p starts at p * 142.
        wordsFrom7Bit (m.data() + 8, part, 142);
        EXPECT_TRUE (std::equal (part, part + 142, preset.begin() + p * 142));
        EXPECT_EQ (m.back(), 0xF7);
    }

    const auto kr212 = krmessages::writePreset (kr212Model(), CMD_PRESET, 3, preset.data());
    ASSERT_EQ (kr212.size(), 1u);
    // A single-part preset has no part byte: 7 head bytes + 63 pairs * 3 + the closing 0xF7 = 197
    // for its 126 bytes.
    EXPECT_EQ (kr212[0].size(), 197u);
    EXPECT_EQ (kr212[0][6], 3);
}

TEST (Messages, RenameSendsExactlySixteenNameBytes)
{
    const uint8_t name[] = { 'C', 'l', 'e', 'a', 'n' };
    const auto m = krmessages::setPresetName (kr58Model(), 12, name, 5);
    EXPECT_EQ (m, bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x12, 0x01, 12, 'C', 'l', 'e', 'a', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7 }));

    // A name longer than the field is cut to 16 bytes, so the message keeps its length of 7 + 16 +
    // 1 = 24.
    const uint8_t longName[20] = { 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'y', 'y', 'y', 'y' };
    EXPECT_EQ (krmessages::setPresetName (kr58Model(), 0, longName, 20).size(), 24u);
}

//==============================================================================
TEST (Messages, SystemBlockTravelsAsBytePairs)
{
    std::vector<uint8_t> block (26);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8_t> (0xF0 + i);

    const auto m = krmessages::setSystemSet (block.data(), 26);
    ASSERT_EQ (m.size(), 46u);
    EXPECT_EQ (Bytes (m.begin(), m.begin() + 6), bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x14, 0x01 }));
    for (int k = 0; k < 13; ++k)
    {
        // Each pair is read high byte first as a 16-bit value and sent as 2, 7 and 7 bits. The
        // first pair, 0xF0F1, becomes 0x03, 0x61, 0x71.
        const unsigned v = block[static_cast<size_t> (2 * k)] * 256u + block[static_cast<size_t> (2 * k + 1)];
        EXPECT_EQ (m[static_cast<size_t> (6 + 3 * k)], v >> 14);
        EXPECT_EQ (m[static_cast<size_t> (7 + 3 * k)], (v >> 7) & 0x7F);
        EXPECT_EQ (m[static_cast<size_t> (8 + 3 * k)], v & 0x7F);
    }
    EXPECT_EQ (m.back(), 0xF7);

    // The length follows the block size: 22 bytes are 11 pairs, giving 6 + 33 + 1 = 40.
    EXPECT_EQ (krmessages::setSystemSet (block.data(), 22).size(), 40u);
}

TEST (Messages, ControllerTableTravelsRawPerModel)
{
    for (auto [size, length] : { std::pair<int, size_t> { 86, 93 }, { 89, 96 }, { 92, 99 } })
    {
        std::vector<uint8_t> table (static_cast<size_t> (size));
        // The values run down from 127 to 36 at the lowest in the largest table, so each fits in
        // seven bits and can be sent uncoded.
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<uint8_t> (127 - i);
        const auto m = krmessages::setMidiSet (table.data(), size);
        ASSERT_EQ (m.size(), length);
        EXPECT_EQ (m[4], 0x0F);
        EXPECT_EQ (m[5], 0x01);
        EXPECT_TRUE (std::equal (table.begin(), table.end(), m.begin() + 6));
    }
}

TEST (Messages, PedalSettingsSplitTheExpressionBytesIntoNibbles)
{
    uint8_t part[142] {};
    const uint8_t group[9] = { 0x21, 0x0D, 0x0E, 0x25, 0x16, 0x00, 0x64, 0x05, 0x50 };
    std::copy (group, group + 9, part + 122);

    // The bytes at offsets 125 and 126 go out low nibble first: 0x25 becomes 0x05, 0x02 and 0x16
    // becomes 0x06, 0x01. The bytes before and after them are not split.
    EXPECT_EQ (krmessages::setPedalSet (part, 122),
               bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x13, 0x01, 0x21, 0x0D, 0x0E, 0x05, 0x02, 0x06, 0x01, 0x00, 0x00, 0x64, 0x05, 0x50, 0xF7 }));
}

TEST (Messages, PedalReplyTakesBackOnlyBitZeroOfEachHighNibble)
{
    const auto reply = bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x13, 0x02, 1, 2, 3, 0x05, 0x03, 0x06, 0x00, 2, 9, 8, 7, 6, 0xF7 });
    uint8_t part[142] {};
    krmessages::storePedalReply (part, 122, reply.data());
    EXPECT_EQ (part[122], 1);
    // Of the high nibble 0x03 only bit 0 is kept, so the result is 0x10 + 0x05 = 0x15 and not
    // 0x35.
    EXPECT_EQ (part[125], 0x15);
    EXPECT_EQ (part[126], 0x06);
    // The reply's 2 after the nibble pairs is passed over; offset 127 takes the 9 that follows it.
    EXPECT_EQ (part[127], 9);
    EXPECT_EQ (part[130], 6);
}

TEST (Messages, LooperDrumAndModuleLink)
{
    const uint8_t looper[4] = { 10, 1, 1, 0 };
    EXPECT_EQ (krmessages::setLoopSet (looper),
               bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x18, 0x01, 10, 1, 1, 0, 0, 0, 0, 0, 0xF7 }));

    const uint8_t drum[8] = { 1, 4, 50, 60, 70, 80, 0, 120 };
    EXPECT_EQ (krmessages::setDrumSet (drum), bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x19, 0x01, 1, 4, 50, 60, 70, 80, 0, 120, 0xF7 }));

    const uint8_t order[12] = { 5, 0, 1, 2, 3, 9, 4, 10, 6, 7, 8, 11 };
    // The first argument is sent last: the twelve order bytes come directly after the head, then
    // 0x12.
    EXPECT_EQ (krmessages::setModuleLink (0x12, order),
               bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x0D, 0x01, 5, 0, 1, 2, 3, 9, 4, 10, 6, 7, 8, 11, 0x12, 0xF7 }));
}

TEST (Messages, NeuralSlotInfoRequestIs177Bytes)
{
    const auto m = krmessages::neuralSlotInfoRequest (0, 1, 4);
    ASSERT_EQ (m.size(), 177u);
    EXPECT_EQ (Bytes (m.begin(), m.begin() + 9), bytes ({ 0xF0, 0x43, 0x58, 0x70, 0x58, 0x00, 0x00, 0x02, 0x10 }));
    // Between the nine head bytes and the closing 0xF7 lie 167 zeros, which makes up the 177.
    EXPECT_TRUE (std::all_of (m.begin() + 9, m.end() - 1, [] (uint8_t b) { return b == 0; }));
    EXPECT_EQ (m.back(), 0xF7);
}

//==============================================================================
class PreferencesFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Dropping the instance makes the next getInstance() build a new one, which reads the file
        // as the test left it.
        UserDataKR58::deleteInstance();
        file().deleteFile();
    }

    void TearDown() override
    {
        UserDataKR58::deleteInstance();
        file().deleteFile();
    }

    static juce::File file()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
            .getChildFile (appPreferencesFile::folder)
            .getChildFile (appPreferencesFile::fileName);
    }

    static void store (const juce::String& key, std::initializer_list<uint8_t> data)
    {
        std::vector<uint8_t> d (data);
        // A failed ASSERT_TRUE leaves only this helper, not the calling test, which is also why
        // the helper returns void.
        ASSERT_TRUE (DataFile::save (key, d.data(), static_cast<int> (d.size()), file()));
    }

    static std::vector<uint8_t> storedBytes()
    {
        // The 0xAA filler differs from the defaults 0x00 and 0xFF, so a byte counted as loaded but
        // never written would show up in a comparison.
        uint8_t b[2] = { 0xAA, 0xAA };
        const int n = DataFile::load (appPreferencesFile::key, b, 2, file());
        // A negative count from load gives an empty vector, so comparisons also tell a failed or
        // short load from two stored bytes.
        return n < 0 ? std::vector<uint8_t> {} : std::vector<uint8_t> (b, b + n);
    }
};

TEST_F (PreferencesFile, FirstStateObjectWritesTheDefaultFile)
{
    const auto prefs = *UserDataKR58::getInstance()->getAppPreferences();
    EXPECT_EQ (prefs.bytes[0], 0);
    EXPECT_EQ (prefs.bytes[1], 0xFF);
    EXPECT_EQ (file().getSize(), 30);
    EXPECT_EQ (storedBytes(), (std::vector<uint8_t> { 0x00, 0xFF }));
}

TEST_F (PreferencesFile, StoredKnobModeAndLanguageAreRead)
{
    store (appPreferencesFile::key, { 0x01, 0x05 });
    const auto prefs = *UserDataKR58::getInstance()->getAppPreferences();
    EXPECT_EQ (prefs.bytes[0], AppPreferences::KNOB_ROUND);
    EXPECT_EQ (prefs.getChosenLanguage(), LANGUAGE_GERMAN);
}

TEST_F (PreferencesFile, LanguageByteOutsideTheTenLanguagesReadsAsNoneChosen)
{
    // 0x00 and 0x0B lie just outside the valid range 1 to 10, and 0xFE just below the 0xFF that
    // marks no choice.
    for (uint8_t language : { 0x00, 0x0B, 0x7F, 0xFE })
    {
        UserDataKR58::deleteInstance();
        store (appPreferencesFile::key, { 0x01, language });
        const auto prefs = *UserDataKR58::getInstance()->getAppPreferences();
        EXPECT_EQ (prefs.bytes[1], AppPreferences::noLanguage) << int (language);
        EXPECT_EQ (prefs.getChosenLanguage(), 0) << int (language);
        // Reading also rewrites the file: the language is reset to 0xFF on disk while the valid
        // knob mode stays.
        EXPECT_EQ (storedBytes(), (std::vector<uint8_t> { 0x01, 0xFF })) << int (language);
    }
}

TEST_F (PreferencesFile, ForeignKeyIsReplacedByTheDefaults)
{
    // A key other than the expected one discards the whole record, so even the valid knob mode
    // 0x01 is not taken over.
    store ("Dudxfknal ilqtzb", { 0x01, 0x03 });
    const auto prefs = *UserDataKR58::getInstance()->getAppPreferences();
    EXPECT_EQ (prefs.bytes[0], 0);
    EXPECT_EQ (prefs.bytes[1], 0xFF);
    EXPECT_EQ (storedBytes(), (std::vector<uint8_t> { 0x00, 0xFF }));
}

TEST_F (PreferencesFile, OneStoredByteSetsTheKnobModeOnly)
{
    store (appPreferencesFile::key, { 0x01 });
    const auto prefs = *UserDataKR58::getInstance()->getAppPreferences();
    EXPECT_EQ (prefs.bytes[0], 1);
    EXPECT_EQ (prefs.bytes[1], 0xFF);
    // The short record is completed with the default language and written back as two bytes.
    EXPECT_EQ (storedBytes(), (std::vector<uint8_t> { 0x01, 0xFF }));
}

TEST_F (PreferencesFile, SavingWritesTheChangedBytes)
{
    auto& s = *UserDataKR58::getInstance();
    // This writes through the pointer into the instance's own preferences; the other tests only
    // take a copy.
    s.getAppPreferences()->bytes[1] = LANGUAGE_KOREAN;
    EXPECT_TRUE (s.saveAppPreferences());
    EXPECT_EQ (storedBytes(), (std::vector<uint8_t> { 0x00, LANGUAGE_KOREAN }));
}
} // namespace
