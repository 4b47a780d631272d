// Device-state objects of KR58, KR58MK2 and KR212: initial values, presets, labels,
// current-preset editing through the controller table, scene groups and cut frequencies.

#include <gtest/gtest.h>

#include "protocol/UserDataKR212.h"
#include "protocol/UserDataKR58.h"
#include "protocol/UserDataKR58MK2.h"
#include "support/sim/BusRecorder.h"

using namespace presetlayout;

namespace
{
/** Fresh state singletons for every test. */
class StateTest : public ::testing::Test
{
protected:
    // Resetting before as well as after a test means it does not matter whether another suite,
    // such as StateTags, used the same singletons first.
    void SetUp() override { reset(); }
    void TearDown() override
    {
        EXPECT_TRUE (waits::handOversRan()); // scheduled notifications run before the next test listens
        reset();
    }

    // References obtained from getInstance() dangle after this, so each test fetches its own and
    // keeps none across tests.
    static void reset()
    {
        UserDataKR58::deleteInstance();
        UserDataKR58MK2::deleteInstance();
        UserDataKR212::deleteInstance();
    }

    /** Sets the head byte of a module in the current part. */
    static void setHead (UserDataBase& state, uint8_t module, uint8_t value)
    {
        // The write goes through the raw part pointer, so the lock is held for it. It bypasses the
        // controller setter, which lets a test choose a module type before the call it wants to
        // observe.
        const juce::ScopedLock sl (state.getLock());
        state.getCurrentPresetPart()[module] = value;
    }
};

TEST_F (StateTest, NewKR58ObjectHoldsTheDefaults)
{
    auto& s = *UserDataKR58::getInstance();
    EXPECT_EQ (s.getCurrentPresetIndex(), 0);
    EXPECT_EQ (s.getCurrentSceneIndex(), 0);
    EXPECT_EQ (s.getCurrentPresetNumber(), 0xFF);
    EXPECT_TRUE (s.getFirmwareVersion().isEmpty());

    const auto part = s.getCurrentPartCopy();
    EXPECT_TRUE (std::equal (part.begin(), part.end(), kr58DefaultPart().begin()));

    const auto table = s.getMidiCCTableCopy();
    // The size is asserted before the contents. The default table maps entry i to controller i, so
    // later tests can use a controller number as an entry index: controller 28 reaches entry 28,
    // which is part byte 32.
    ASSERT_EQ (table.size(), 86u);
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ (table[i], i);

    // A new object has the same bytes in all 128 stored presets and in the separately held current
    // preset. Index 128 is the first one past the end and yields a null pointer.
    for (uint32_t n = 0; n < 128; ++n)
        ASSERT_EQ (s.getPresetCopy (n), s.getCurrentPresetCopy()) << n;
    EXPECT_EQ (s.getPresetData (128), nullptr);

    for (int n = 0; n < 128; ++n)
        EXPECT_FALSE (s.hasPresetIR (static_cast<uint8_t> (n)));
}

TEST_F (StateTest, SecondGenerationAndKR212StartFromZeros)
{
    auto& mk2 = *UserDataKR58MK2::getInstance();
    auto& kr212 = *UserDataKR212::getInstance();
    // 426 bytes are three scene parts of 142 bytes each. A KR212 preset is a single block of 126
    // bytes, and 71 is its last valid index.
    EXPECT_EQ (mk2.getPresetCopy (5), std::vector<uint8_t> (426, 0));
    EXPECT_EQ (kr212.getPresetCopy (71), std::vector<uint8_t> (126, 0));
    EXPECT_TRUE (kr212.getPresetCopy (72).empty());
    // The three entries beyond the KR58's 86 are the extra controllers 86 to 88, exercised further
    // down.
    EXPECT_EQ (mk2.getMidiCCTableCopy().size(), 89u);
    EXPECT_EQ (kr212.getMidiCCTableCopy().size(), 92u);
    EXPECT_EQ (kr212.getSystemSetCopy().size(), 22u);
}

TEST_F (StateTest, SelectingThePresetThatIsCurrentChangesNothing)
{
    auto& s = *UserDataKR58::getInstance();
    std::vector<uint8_t> other (426, 7);
    s.setPresetData (0, other.data());
    // The copy is taken after slot 0 has been overwritten, so the comparison covers only what
    // selectPreset (0) itself does.
    const auto before = s.getCurrentPresetCopy();

    EXPECT_FALSE (s.selectPreset (0));
    EXPECT_EQ (s.getCurrentPresetCopy(), before);
    EXPECT_FALSE (s.selectPreset (128));
    EXPECT_FALSE (s.selectPreset (200));
}

TEST_F (StateTest, SelectingAPresetGoesToSceneZeroClearsEditedAndPosts24Once)
{
    auto& s = *UserDataKR58::getInstance();
    std::vector<uint8_t> five (426);
    // The pattern wraps at 256, yet the three parts still start with different values: 0, 142 and,
    // for offset 284, 28. Loading the wrong scene's part would therefore fail the comparison with
    // the first 142 bytes.
    for (size_t i = 0; i < five.size(); ++i)
        five[i] = static_cast<uint8_t> (i);
    sim::BusRecorder bus;
    s.setPresetData (5, five.data());
    // Scene 2 and the edited flag are set to values that differ from the expected outcome, so the
    // zeros checked later can only come from selectPreset.
    s.setCurrentSceneIndex (2);
    s.setCurrentPresetEdited (1);
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED)); // the scene change's own
    ASSERT_TRUE (waits::handOversRan());
    // Everything the preparation posted has arrived by now and is dropped, which leaves the exact
    // count below to selectPreset alone.
    bus.clear();

    EXPECT_TRUE (s.selectPreset (5));
    EXPECT_EQ (s.getCurrentPresetIndex(), 5);
    EXPECT_EQ (s.getCurrentSceneIndex(), 0);
    EXPECT_EQ (s.isCurrentPresetEdited(), 0);
    EXPECT_EQ (s.getCurrentPresetCopy(), five);
    EXPECT_EQ (s.getCurrentPartCopy(), std::vector<uint8_t> (five.begin(), five.begin() + 142));

    EXPECT_EQ (bus.count (NOTIFY_PRESET_VALUES_CHANGED), 0); // handed over, not posted at once
    EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
    // The wait above ends with the first notification. Draining the queue once more gives a
    // duplicate the chance to arrive before the count is compared with 1.
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (bus.count (NOTIFY_PRESET_VALUES_CHANGED), 1);
}

TEST_F (StateTest, KR212SelectSetsTheBankKindAndPostsNothing)
{
    auto& s = *UserDataKR212::getInstance();
    sim::BusRecorder bus;
    // Each bank kind covers 36 presets: 40 lies in the second one (36 to 71), while 35 is the last
    // index of the first.
    EXPECT_TRUE (s.selectPreset (40));
    EXPECT_EQ (s.getCurrentPresetBank(), 2);
    s.setCurrentPresetIndex (35);
    EXPECT_EQ (s.getCurrentPresetBank(), 1);
    // Without this wait the recorder could look empty merely because a scheduled notification had
    // not run yet.
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_TRUE (bus.ids().empty());
}

struct LabelCase
{
    // A function pointer, called in the test body, so building the parameter list during static
    // initialisation needs no DeviceModel object.
    const DeviceModel& (*model)();
    int n;
    const char* label;
};

class StateLabels : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P (StateLabels, PresetNumbersReadAsBankAndLetter)
{
    EXPECT_EQ (UserDataBase::presetNumberText (GetParam().model(), GetParam().n), GetParam().label);
}

// KR58 has four letters per bank: 5 / 4 = 1 remainder 1 gives "2B". KR58MK2 has three: 125 / 3 =
// 41 remainder 2 gives "42C". KR212 also has four but starts again at index 36, so 71 counts as
// 35, and 8 remainder 3 gives "9D", the same label as index 35.
INSTANTIATE_TEST_SUITE_P (Models, StateLabels,
                          ::testing::Values (LabelCase { kr58Model, 0, "1A" }, LabelCase { kr58Model, 5, "2B" },
                                             LabelCase { kr58Model, 127, "32D" }, LabelCase { kr58mk2Model, 0, "1A" },
                                             LabelCase { kr58mk2Model, 3, "2A" }, LabelCase { kr58mk2Model, 125, "42C" },
                                             LabelCase { kr212Model, 35, "9D" }, LabelCase { kr212Model, 36, "1A" },
                                             LabelCase { kr212Model, 71, "9D" }));

TEST (StateFrequencies, CutFrequencyFormulas)
{
    // The expected values follow 20 * 50^(i / 100), cut to a whole number rather than rounded:
    // step 1 is 20.8 and reads 20, step 50 is 141.4 and reads 141.
    const int low[] = { 20, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29 };
    for (uint8_t i = 0; i <= 10; ++i)
        EXPECT_EQ (UserDataBase::getLowCutFrequency (i), low[i]) << int (i);
    EXPECT_EQ (UserDataBase::getLowCutFrequency (50), 141);
    EXPECT_EQ (UserDataBase::getLowCutFrequency (100), 1000);

    // The high cut follows 5000 * 4^(i / 100), also truncated: step 1 is 5069.8 and reads 5069,
    // and step 50 is exactly double the start.
    EXPECT_EQ (UserDataBase::getHighCutFrequency (0), 5000);
    EXPECT_EQ (UserDataBase::getHighCutFrequency (1), 5069);
    EXPECT_EQ (UserDataBase::getHighCutFrequency (2), 5140);
    EXPECT_EQ (UserDataBase::getHighCutFrequency (50), 10000);
    EXPECT_EQ (UserDataBase::getHighCutFrequency (100), 20000);

    // Beyond the table there is no frequency rather than a read past it.
    EXPECT_EQ (UserDataBase::getLowCutFrequency (101), 0);
    EXPECT_EQ (UserDataBase::getHighCutFrequency (255), 0);
}

//==============================================================================
TEST_F (StateTest, AmpParameterStoresThePlainValueAndPosts32Then24)
{
    auto& s = *UserDataKR58::getInstance();
    setHead (s, MODULE_AMP, 0x10);
    ASSERT_TRUE (waits::handOversRan());

    sim::BusRecorder bus;
    s.setCurrentPresetMidiCCValue (28, 40);
    EXPECT_EQ (s.getCurrentPartByte (32), 40);

    ASSERT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), 1); // posted at once, on this thread
    // The payload packs the controller above the low byte and the value into it: 28 * 256 + 40 =
    // 7208.
    EXPECT_EQ (bus.entries().front().intPayload(), 28 * 256 + 40);
    EXPECT_EQ (bus.count (NOTIFY_PRESET_VALUES_CHANGED), 0);
    EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
}

struct TagCase
{
    uint8_t module;
    // Bit 0x40 switches the module off and the bits below it hold the type, so 0x41 is type 1
    // switched off.
    uint8_t head;
    uint8_t controller;
    uint8_t value;
    // Index into the current part, not into the whole preset.
    int byte;
    uint8_t stored;
    uint8_t readBack;
};

class StateTags : public ::testing::TestWithParam<TagCase>
{
protected:
    void TearDown() override
    {
        // Pending notifications are drained while the state object still exists. These cases
        // create only the KR58 instance, so it is the only one to delete.
        EXPECT_TRUE (waits::handOversRan());
        UserDataKR58::deleteInstance();
    }
};

TEST_P (StateTags, TaggedParametersKeepTheirTagAndReadBackTheirValue)
{
    const auto& c = GetParam();
    auto& s = *UserDataKR58::getInstance();
    {
        const juce::ScopedLock sl (s.getLock());
        // The head byte has to be in place before the setter runs, because the module type decides
        // whether the parameter gets a tag.
        s.getCurrentPresetPart()[c.module] = c.head;
    }

    s.setCurrentPresetMidiCCValue (c.controller, c.value);
    EXPECT_EQ (s.getCurrentPartByte (c.byte), c.stored);
    // The flag selects the form of the result: false gives the value without its tag, true gives
    // the byte as stored.
    EXPECT_EQ (s.getCurrentPresetValueByMidiCC (c.controller, false), c.readBack);
    EXPECT_EQ (s.getCurrentPresetValueByMidiCC (c.controller, true), c.stored);
}

// A tag occupies the upper four bits and the value the lower four: 0xA0 | 3 is 0xA3, and 15 still
// fits as 0xAF. A value of 16 or more is stored whole, and reading must then leave it alone:
// masking 0x10 down to four bits would return 0 instead of 16.
INSTANTIATE_TEST_SUITE_P (
    Cases, StateTags,
    ::testing::Values (TagCase { MODULE_IR, 0x01, 66, 3, 76, 0xA3, 3 },    // IR type 1, first parameter
                       TagCase { MODULE_IR, 0x01, 67, 4, 77, 0x94, 4 },    // IR type 1, second parameter
                       TagCase { MODULE_IR, 0x14, 66, 3, 76, 0x03, 3 },    // own IR (type 20): untagged
                       TagCase { MODULE_IR, 0x19, 66, 3, 76, 0x03, 3 },    // collection IR (type 25): untagged
                       TagCase { MODULE_IR, 0x41, 66, 3, 76, 0xA3, 3 },    // off bit does not change the type
                       TagCase { MODULE_IR, 0x01, 66, 15, 76, 0xAF, 15 },  // the largest value the tag leaves room for
                       TagCase { MODULE_IR, 0x01, 66, 16, 76, 0x10, 16 },  // collection slot 16 under a built-in cabinet: whole
                       TagCase { MODULE_IR, 0x01, 66, 23, 76, 0x17, 23 },  // the last of 24 collection slots
                       TagCase { MODULE_IR, 0x01, 67, 20, 77, 0x14, 20 },  // second parameter, value beyond the tag's room
                       TagCase { MODULE_WAH, 0x04, 13, 5, 14, 0xE5, 5 },   // WAH type 4, second parameter
                       TagCase { MODULE_EQ, 0x02, 32, 1, 37, 0x91, 1 },    // EQ type 2, first parameter
                       TagCase { MODULE_EFX, 0x21, 20, 6, 23, 0xB6, 6 },   // EFX type 33, third parameter
                       TagCase { MODULE_AMP, 0x1F, 26, 7, 30, 0x97, 7 },   // AMP type 31, third parameter
                       TagCase { MODULE_AMP, 0x2E, 29, 7, 33, 0x07, 7 },   // AMP type 46: no tags
                       TagCase { MODULE_DLY, 0x07, 56, 2, 64, 0xD2, 2 })); // DLY type 7, third parameter

TEST_F (StateTest, ModuleSwitchSetsTheHeadByteOnlyAndPostsNo32)
{
    auto& s = *UserDataKR58::getInstance();
    // Working in scene 1 shows that the write lands at offset 142 and not at the start of the
    // preset.
    s.setCurrentSceneIndex (1);
    ASSERT_TRUE (waits::handOversRan());
    const auto otherScenesBefore = s.getCurrentPresetCopy();

    sim::BusRecorder bus;
    // The first twelve table entries are the module switches, so controller 2 replaces head byte 2
    // as a whole. 0x45 is the off bit 0x40 plus type 5.
    s.setCurrentPresetMidiCCValue (2, 0x45);
    EXPECT_EQ (s.getModuleType (MODULE_EFX), 5);
    EXPECT_FALSE (s.isModuleOn (MODULE_EFX));
    EXPECT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), 0);

    const auto after = s.getCurrentPresetCopy();
    EXPECT_EQ (after[2], otherScenesBefore[2]);             // scene 0 untouched
    EXPECT_EQ (after[142 + 2], 0x45);                       // scene 1 is the current part
    EXPECT_EQ (after[284 + 2], otherScenesBefore[284 + 2]); // scene 2 untouched
    EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
}

TEST_F (StateTest, OneControllerOnTwoEntriesWritesBothAndPostsTwice)
{
    auto& s = *UserDataKR58::getInstance();
    setHead (s, MODULE_AMP, 0x10);
    {
        const juce::ScopedLock sl (s.getLock());
        // Entry 28 keeps its default controller 28, so two entries now match. The setter must go
        // through the whole table instead of stopping at the first match.
        s.getMidiCCTable()[30] = 28; // AMP parameter 7 on the same controller as parameter 5
    }

    sim::BusRecorder bus;
    s.setCurrentPresetMidiCCValue (28, 9);
    EXPECT_EQ (s.getCurrentPartByte (32), 9);
    EXPECT_EQ (s.getCurrentPartByte (34), 9);
    EXPECT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), 2);
}

TEST_F (StateTest, PedalEntryWritesTheDeviceStateAndControllerMatchingNothingStillPosts24)
{
    auto& s = *UserDataKR58::getInstance();
    sim::BusRecorder bus;
    // Entry 79 is held in the device state and not in the preset, yet the same getter reads it
    // back by controller.
    s.setCurrentPresetMidiCCValue (79, 3);
    EXPECT_EQ (s.getDevicePedalState(), 3);
    EXPECT_EQ (s.getCurrentPresetValueByMidiCC (79, false), 3);
    EXPECT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), 1);

    const auto before = s.getCurrentPresetCopy();
    // The default table ends at controller 85 and 79 is the pedal, so 120 matches nothing and the
    // preset stays as it was.
    s.setCurrentPresetMidiCCValue (120, 1);
    EXPECT_EQ (s.getCurrentPresetCopy(), before);
    // Two notifications are expected, one from each setter call in this test.
    EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED, 2));
}

TEST_F (StateTest, KR58MK2ExtraControllersAddressTheLastPartBytesSilently)
{
    auto& s = *UserDataKR58MK2::getInstance();
    sim::BusRecorder bus;
    s.setCurrentPresetMidiCCValue (86, 11);
    s.setCurrentPresetMidiCCValue (87, 12);
    s.setCurrentPresetMidiCCValue (88, 13);
    EXPECT_EQ (s.getCurrentPartByte (131), 11);
    EXPECT_EQ (s.getCurrentPartByte (132), 12);
    EXPECT_EQ (s.getCurrentPartByte (133), 13);
    EXPECT_EQ (s.getCurrentPresetValueByMidiCC (87, false), 12);
    // No wait is needed before this zero: a parameter notification would have been posted during
    // the setter call itself.
    EXPECT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), 0);
}

TEST_F (StateTest, CollectionSlotChosenUnderABuiltInCabinetSurvivesTheSwitchToTheCollection)
{
    for (auto* s : std::initializer_list<UserDataBase*> { UserDataKR58::getInstance(), UserDataKR58MK2::getInstance() })
    {
        const auto slotController = s->getMidiCCNumber (MODULE_IR, 0);
        const auto cabinetController = s->getMidiCCNumber (101, MODULE_IR);
        for (const uint8_t slot : { 5, 16, 21, 23 })
        {
            // The order matters: the slot is written while type 1 is active, so 5 is stored tagged
            // as 0xA5, and the type changes afterwards. Reading under type 25 must still strip
            // that tag, although a write under type 25 would not add one.
            s->setCurrentPresetMidiCCValue (cabinetController, 0x01); // a built-in cabinet
            s->setCurrentPresetMidiCCValue (slotController, slot);
            s->setCurrentPresetMidiCCValue (cabinetController, 25);   // the collection
            EXPECT_EQ (s->getModuleType (MODULE_IR), 25);
            EXPECT_EQ (s->getCurrentPresetValueByMidiCC (slotController, false), slot) << s->getModel().name;
            EXPECT_EQ (s->getCurrentPartByte (76), slot < 16 ? (0xA0 | slot) : slot) << s->getModel().name; // small ones keep their tag
        }
    }
}

TEST_F (StateTest, KR212StoresPlainValuesWithItsOwnBlocksAndNo24)
{
    auto& s = *UserDataKR212::getInstance();
    setHead (s, MODULE_IR, 0x01);
    sim::BusRecorder bus;

    s.setCurrentPresetMidiCCValue (66, 3); // would be tagged on KR58
    EXPECT_EQ (s.getCurrentPartByte (76), 3);
    s.setCurrentPresetMidiCCValue (73, 44); // return
    EXPECT_EQ (s.getCurrentPartByte (84), 44);
    s.setCurrentPresetMidiCCValue (77, 0x85); // patch-level position
    EXPECT_EQ (s.getCurrentPartByte (89), 0x85);
    // The layout leaves out the top bit of the stored position byte: 0x85 reads as 5.
    EXPECT_EQ (s.getCurrentPresetChainLayout(), 5);
    s.setCurrentPresetMidiCCValue (79, 4); // pedal: part byte 125, no 32
    EXPECT_EQ (s.getCurrentPresetPedalModule(), 4);

    // Controllers 66, 73 and 77 each post one; the pedal entry stays silent.
    EXPECT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), 3);
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (bus.count (NOTIFY_PRESET_VALUES_CHANGED), 0);
}

TEST_F (StateTest, MidiCCNumbersPerModule)
{
    auto& kr58 = *UserDataKR58::getInstance();
    {
        const juce::ScopedLock sl (kr58.getLock());
        for (int i = 0; i < 86; ++i)
            kr58.getMidiCCTable()[i] = static_cast<uint8_t> (i + 1);
    }
    EXPECT_EQ (kr58.getMidiCCNumber (MODULE_AMP, 8), 0);
    EXPECT_EQ (kr58.getMidiCCNumber (MODULE_AMP, 7), 32);
    EXPECT_EQ (kr58.getMidiCCNumber (moduleSwitches, 11), 12);
    EXPECT_EQ (kr58.getMidiCCNumber (moduleSwitches, 12), 0);
    EXPECT_EQ (kr58.getMidiCCNumber (MODULE_SR, 2), 75);
    EXPECT_EQ (kr58.getMidiCCNumber (12, 0), 0);

    auto& kr212 = *UserDataKR212::getInstance();
    // This table keeps its defaults. Index 3 is the last one in group 10, so index 4 yields 0
    // instead of running on into the next entry.
    EXPECT_EQ (kr212.getMidiCCNumber (10, 3), 77);
    EXPECT_EQ (kr212.getMidiCCNumber (10, 4), 0);
    EXPECT_EQ (kr212.getMidiCCNumber (11, 0), 0);
}

//==============================================================================
TEST_F (StateTest, NameIsSharedByEveryScene)
{
    auto& s = *UserDataKR58::getInstance();
    s.setCurrentSceneIndex (1);
    // The text has no terminating zero; its length is passed separately.
    const uint8_t text[] = { 'H', 'i' };
    s.setCurrentPresetName (text, 2);

    const auto preset = s.getCurrentPresetCopy();
    for (int p = 0; p < 3; ++p)
    {
        // The name field takes bytes 106 to 121 of each part, and the parts lie 142 bytes apart. A
        // short name must clear the rest of the field, or the tail of an older name would stay
        // visible.
        EXPECT_EQ (preset[static_cast<size_t> (p * 142 + 106)], 'H');
        EXPECT_EQ (preset[static_cast<size_t> (p * 142 + 107)], 'i');
        for (int i = 108; i < 122; ++i)
            EXPECT_EQ (preset[static_cast<size_t> (p * 142 + i)], 0);
    }
    EXPECT_EQ (s.getCurrentPresetName(), "Hi");

    // A name longer than the field is cut to 16 bytes.
    const uint8_t longName[20] = { 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T' };
    s.setCurrentPresetName (longName, 20);
    EXPECT_EQ (s.getCurrentPresetName(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ (s.getCurrentPartByte (122), kr58DefaultPart()[122]); // the pedal group is intact
}

TEST_F (StateTest, ParallelPathAndTheModuleOrderOfEveryScene)
{
    auto& s = *UserDataKR58::getInstance();
    {
        const juce::ScopedLock sl (s.getLock());
        s.getCurrentPresetPart()[93] = 0;
    }
    s.setCurrentSceneIndex (2);
    {
        const juce::ScopedLock sl (s.getLock());
        s.getCurrentPresetPart()[93] = 0;
        // The order byte is set in scene 2 alone, so finding 0x0B at offsets 94, 236 and 378
        // proves that changing the path copies it from the current part to the other scenes.
        s.getCurrentPresetPart()[94] = 0x0B; // an order only scene 2 has so far
    }

    // The first argument is the new state and the second the path: switching path 0 on sets flag
    // 0x02, and switching it off clears it again.
    s.setCurrentPresetParallelPath (1, 0);
    EXPECT_EQ (s.getCurrentPresetLinkFlags(), 0x02);
    EXPECT_EQ (s.getCurrentPresetParallelPath (0), 1);
    s.setCurrentPresetParallelPath (0, 0);
    EXPECT_EQ (s.getCurrentPresetLinkFlags(), 0x00);

    const auto preset = s.getCurrentPresetCopy();
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ (preset[static_cast<size_t> (p * 142 + 94)], 0x0B) << p;
}

TEST_F (StateTest, UnknownSyncGroupCopiesNothingButPosts24)
{
    auto& s = *UserDataKR58::getInstance();
    const auto before = s.getCurrentPresetCopy();
    sim::BusRecorder bus;
    s.syncPresetGroup (3);
    EXPECT_EQ (s.getCurrentPresetCopy(), before);
    EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
}

TEST_F (StateTest, SceneAboveTwoIsStoredButLeavesTheCurrentPart)
{
    auto& s = *UserDataKR58::getInstance();
    s.setCurrentSceneIndex (1);
    s.setCurrentSceneIndex (3);
    EXPECT_EQ (s.getCurrentSceneIndex(), 3);
    // The current part stays where scene 1 put it. Deriving it from index 3 would give offset 3 *
    // 142 = 426, just past the end of the preset.
    s.setCurrentPresetMidiCCValue (0, 0x42);
    EXPECT_EQ (s.getCurrentPresetCopy()[142], 0x42); // still scene 1's part
}

TEST_F (StateTest, TempoPerModel)
{
    auto& kr58 = *UserDataKR58::getInstance();
    // The tempo arrives in two pieces with the upper one counting 128: 1 * 128 + 8 = 136.
    kr58.setCurrentPresetBpm (1, 8, 3);
    EXPECT_EQ (kr58.getCurrentPresetBpm(), 136);
    EXPECT_EQ (kr58.getCurrentPresetBpmMode(), 3);

    auto& mk2 = *UserDataKR58MK2::getInstance();
    {
        const juce::ScopedLock sl (mk2.getLock());
        // A recognisable value in byte 90 reveals whether the tempo setter writes there. On this
        // model the mode argument is dropped and the mode reads as 0.
        mk2.getCurrentPresetPart()[90] = 0x55;
    }
    mk2.setCurrentPresetBpm (1, 8, 3);
    EXPECT_EQ (mk2.getCurrentPresetBpm(), 136);
    EXPECT_EQ (mk2.getCurrentPartByte (90), 0x55);
    EXPECT_EQ (mk2.getCurrentPresetBpmMode(), 0);
}

TEST_F (StateTest, RoutingBitsOfTheSystemBlock)
{
    auto& s = *UserDataKR58::getInstance();
    // Each setter may change only its own bits. From 0x50, mode 2 gives 0x52, and clearing
    // loopback removes 0x10 and leaves 0x42, with 0x40 surviving both writes.
    s.setSystemByte (17, 0x50);
    s.setSystemRoutingMode (2);
    EXPECT_EQ (s.getSystemByte (17), 0x52);
    s.setSystemLoopback (false);
    EXPECT_EQ (s.getSystemByte (17), 0x42);
    EXPECT_TRUE (s.getSystemOutputPair34());
    EXPECT_EQ (s.getSystemRoutingMode(), 2);
}

TEST_F (StateTest, OutOfRangeNumbersNeverTouchMemory)
{
    auto& s = *UserDataKR212::getInstance();
    std::vector<uint8_t> preset (126, 9);
    EXPECT_FALSE (s.setPresetData (72, preset.data()));
    // The largest unsigned value would turn into -1 in a signed comparison and slip under an upper
    // limit.
    EXPECT_FALSE (s.setPresetData (0xFFFFFFFF, preset.data()));
    EXPECT_FALSE (s.swapPresets (0, 72));
    s.saveCurrentPreset (99);
    EXPECT_EQ (s.getCurrentPresetIndex(), 0);
    EXPECT_TRUE (s.getPresetName (72).isEmpty());
    EXPECT_EQ (s.getPresetIREntry (72), nullptr);
    EXPECT_EQ (s.getCollectionIREntry (12), nullptr);

    IREntry e;
    e.setName ("x");
    // These calls return nothing, so the loop below judges them: no preset may own an IR
    // afterwards, including the valid slot 1 named in the swap.
    s.setPresetIREntry (200, &e);
    s.setCollectionIREntry (12, &e);
    s.copyCurrentPresetIREntryTo (72);
    s.swapPresetIREntries (1, 250);
    for (int n = 0; n < 72; ++n)
        EXPECT_FALSE (s.hasPresetIR (static_cast<uint8_t> (n)));
}

TEST_F (StateTest, BlackBoxNamesBeyondTheListReadAsTheirNumber)
{
    auto& s = *UserDataKR58::getInstance();
    s.addBlackBoxName ("one");
    s.addBlackBoxName ("two");
    EXPECT_EQ (s.getBlackBoxName (1), "two");
    // Indices start at 0, so 2 is the first one past the two names and comes back as text; a
    // negative index gives an empty string.
    EXPECT_EQ (s.getBlackBoxName (2), "2");
    EXPECT_TRUE (s.getBlackBoxName (-1).isEmpty());
}

TEST_F (StateTest, IREntryNamesAreCutAtACharacterBoundary)
{
    IREntry e;
    e.setName (juce::String::repeatedString ("a", 40));
    // The field holds 32 bytes, so 40 ASCII letters are cut to 32.
    EXPECT_EQ (e.getName().length(), 32);
    EXPECT_EQ (e.getCrc(), 1u);

    // 31 ASCII bytes and a two-byte character would end one byte past the field.
    e.setName (juce::String::repeatedString ("b", 31) + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")));
    // Filling all 32 bytes would keep only the first half of the two-byte character, which is not
    // valid UTF-8. The whole character is dropped and 31 letters remain.
    EXPECT_EQ (e.getName(), juce::String::repeatedString ("b", 31));
}
} // namespace
