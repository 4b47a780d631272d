// The TVB-550 device state: preset layout, parameter bytes, names and their alphabets,
// stored presets and the catalogue's custom cabinet.

#include <gtest/gtest.h>

#include <thread>

#include "app/core/ModelerConfig.h"
#include "protocol/tvb550/UserData.h"
#include "support/Waits.h"

namespace
{
// Gives each test a newly created UserData set up for the same device name, so no preset, index or
// module state carries over from one test to the next.
class Tvb550State : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops an instance that code run earlier in the process may have left, so getInstance()
        // does not hand back old state.
        UserData::deleteInstance();
        state = UserData::getInstance();
        state->initPresetData ("PEL TVB-550");
    }

    void TearDown() override
    {
        UserData::deleteInstance();
        // The cabinet tests rename entries in this shared object, so it is removed as well.
        ModelerConfig::deleteInstance();
    }

    // Builds a preset of zeros with both names encoded in place, each as a count followed by its
    // codes. An empty irName stores noIRNameCount instead of a count of 0, because 0 still passes
    // as a valid, empty name.
    static std::array<uint8_t, UserData::presetSize> presetNamed (const juce::String& name, const juce::String& irName)
    {
        std::array<uint8_t, UserData::presetSize> p {};
        UserData::encodePresetName (name, p.data() + UserData::NAME_COUNT);
        if (irName.isEmpty())
            p[UserData::IR_NAME_COUNT] = UserData::noIRNameCount;
        else
            UserData::encodePresetIRName (irName, p.data() + UserData::IR_NAME_COUNT);
        return p;
    }

    // Borrowed from the singleton; it dangles once TearDown() has deleted the instance.
    UserData* state = nullptr;
};

// Ids 11 to 58 form eight groups of six, and each group takes seven preset bytes, the first being
// the module type. The byte is therefore id + 1 + (id - 11) / 6: id 29 gives 29 + 1 + 3 = 33. Id
// 74 stands apart at byte 102, just after the two tempo nibbles.
TEST_F (Tvb550State, ParameterIdsMapToTheirPresetBytes)
{
    struct Case
    {
        int id;
        int byte;   // -1: no byte
    };

    const Case cases[] = { { 11, 12 }, { 16, 17 }, { 17, 19 }, { 22, 24 }, { 23, 26 }, { 29, 33 },
                           { 53, 61 }, { 58, 66 }, { 74, 102 }, { 10, -1 }, { 59, -1 }, { 71, -1 },
                           { 73, -1 }, { 75, -1 }, { -3, -1 } };

    for (const auto& c : cases)
    {
        // Clears what the previous case wrote; otherwise its 42 would show up as a stray byte
        // here.
        state->setCurrentPresetData (std::array<uint8_t, UserData::presetSize> {}.data());
        state->setParameterValue (c.id, 42);
        const auto preset = state->getCurrentPresetCopy();

        // Looks at the whole preset, so a write to a wrong or additional byte fails too. For an id
        // without a byte, c.byte is -1 and every byte must stay 0.
        for (int i = 0; i < UserData::presetSize; ++i)
            EXPECT_EQ (preset[(size_t) i], i == c.byte ? 42 : 0) << "id " << c.id << " byte " << i;

        EXPECT_EQ (state->getParameterValue (c.id), c.byte < 0 ? 0 : 42) << "id " << c.id;
    }
}

// CABINET_SELECTION serves both as index into the preset bytes and as module number. A non-zero
// state for module 3 leaves the cabinet at 12, while state 0 clears it along with the module.
TEST_F (Tvb550State, SwitchingTheAmplifierOffClearsTheCabinetOnlyWhenOff)
{
    std::array<uint8_t, UserData::presetSize> p {};
    p[UserData::AMP_MODULE] = 4;
    p[UserData::CABINET_SELECTION] = 12;
    state->setCurrentPresetData (p.data());

    state->setModuleState (3, 1);
    EXPECT_EQ (state->getModuleState (UserData::CABINET_SELECTION), 12);

    state->setModuleState (3, 0);
    EXPECT_EQ (state->getModuleState (3), 0);
    EXPECT_EQ (state->getModuleState (UserData::CABINET_SELECTION), 0);

    state->setModuleState (11, 5);   // no such module
    EXPECT_EQ (state->getModuleState (11), 0);
}

TEST_F (Tvb550State, ModuleTypeIsReadThroughTheGroupsFirstParameter)
{
    std::array<uint8_t, UserData::presetSize> p {};
    // Type bytes lie seven apart and the groups' first parameters six apart. For g = 2, byte 25
    // holds 3 and is read through parameter 23.
    for (int g = 0; g < 8; ++g)
        p[(size_t) (11 + 7 * g)] = (uint8_t) (g + 1);
    state->setCurrentPresetData (p.data());

    for (int g = 0; g < 8; ++g)
        EXPECT_EQ (state->getModuleTypeByParameter (11 + 6 * g), g + 1);

    // 12 is the second parameter of the first group and 59 is one past the last group, so neither
    // leads to a type.
    EXPECT_EQ (state->getModuleTypeByParameter (12), 0);
    EXPECT_EQ (state->getModuleTypeByParameter (59), 0);
}

TEST_F (Tvb550State, TempoIsTwoNibbles)
{
    state->setCurrentPresetBpm (7, 8);
    EXPECT_EQ (state->getCurrentPresetBpm(), 120);
    // Splits 240 into 15 and 0, and 15 * 16 + 0 gives 240 again.
    state->setCurrentPresetBpm ((240 >> 4) & 15, 240 & 15);
    EXPECT_EQ (state->getCurrentPresetBpm(), 240);
}

TEST_F (Tvb550State, PresetNamesAreCutToEighteenAndOddCharactersBecomeSpaces)
{
    uint8_t out[UserData::encodedPresetNameSize] {};
    UserData::encodePresetName ("ABCDEFGHIJKLMNOPQRST", out);
    // The first byte is the count and the codes follow it, hence out + 1 when decoding.
    EXPECT_EQ (out[0], 18);
    EXPECT_EQ (UserData::decodePresetName (out[0], out + 1), "ABCDEFGHIJKLMNOPQR");

    UserData::encodePresetName ("a0 ?!-':&@,.", out);
    EXPECT_EQ (UserData::decodePresetName (out[0], out + 1), "a0 ?!-':&@,.");
    EXPECT_EQ (out[1], 26);
    EXPECT_EQ (out[2], 52);
    EXPECT_EQ (out[3], 62);

    // The last character takes two bytes in UTF-8 but is one character, so it becomes a single
    // space and the result has six characters.
    UserData::encodePresetName (juce::String::fromUTF8 ("R#c[k\xc3\xa9"), out);
    EXPECT_EQ (UserData::decodePresetName (out[0], out + 1), "R c k ");

    // Codes past the padding are zero.
    UserData::encodePresetName ("AB", out);
    EXPECT_EQ (out[0], 2);
    // Starts at 3 because index 0 holds the count and 1 and 2 hold the two letters. A buffer used
    // for longer names before must not keep their codes.
    for (int i = 3; i < UserData::encodedPresetNameSize; ++i)
        EXPECT_EQ (out[i], 0);
}

TEST_F (Tvb550State, ImpulseResponseNamesFoldToCapitals)
{
    uint8_t out[UserData::encodedIRNameSize] {};
    // Sixteen characters are cut to ten, and the trailing space counts as one of them. This
    // alphabet differs from that of preset names and has no small letters.
    UserData::encodePresetIRName ("my cab-1: +.xyzw", out);
    EXPECT_EQ (out[0], 10);
    EXPECT_EQ (UserData::decodeIRName (out[0], out + 1), "MY CAB-1: ");
    EXPECT_EQ (out[1], 22);   // M
    EXPECT_EQ (out[7], 40);   // "-" keeps code 40

    UserData::encodePresetIRName ("A#B", out);
    EXPECT_EQ (UserData::decodeIRName (out[0], out + 1), "A B");
}

TEST_F (Tvb550State, NameBytesFromTheDeviceNeverReadPastTheTables)
{
    // A preset whose counts and codes are anything at all.
    std::array<uint8_t, UserData::presetSize> p;
    // 127 is too large both as a count and as a code. The preset name limits the count to 18 and
    // reads unknown codes as spaces, whereas the impulse response name comes back empty.
    p.fill (0x7F);
    state->setPresetData (3, p.data());
    state->setCurrentPresetData (p.data());

    EXPECT_EQ (state->getPresetName (3), juce::String::repeatedString (" ", 18));
    EXPECT_EQ (state->getCurrentPresetName().length(), 18);
    EXPECT_EQ (state->getPresetIRName (3), "");   // count 127: no user impulse response
    EXPECT_EQ (state->getCurrentPresetShortName(), "");

    // With a usable count the codes are decoded, and each unknown one becomes a space.
    p[UserData::IR_NAME_COUNT] = 10;
    state->setPresetData (3, p.data());
    EXPECT_EQ (state->getPresetIRName (3), juce::String::repeatedString (" ", 10));
}

TEST_F (Tvb550State, EmptyImpulseResponseNameReadsAsIrForTheStoredPresetOnly)
{
    auto p = presetNamed ("Clean", "");
    // presetNamed() wrote noIRNameCount for the empty name, so the count of 0 has to be set by
    // hand. Both counts mean no text, but only 0 is a valid name.
    p[UserData::IR_NAME_COUNT] = 0;
    state->setPresetData (4, p.data());
    state->setCurrentPresetData (p.data());

    EXPECT_EQ (state->getPresetIRName (4), "ir");
    EXPECT_EQ (state->getCurrentPresetShortName(), "");
    EXPECT_TRUE (state->isCurrentPresetShortNameValid());
    EXPECT_TRUE (state->isPresetShortNameValid (4));

    p[UserData::IR_NAME_COUNT] = UserData::noIRNameCount;
    state->setPresetData (4, p.data());
    EXPECT_FALSE (state->isPresetShortNameValid (4));
    EXPECT_EQ (state->getPresetIRName (4), "");
    EXPECT_TRUE (state->isPresetShortNameValid (72));
}

// Four presets share a digit and the numbering restarts at 36, so the text alone does not tell the
// bank. For 35, 35 / 4 + 1 = 9 and the remainder 3 gives D.
TEST_F (Tvb550State, PresetNumberTexts)
{
    const std::pair<int, const char*> cases[] = { { 0, "1A" }, { 3, "1D" }, { 4, "2A" }, { 35, "9D" },
                                                   { 36, "1A" }, { 40, "2A" }, { 71, "9D" } };
    for (const auto& [n, text] : cases)
        EXPECT_EQ (UserData::getPresetNumberText (n), text) << n;
}

TEST_F (Tvb550State, SelectingTheCurrentPresetChangesNothing)
{
    auto a = presetNamed ("A", "");
    a[1] = 5;
    state->setPresetData (7, a.data());
    state->setCurrentPresetIndex (7);
    // Stands for an edit. Loading preset 7 again would overwrite it with moduleHeld, since byte 1
    // of that preset is 5.
    state->setModuleSlotState (1, 1);

    EXPECT_FALSE (state->selectPreset (7));
    EXPECT_EQ (state->getModuleSlotState (1), 1);
    EXPECT_FALSE (state->selectPreset (72));

    EXPECT_TRUE (state->selectPreset (2));
    EXPECT_EQ (state->getCurrentPresetIndex(), 2);
    // Preset 2 was never filled, so its slot 1 is empty. Going back to 7 then loads the stored
    // bytes and the edit is gone.
    EXPECT_EQ (state->getModuleSlotState (1), 0);
    EXPECT_TRUE (state->selectPreset (7));
    EXPECT_EQ (state->getModuleSlotState (1), UserData::moduleHeld);
    EXPECT_EQ (state->getCurrentPresetName(), "A");
}

TEST_F (Tvb550State, BankFollowsTheCurrentPresetNumber)
{
    state->setCurrentPresetIndex (35);
    EXPECT_EQ (state->getCurrentPresetBank(), 1);
    state->setCurrentPresetIndex (36);
    EXPECT_EQ (state->getCurrentPresetBank(), 2);

    // The bank stood at 2, so reading 1 afterwards shows that the block replaces it. 80, 2, 30 and
    // 40 occur once each, which exposes a getter that takes the wrong byte.
    const uint8_t block[UserData::deviceStateSize] = { 3, 1, 80, 2, 1, 30, 40 };
    state->setDeviceState (block);
    EXPECT_EQ (state->getCurrentPresetBank(), 1);
    EXPECT_EQ (state->getMasterVolume(), 80);
    EXPECT_EQ (state->getSelectedModule(), 2);
    EXPECT_EQ (state->getSystemRoutingMode(), 1);
    EXPECT_EQ (state->getUsbRecordingLevel(), 30);
    EXPECT_EQ (state->getUsbPlaybackLevel(), 40);
}

TEST_F (Tvb550State, SavingDropsModulesTheCurrentPresetNoLongerHolds)
{
    std::array<uint8_t, UserData::presetSize> p {};
    p[1] = 3;
    p[2] = 4;
    state->setCurrentPresetData (p.data());
    state->setModuleSlotState (2, 1);   // switched off in the editor

    // Slot 1 is still held and keeps its 3; slot 2 was switched off and is stored as 0. Saving
    // also makes the target the current preset.
    state->saveCurrentPreset (9);
    const auto stored = state->getPresetDataCopy (9);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ ((*stored)[1], 3);
    EXPECT_EQ ((*stored)[2], 0);
    EXPECT_EQ (state->getCurrentPresetIndex(), 9);

    state->saveCurrentPreset (72);
    EXPECT_FALSE (state->getPresetDataCopy (72).has_value());
}

TEST_F (Tvb550State, OutOfRangePresetNumbersAreIgnored)
{
    std::array<uint8_t, UserData::presetSize> p;
    p.fill (9);
    // The values lie just below and just above the range 0 to 71, with two larger byte values
    // besides.
    for (int n : { -1, 72, 127, 255 })
    {
        state->setPresetData (n, p.data());
        state->swapPresets (0, n);
        state->copyCurrentPresetIRNameTo (n);
        EXPECT_EQ (state->getPresetData (n), nullptr);
        EXPECT_EQ (state->getPresetName (n), "");
        EXPECT_EQ (state->getPresetIRName (n), "");
    }

    // Preset 0 was one side of each refused swap and must still hold its zero.
    EXPECT_EQ (state->getPresetDataCopy (0)->at (5), 0);
}

TEST_F (Tvb550State, FactoryRestoreCopiesTheFactoryBankAndMarksNoPreset)
{
    // Presets 36 to 71 are the factory bank. Restoring copies n to n - 36, so F36 lands in 0 and
    // F71 in 35.
    for (int n = 36; n < 72; ++n)
    {
        auto p = presetNamed ("F" + juce::String (n), "");
        state->setPresetData (n, p.data());
    }
    state->setCurrentPresetIndex (4);

    state->restoreUserPresetsFromFactory();
    EXPECT_EQ (state->getPresetName (0), "F36");
    EXPECT_EQ (state->getPresetName (35), "F71");
    // 255 lies outside the preset range and means that no preset is current.
    EXPECT_EQ (state->getCurrentPresetIndex(), 255);
}

TEST_F (Tvb550State, CustomCabinetIsNamedAfterTheCurrentPreset)
{
    auto* config = ModelerConfig::getInstance();
    config->setDevice ("PEL TVB-550 MIDI 1");

    auto p = presetNamed ("Brit", "MY CAB");
    // Both presets get the same bytes, so the different cabinet texts below must come from the
    // preset number and not from the stored name.
    state->setPresetData (36, p.data());
    state->setPresetData (38, p.data());

    state->selectPreset (36);
    EXPECT_EQ (config->cabNames[UserData::customCabinetValue], "CT Britv 30");
    EXPECT_TRUE (config->isCustomCabinet());

    state->selectPreset (38);
    EXPECT_EQ (config->cabNames[UserData::customCabinetValue], "CT Bogv 30");

    // Preset 5 holds no data from this test. Selecting it puts the general entry back, so the
    // custom name does not outlast its preset.
    state->selectPreset (5);
    EXPECT_EQ (config->cabNames[UserData::customCabinetValue], "USER");
    EXPECT_FALSE (config->isCustomCabinet());
}

TEST_F (Tvb550State, CurrentPresetFromTheInputThreadRenamesTheCabinetOnTheMessageThread)
{
    auto* config = ModelerConfig::getInstance();
    config->setDevice ("PEL TVB-550");

    auto p = presetNamed ("Brit", "MY CAB");
    state->setPresetData (37, p.data());
    // Set before the data arrives, because the cabinet text depends on the current number.
    state->setCurrentPresetIndex (37);

    std::thread input ([&] { state->setCurrentPresetData (p.data()); });
    input.join();

    // join() only ensures that the call has returned. The renaming happens later on the message
    // thread, so the result has to be awaited.
    EXPECT_TRUE (waits::until ([&] { return config->cabNames[UserData::customCabinetValue] == "CT Britv 30"; }));
}
} // namespace
