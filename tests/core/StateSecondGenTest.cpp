// Device-state objects of KR916 and KR580MK2: sizes and labels, head bytes with their change
// flags, module-on masks, controller stores per model, scenes and the scene-shared groups.

#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/UserDataKR580MK2.h"
#include "protocol/UserDataKR916.h"
#include "support/sim/BusRecorder.h"

using namespace presetlayout;

namespace
{
/** Fresh KR916 and KR580MK2 state objects for every test. */
class SecondGenState : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    // Outstanding notifications run first and the objects are deleted afterwards, so none is left
    // over that refers to a deleted state.
    void TearDown() override
    {
        EXPECT_TRUE (waits::handOversRan()); // scheduled notifications run before the next test listens
        reset();
    }

    // Both states are singletons. Deleting them makes the next getInstance() create a new object,
    // so no test sees the bytes of the one before.
    static void reset()
    {
        UserDataKR916::deleteInstance();
        UserDataKR580MK2::deleteInstance();
    }

    static UserDataKR916& kr916() { return *UserDataKR916::getInstance(); }
    static UserDataKR580MK2& kr580() { return *UserDataKR580MK2::getInstance(); }

    /** Writes bytes of the current part directly, as a reply would. */
    static void poke (UserDataBase& s, int offset, std::initializer_list<uint8_t> values)
    {
        // The offset counts from the start of the current part, not of the preset: on the KR916 in
        // scene 1, offset 0 is preset byte 140. The lock is held until all values are written.
        const juce::ScopedLock sl (s.getLock());
        auto* part = s.getCurrentPresetPart();
        for (auto v : values)
            part[offset++] = v;
    }

    // The test names and comments below write 24 for this notification and 32 for
    // NOTIFY_PARAMETER_CC_CHANGED.
    static int count24 (const sim::BusRecorder& bus) { return bus.count (NOTIFY_PRESET_VALUES_CHANGED); }
};

TEST_F (SecondGenState, NewObjectsHoldTheirModelsSizesAndZeros)
{
    struct Case
    {
        UserDataBase& state;
        size_t preset, table, system, deviceState;
        uint32_t presets;
        uint8_t collection;
    };

    // A preset is three parts long, one per scene: 3 x 140 = 420 bytes on the KR916 and 3 x 126 =
    // 378 on the KR580MK2.
    for (const auto& c : { Case { kr916(), 420, 85, 23, 3, 128, 12 }, Case { kr580(), 378, 92, 24, 3, 72, 24 } })
    {
        SCOPED_TRACE (c.state.getModel().name);
        EXPECT_EQ (c.state.getCurrentPresetCopy(), std::vector<uint8_t> (c.preset, 0));
        // Both sides of the limit are checked: the last preset is there and full of zeros, the
        // number after it gives an empty copy.
        EXPECT_EQ (c.state.getPresetCopy (c.presets - 1), std::vector<uint8_t> (c.preset, 0));
        EXPECT_TRUE (c.state.getPresetCopy (c.presets).empty());
        EXPECT_EQ (c.state.getSystemSetCopy().size(), c.system);
        EXPECT_EQ (c.state.getDeviceStateBlock().size(), c.deviceState);
        // The preset number reads 0xFF until something sets it, although selectPreset (0) on a new
        // object already counts preset 0 as current.
        EXPECT_EQ (c.state.getCurrentPresetNumber(), 0xFF);

        const auto table = c.state.getMidiCCTableCopy();
        ASSERT_EQ (table.size(), c.table);
        // The default table maps every entry to the controller of the same number. The controller
        // tests further down build on this.
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ (table[i], i);

        // The last collection slot exists but is empty, while the index after it gives a null
        // pointer. Callers have to check for that before using the entry.
        EXPECT_EQ (c.state.getCollectionIREntry (static_cast<uint8_t> (c.collection - 1))->hasResponse(), false);
        EXPECT_EQ (c.state.getCollectionIREntry (c.collection), nullptr);
    }
}

TEST_F (SecondGenState, PresetLabelsAndBankKind)
{
    struct Case
    {
        UserDataBase& state;
        int n;
        const char* label;
    };

    // Labels restart with each bank, 64 presets on the KR916 and 36 on the KR580MK2, and four
    // presets share a number. KR916 preset 63 gives 63 / 4 + 1 = 16 and remainder 3, so "16D"; 64
    // is "1A" again.
    for (const auto& c : { Case { kr916(), 0, "1A" }, Case { kr916(), 3, "1D" }, Case { kr916(), 4, "2A" },
                           Case { kr916(), 63, "16D" }, Case { kr916(), 64, "1A" }, Case { kr916(), 127, "16D" },
                           Case { kr580(), 35, "9D" }, Case { kr580(), 36, "1A" }, Case { kr580(), 71, "9D" } })
        EXPECT_EQ (c.state.getPresetNumberText (c.n), c.label) << c.state.getModel().name << " " << c.n;

    // Banks count from 1: 70 / 64 = 1 makes bank 2, and 63 is still in bank 1.
    kr916().setCurrentPresetIndex (70);
    EXPECT_EQ (kr916().getCurrentPresetBank(), 2);
    kr916().setCurrentPresetIndex (63);
    EXPECT_EQ (kr916().getCurrentPresetBank(), 1);
    kr580().setCurrentPresetIndex (36);
    EXPECT_EQ (kr580().getCurrentPresetBank(), 2);
}

TEST_F (SecondGenState, ChangeFlagModulesReadTheirTypeWithoutBitFive)
{
    // 0x65 is bit 6 (module off), bit 5 (change flag) and type 5. The KR916 strips both bits from
    // the type. The KR580MK2 strips only bit 6 for this module and reads 0x25.
    poke (kr916(), MODULE_MOD, { 0x65 });
    poke (kr580(), MODULE_MOD, { 0x65 });
    EXPECT_EQ (kr916().getModuleType (MODULE_MOD), 0x05);
    EXPECT_EQ (kr580().getModuleType (MODULE_MOD), 0x25); // no change flag on MOD here
    EXPECT_FALSE (kr916().isModuleOn (MODULE_MOD));

    poke (kr916(), MODULE_AMP, { 0x25 });
    EXPECT_EQ (kr916().getModuleType (MODULE_AMP), 0x25); // AMP has no flag on either model

    // A new type keeps the module's on/off bit and brings its own change flag.
    kr916().setModuleType (MODULE_MOD, 0x23);
    EXPECT_EQ (kr916().getCurrentPartByte (MODULE_MOD), 0x63);
    EXPECT_EQ (kr916().getCurrentPresetMODChange(), 1);
    // 0x47 comes without bit 5, so the flag set by the previous type is gone afterwards.
    kr916().setModuleType (MODULE_MOD, 0x47);
    EXPECT_EQ (kr916().getCurrentPartByte (MODULE_MOD), 0x47);
}

TEST_F (SecondGenState, ChangeSwitchesLiveInTheHeadBytesAndOnlyKR580MK2AnnouncesThem)
{
    // Anything still scheduled runs before the recorder exists, so the counts below hold only what
    // this test causes.
    ASSERT_TRUE (waits::handOversRan());
    sim::BusRecorder bus;

    poke (kr916(), 0, { 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41 }); // modules 0-8 off, type 1
    kr916().setCurrentPresetCMPChangeEFX (true);
    kr916().setCurrentPresetEFXChangeMOD (true);
    kr916().setCurrentPresetMODChange (true);
    kr916().setCurrentPresetRVBChangeDLY (true);
    // Each setter adds bit 5 to its own module's byte: 0x41 becomes 0x61, with the off bit and
    // type 1 kept. The RVB flag lives in the RVB byte, so the DLY byte stays 0x41.
    EXPECT_EQ (kr916().getCurrentPartByte (MODULE_CMP), 0x61);
    EXPECT_EQ (kr916().getCurrentPartByte (MODULE_EFX), 0x61);
    EXPECT_EQ (kr916().getCurrentPartByte (MODULE_MOD), 0x61);
    EXPECT_EQ (kr916().getCurrentPartByte (MODULE_RVB), 0x61);
    EXPECT_EQ (kr916().getCurrentPartByte (MODULE_DLY), 0x41);
    EXPECT_EQ (kr916().getCurrentPresetLinkFlags(), 0); // no link flags on this model
    kr916().setCurrentPresetEFXChangeMOD (false);
    EXPECT_EQ (kr916().getCurrentPresetEFXChangeMOD(), 0);
    EXPECT_EQ (kr916().getCurrentPartByte (MODULE_EFX), 0x41);
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (count24 (bus), 0);

    // Only the first of these two calls takes effect. The MOD byte stays 0 and just one
    // notification is posted for the pair.
    kr580().setCurrentPresetRVBChangeDLY (true);
    kr580().setCurrentPresetMODChange (true); // KR580MK2 has no MOD flag
    EXPECT_EQ (kr580().getCurrentPresetRVBChangeDLY(), 1);
    EXPECT_EQ (kr580().getCurrentPresetMODChange(), 0);
    EXPECT_EQ (kr580().getCurrentPartByte (MODULE_MOD), 0);
    EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
    // waitPosted returns with the first notification. Running the remaining hand-overs as well
    // lets a second one show up before the count.
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (count24 (bus), 1);
}

TEST_F (SecondGenState, ModuleSwitchRebuildsTheCurrentScenesMaskAndBitZeroOfAll)
{
    // Bytes 134 to 139 of a part hold one 16-bit word per scene, low byte first, in which bit n is
    // set while module n is on. A switch rebuilds the word of the current scene, here scene 1,
    // from the head bytes. In the other words only bit 0 follows module 0.
    auto& s = kr916();
    s.setCurrentSceneIndex (1);
    std::vector<uint8_t> heads (12, 0x40); // every module off ...
    heads[0] = 0x00;                       // ... but module 0
    {
        const juce::ScopedLock sl (s.getLock());
        auto* part = s.getCurrentPresetPart();
        std::copy (heads.begin(), heads.end(), part);
        part[134] = 0xFE; // scene 0 word 0x0FFE
        part[135] = 0x0F;
        part[136] = 0x00;
        part[137] = 0x00;
        part[138] = 0x34; // scene 2 word 0x1234
        part[139] = 0x12;
    }

    // Controllers 0 to 11 write the head bytes. 0x05 has bit 6 clear, so module 3 is on and scene
    // 1's word becomes 0x0008 + 0x0001 = 0x0009.
    s.setCurrentPresetMidiCCValue (3, 0x05); // module 3 on
    EXPECT_TRUE (s.isModuleOn (3));
    const auto part = s.getCurrentPartCopy();
    EXPECT_EQ (part[136] | (part[137] << 8), 0x0009); // module 3, and bit 0 from module 0
    EXPECT_EQ (part[134] | (part[135] << 8), 0x0FFF); // only bit 0 follows module 0
    // 0x1234 gains only bit 0 and becomes 0x1235; its other bits do not match the head bytes and
    // still stay.
    EXPECT_EQ (part[138] | (part[139] << 8), 0x1235);

    s.setCurrentPresetMidiCCValue (0, 0x40); // module 0 off clears bit 0 everywhere
    const auto after = s.getCurrentPartCopy();
    EXPECT_EQ (after[134] | (after[135] << 8), 0x0FFE);
    EXPECT_EQ (after[136] | (after[137] << 8), 0x0008);
    EXPECT_EQ (after[138] | (after[139] << 8), 0x1234);

    // Other parts are not touched, and KR580MK2 keeps no masks.
    const auto whole = s.getCurrentPresetCopy();
    // Scene 1 is current, so the first 140 bytes belong to scene 0's part and must still be zero.
    EXPECT_EQ (std::count (whole.begin(), whole.begin() + 140, 0), 140);
    kr580().setCurrentPresetMidiCCValue (3, 0x05);
    EXPECT_EQ (kr580().getCurrentPresetCopy()[3], 0x05);
    const auto kr580Preset = kr580().getCurrentPresetCopy();
    // Of the 378 bytes only the stored head byte differs from zero, which leaves 377 and shows
    // that no mask was written.
    EXPECT_EQ (std::count (kr580Preset.begin(), kr580Preset.end(), 0), 377);
}

TEST_F (SecondGenState, ControllerStoresFollowEachModelsTable)
{
    struct Case
    {
        bool kr580mk2;
        uint8_t controller;
        int byte;  ///< part byte written
        int posts32;
        uint8_t readBack; ///< what a lookup gives back for the value 77
    };

    // KR916 announces no 24 for controller stores, KR580MK2 does after each. Checked first,
    // before any KR580MK2 store of this test has an announcement on its way.
    {
        sim::BusRecorder bus;
        kr916().setCurrentPresetMidiCCValue (20, 1);
        // Without this wait a count of 0 would prove little, since these notifications are posted
        // after the call has returned.
        ASSERT_TRUE (waits::handOversRan());
        EXPECT_EQ (count24 (bus), 0);
        kr580().setCurrentPresetMidiCCValue (20, 1);
        EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
    }

    // Defaults: entry k holds controller k.
    for (const auto& c : { Case { false, 12, 13, 1, 77 },   // WAH parameter 0
                           Case { false, 71, 81, 1, 77 },   // IR parameter 5
                           Case { false, 73, 84, 1, 77 },   // second further parameter
                           Case { false, 75, 87, 1, 77 },   // volume parameter 1
                           Case { false, 76, 88, 0, 77 },   // master volume: silent, read back
                           Case { false, 78, 125, 0, 0 },   // pedal target: silent, not read back
                           Case { true, 76, 88, 1, 77 },    // volume parameter 2
                           Case { true, 77, 89, 1, 77 },    // volume parameter 3
                           Case { true, 79, 125, 0, 77 } }) // pedal target: silent, read back
    {
        // The two states have different classes, so one branch is cast to the base to give the
        // conditional expression a common type.
        UserDataBase& s = c.kr580mk2 ? static_cast<UserDataBase&> (kr580()) : kr916();
        SCOPED_TRACE (juce::String (s.getModel().name) + " controller " + juce::String (c.controller));
        sim::BusRecorder bus;
        s.setCurrentPresetMidiCCValue (c.controller, 77);
        EXPECT_EQ (s.getCurrentPartByte (c.byte), 77);
        // Counted without waiting: this notification has been posted by the time the store
        // returns, unlike 24, which is handed over later.
        EXPECT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), c.posts32);
        EXPECT_EQ (s.getCurrentPresetValueByMidiCC (c.controller, false), c.readBack);
    }

}

TEST_F (SecondGenState, ControllerOnTwoEntriesWritesBothAndTheHigherEntryReadsBack)
{
    auto& s = kr916();
    {
        // The table is changed in place, so the lock is taken as it is for direct writes to a
        // part. Entry 30 now holds controller 28 as well, and nothing answers to controller 30 any
        // more.
        const juce::ScopedLock sl (s.getLock());
        s.getMidiCCTable()[30] = 28;
    }
    sim::BusRecorder bus;
    s.setCurrentPresetMidiCCValue (28, 9);
    // Entry 28 belongs to byte 32 and entry 30 to byte 34. The store goes to both and posts one
    // notification for each.
    EXPECT_EQ (s.getCurrentPartByte (32), 9);
    EXPECT_EQ (s.getCurrentPartByte (34), 9);
    EXPECT_EQ (bus.count (NOTIFY_PARAMETER_CC_CHANGED), 2);

    // The two bytes get different values so that the lookup shows which entry it took.
    poke (s, 32, { 1 });
    EXPECT_EQ (s.getCurrentPresetValueByMidiCC (28, false), 9); // entry 30 (byte 34) wins

    poke (s, 34, { 0x93 });
    // With true the stored byte comes back whole. With false 0x93 reads as 0x03, whereas smaller
    // values such as 9 or 77 come back unchanged.
    EXPECT_EQ (s.getCurrentPresetValueByMidiCC (28, true), 0x93);
    EXPECT_EQ (s.getCurrentPresetValueByMidiCC (28, false), 0x03);
}

TEST_F (SecondGenState, MidiCCNumbersPerModule)
{
    struct Case
    {
        bool kr580mk2;
        uint8_t module, parameter, controller;
    };

    // A parameter past the module's last one gives 0: module 10 ends at parameter 1 on the KR916
    // and at 3 on the KR580MK2. As controller 0 is also the first module switch, 0 alone does not
    // tell the two cases apart.
    for (const auto& c : { Case { false, MODULE_WAH, 1, 13 }, Case { false, MODULE_WAH, 2, 0 }, Case { false, MODULE_EQ, 11, 43 },
                           Case { false, MODULE_IR, 5, 71 },  Case { false, 10, 1, 75 },        Case { false, 10, 2, 0 },
                           Case { true, 10, 3, 77 },          Case { true, 10, 4, 0 },          Case { false, 11, 0, 0 },
                           Case { false, moduleSwitches, 11, 11 }, Case { false, moduleSwitches, 12, 0 } })
    {
        // The casts to int in the message below make the uint8_t values print as numbers instead
        // of characters.
        UserDataBase& s = c.kr580mk2 ? static_cast<UserDataBase&> (kr580()) : kr916();
        EXPECT_EQ (s.getMidiCCNumber (c.module, c.parameter), c.controller)
            << s.getModel().name << " module " << int (c.module) << " parameter " << int (c.parameter);
    }
}

TEST_F (SecondGenState, TempoNameAndLinkBytesPerModel)
{
    // The tempo is split into a high and a low part of seven bits: 1 x 128 + 2 = 130. The third
    // argument is the mode, which the KR916 keeps in byte 89, just before the tempo.
    kr916().setCurrentPresetBpm (1, 2, 3);
    EXPECT_EQ (kr916().getCurrentPresetBpm(), 130);
    EXPECT_EQ (kr916().getCurrentPresetBpmMode(), 3);
    EXPECT_EQ (kr916().getCurrentPartCopy()[89], 3);
    EXPECT_EQ (kr916().getCurrentPartCopy()[90], 1);

    kr580().setCurrentPresetBpm (1, 2, 3); // the mode is ignored
    EXPECT_EQ (kr580().getCurrentPresetBpm(), 130);
    EXPECT_EQ (kr580().getCurrentPartCopy()[91], 1);
    EXPECT_EQ (kr580().getCurrentPartCopy()[92], 2);
    // Byte 89 is volume parameter 3 on the KR580MK2, so storing the mode there would change the
    // sound settings.
    EXPECT_EQ (kr580().getCurrentPartCopy()[89], 0);

    kr916().setCurrentPresetModuleLink (0x11);
    // Byte 92 is the link byte on the KR916 but the low tempo byte on the KR580MK2, so these
    // offsets cannot be shared between the models.
    EXPECT_EQ (kr916().getCurrentPartCopy()[92], 0x11);
    EXPECT_EQ (kr916().getCurrentPresetModuleLink(), 0x11);

    // A zero byte inside the name is skipped, not taken as its end.
    poke (kr916(), 105, { 'A', 'B', 0, 'C' });
    EXPECT_EQ (kr916().getCurrentPresetName(), "ABC");

    EXPECT_EQ (kr916().getCurrentPresetMasterVolume(), 0);
    kr916().setCurrentPresetMasterVolume (90);
    // This is the same byte that controller 76 writes.
    EXPECT_EQ (kr916().getCurrentPartCopy()[88], 90);
}

//==============================================================================
struct GroupCase
{
    // Offset and length count within one part. A length of 0 stands for a type that has no group,
    // for which no byte may spread.
    bool kr580mk2;
    int type;
    int offset;
    int length;
};

class SecondGenGroups : public ::testing::TestWithParam<GroupCase>
{
protected:
    // The fixture has no SetUp. Its tests start with new objects because each test before them
    // deletes both on its way out.
    void TearDown() override
    {
        ASSERT_TRUE (waits::handOversRan());
        UserDataKR916::deleteInstance();
        UserDataKR580MK2::deleteInstance();
    }
};

TEST_P (SecondGenGroups, SyncCopiesTheGroupOfTheCurrentSceneToEveryScene)
{
    const auto& c = GetParam();
    UserDataBase& s = c.kr580mk2 ? static_cast<UserDataBase&> (*UserDataKR580MK2::getInstance())
                                 : static_cast<UserDataBase&> (*UserDataKR916::getInstance());
    const int partSize = s.getModel().partSize;

    // Scene 2 is current; its whole part is written raw, so only the group may spread.
    sim::BusRecorder bus;
    s.setCurrentSceneIndex (2);
    {
        // The bytes run from 1 to the part size, at most 140, so none is zero and no two are
        // equal. Any byte that reaches another scene can be told from the zeros there.
        const juce::ScopedLock sl (s.getLock());
        auto* part = s.getCurrentPresetPart();
        for (int i = 0; i < partSize; ++i)
            part[i] = static_cast<uint8_t> (i + 1);
    }
    // The scene change announces itself too; count only what the sync posts.
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
    ASSERT_TRUE (waits::handOversRan());
    // From here on the recorder holds only what the sync itself posts.
    bus.clear();

    s.syncPresetGroup (c.type);
    const auto preset = s.getCurrentPresetCopy();
    // Scene 2 is the source, so only parts 0 and 1 are checked. Inside the group they must hold i
    // + 1, outside it still 0.
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < partSize; ++i)
        {
            const bool inGroup = i >= c.offset && i < c.offset + c.length;
            ASSERT_EQ (preset[static_cast<size_t> (p * partSize + i)], inGroup ? i + 1 : 0) << "part " << p << " byte " << i;
        }

    // The sync hands its notification over instead of posting it within the call, so the count is
    // 0 at first and 1 afterwards. This also holds for the types without a group.
    EXPECT_EQ (bus.count (NOTIFY_PRESET_VALUES_CHANGED), 0);
    EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (bus.count (NOTIFY_PRESET_VALUES_CHANGED), 1);
}

// The groups lie at 93 to 104 (order), 105 to 120 (name) and 124 to 125 (pedal), the same on both
// models. The types 5 and -1 name no group.
INSTANTIATE_TEST_SUITE_P (Types, SecondGenGroups,
                          ::testing::Values (GroupCase { false, SYNC_SCENE_PEDAL, 124, 2 }, GroupCase { false, SYNC_SCENE_NAME, 105, 16 },
                                             GroupCase { false, SYNC_SCENE_MODULE_ORDER, 93, 12 }, GroupCase { false, 5, 0, 0 },
                                             GroupCase { true, SYNC_SCENE_PEDAL, 124, 2 }, GroupCase { true, SYNC_SCENE_NAME, 105, 16 },
                                             GroupCase { true, SYNC_SCENE_MODULE_ORDER, 93, 12 }, GroupCase { true, -1, 0, 0 }),
                          [] (const auto& info) {
                              // The index keeps the names unique. The type would not do, since a
                              // minus sign is not allowed in a test name.
                              return std::string (info.param.kr580mk2 ? "KR580MK2_" : "KR916_") + std::to_string (info.index);
                          });

//==============================================================================
TEST_F (SecondGenState, NameAndOrderSettersShareTheirGroupWithEveryScene)
{
    auto& s = kr580();
    s.setCurrentSceneIndex (1);
    const uint8_t name[] = { 'L', 'E', 'A', 'D' };
    s.setCurrentPresetName (name, 4);
    const uint8_t order[12] = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    s.setCurrentPresetModuleOrder (order);

    // A KR580MK2 part has 126 bytes, so p * 126 is the start of scene p. The four letters fill
    // bytes 105 to 108 and the order fills 93 to 104, from 11 down to 0.
    const auto preset = s.getCurrentPresetCopy();
    for (int p = 0; p < 3; ++p)
    {
        EXPECT_EQ (preset[static_cast<size_t> (p * 126 + 105)], 'L');
        EXPECT_EQ (preset[static_cast<size_t> (p * 126 + 108)], 'D');
        EXPECT_EQ (preset[static_cast<size_t> (p * 126 + 109)], 0);
        EXPECT_EQ (preset[static_cast<size_t> (p * 126 + 93)], 11);
        EXPECT_EQ (preset[static_cast<size_t> (p * 126 + 104)], 0);
    }
}

TEST_F (SecondGenState, SelectingAPresetGoesToSceneZeroAndPosts24Once)
{
    auto& s = kr916();
    std::vector<uint8_t> five (420);
    for (size_t i = 0; i < five.size(); ++i)
        five[i] = static_cast<uint8_t> (i);
    sim::BusRecorder bus;
    // This fills the stored preset 5 only; it becomes current with the selectPreset call further
    // down.
    s.setPresetData (5, five.data());
    s.setCurrentSceneIndex (2);
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED)); // the scene change's own
    ASSERT_TRUE (waits::handOversRan());
    bus.clear();

    // Selecting the preset that is already current returns false and does not go back to scene 0.
    // The same answer comes for 128, the first number beyond the KR916's presets.
    EXPECT_FALSE (s.selectPreset (0)); // already current
    EXPECT_EQ (s.getCurrentSceneIndex(), 2);
    EXPECT_FALSE (s.selectPreset (128));
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (count24 (bus), 0);

    EXPECT_TRUE (s.selectPreset (5));
    EXPECT_EQ (s.getCurrentPresetIndex(), 5);
    EXPECT_EQ (s.getCurrentSceneIndex(), 0);
    // The device-state block follows the selection: its first byte is the new preset. The current
    // part is then the first 140 bytes of the stored data.
    EXPECT_EQ (s.getDeviceStateBlock(), (std::vector<uint8_t> { 5, 0, 0 }));
    EXPECT_EQ (s.getCurrentPartCopy(), std::vector<uint8_t> (five.begin(), five.begin() + 140));
    EXPECT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (count24 (bus), 1);
}

TEST_F (SecondGenState, SavingKeepsTheSceneAndPostsNothing)
{
    auto& s = kr916();
    sim::BusRecorder bus;
    s.setCurrentSceneIndex (1);
    // Scene 1 is current, so these bytes land at 140 to 142 of the preset, which the check of byte
    // 140 relies on below.
    poke (s, 0, { 1, 2, 3 });
    ASSERT_TRUE (bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED)); // the scene change's own
    ASSERT_TRUE (waits::handOversRan());
    bus.clear();

    s.saveCurrentPreset (7);
    EXPECT_EQ (s.getCurrentPresetIndex(), 7);
    EXPECT_EQ (s.getCurrentSceneIndex(), 1);
    // The whole preset is stored with all its scenes, not just the current part, and the current
    // number moves to the target.
    EXPECT_EQ (s.getPresetCopy (7), s.getCurrentPresetCopy());
    EXPECT_EQ (s.getPresetCopy (7)[140], 1);
    s.saveCurrentPreset (128); // beyond the presets: nothing
    EXPECT_EQ (s.getCurrentPresetIndex(), 7);
    ASSERT_TRUE (waits::handOversRan());
    // Not only 24 but every notification is ruled out, after the hand-overs have had their chance
    // to run.
    EXPECT_TRUE (bus.ids().empty());
}

TEST_F (SecondGenState, SceneAboveTwoIsStoredButLeavesTheCurrentPart)
{
    auto& s = kr916();
    s.setCurrentSceneIndex (1);
    // The index reads back as 3, but there is no fourth part. The direct write below still lands
    // in scene 1's part, at byte 140.
    s.setCurrentSceneIndex (3);
    EXPECT_EQ (s.getCurrentSceneIndex(), 3);
    poke (s, 0, { 9 });
    EXPECT_EQ (s.getCurrentPresetCopy()[140], 9);
}

TEST_F (SecondGenState, PedalTargetSetterSharesTheGroupButTheControllerOnlyTheCurrentPart)
{
    auto& s = kr580();
    s.setCurrentSceneIndex (1);
    // Byte 124 is set in scene 1 alone. The setter changes only byte 125 but copies the whole
    // two-byte group, which is why 0x33 then turns up in every scene.
    poke (s, 124, { 0x33 });
    s.setCurrentPresetPedalModule (6);
    auto preset = s.getCurrentPresetCopy();
    for (int p = 0; p < 3; ++p)
    {
        EXPECT_EQ (preset[static_cast<size_t> (p * 126 + 125)], 6);
        EXPECT_EQ (preset[static_cast<size_t> (p * 126 + 124)], 0x33);
    }
    EXPECT_EQ (s.getCurrentPresetPedalModule(), 6);

    // Controller 79 writes the same byte without the copy: 126 + 125 = 251 becomes 8, while the
    // other two scenes keep 6.
    s.setCurrentPresetMidiCCValue (79, 8);
    preset = s.getCurrentPresetCopy();
    EXPECT_EQ (preset[126 + 125], 8);
    EXPECT_EQ (preset[125], 6);
    EXPECT_EQ (preset[252 + 125], 6);
}

TEST_F (SecondGenState, EditMarkComparesWithTheStoredCopyAndIsOffWithoutOne)
{
    auto& s = kr580();
    EXPECT_FALSE (s.isCurrentPresetModified());
    // A direct write is enough to raise the mark, so it comes from comparing the bytes and does
    // not depend on a setter having run.
    poke (s, 20, { 1 });
    EXPECT_TRUE (s.isCurrentPresetModified());
    s.saveCurrentPreset (0);
    EXPECT_FALSE (s.isCurrentPresetModified());

    // A preset number the device reported beyond the stored presets: nothing to compare.
    s.setCurrentPresetIndex (100);
    EXPECT_FALSE (s.isCurrentPresetModified());
}

TEST_F (SecondGenState, MicrophoneAndAuxSettingsLiveInTheSystemBlock)
{
    auto& s = kr580();
    // Four different values are stored, so two swapped offsets would be noticed.
    s.setSystemMicVolume (1);
    s.setSystemMicGateThreshold (2);
    s.setSystemMicGateDecay (3);
    s.setSystemAuxInVolume (4);
    const auto block = s.getSystemSetCopy();
    EXPECT_EQ (block[20], 1);
    EXPECT_EQ (block[4], 2);
    EXPECT_EQ (block[5], 3);
    EXPECT_EQ (block[6], 4);
    EXPECT_EQ (s.getSystemAuxInVolume(), 4);
}

TEST_F (SecondGenState, BlackBoxNamesBeyondTheListReadAsTheirNumber)
{
    auto& s = kr916();
    // With an empty list a valid index gives its number as text, whereas a negative one gives an
    // empty string.
    EXPECT_EQ (s.getBlackBoxName (3), "3");
    EXPECT_EQ (s.getBlackBoxName (-1), "");
    for (int i = 0; i < 10; ++i)
        s.addBlackBoxName ("Model " + juce::String (i));
    EXPECT_EQ (s.getBlackBoxName (3), "Model 3");
}

TEST_F (SecondGenState, NeuralNamesStayAtTheSlotTheirReplyNames)
{
    auto& s = kr580();
    // Replies may arrive out of order. Naming slot 2 first extends the list to three entries, and
    // the slots before it show their own numbers until their names come.
    s.setBlackBoxName (2, "Late");
    EXPECT_EQ (s.getBlackBoxNames(), juce::StringArray ({ "0", "1", "Late" }));
    s.setBlackBoxName (0, "First");
    s.setBlackBoxName (2, "Again");
    // Slots below 0 and from maxNeuralSlots up are ignored, so the list neither grows nor shifts.
    s.setBlackBoxName (-1, "Before");
    s.setBlackBoxName (UserDataBase::maxNeuralSlots, "Beyond");
    EXPECT_EQ (s.getBlackBoxNames(), juce::StringArray ({ "First", "1", "Again" }));
    EXPECT_EQ (s.getBlackBoxName (1), "1");
}
} // namespace
