/*
 * Checks the name lists that ModelerConfig builds for a device from its port name: their lengths,
 * numbering and exact entries, the cabinet order table and the custom cabinet name. The tests
 * reach the shared instance through config(), call setDevice and then read the public lists;
 * several switch models on one instance to show what must not be left over from the previous one.
 * The custom cabinet tests also plug in a TvbSource and take it out again before it goes out of
 * scope. The fixture deletes the instance before and after each test, so no list, type or source
 * carries over.
 */
#include <gtest/gtest.h>

#include "app/core/ModelerConfig.h"

#include <vector>

namespace
{
/** A fresh catalogue per test, ended afterwards. */
class ModelerConfigTest : public ::testing::Test
{
protected:
    // Deleting here as well as in TearDown gives a new instance even if other code in the same
    // program made one earlier.
    void SetUp() override { ModelerConfig::deleteInstance(); }
    void TearDown() override { ModelerConfig::deleteInstance(); }

    // Asks for the instance on each call; a reference kept from here dangles after deleteInstance.
    ModelerConfig& config() { return *ModelerConfig::getInstance(); }
};

// Expected list sizes for one port name. The rows of lengthTable are filled by position, so a
// field added or moved here must be moved in each row too, or the numbers silently land on other
// lists.
struct ListLengths
{
    const char* portName;
    int deviceType;
    int wah, cmp, efx, efx2, efx3, amp, cab, mic, eq, nr, mod, mod2, dly, dly2, rvb, sr, vol;
};

// Sizes include the entries that are not effects: wah 6 on the KR-58 is BYPASS plus five names,
// the last being "5. OCTAVE-SHIFT". A 0 means the model leaves that list empty.
const ListLengths lengthTable[] = {
    //                          wah cmp efx efx2 efx3 amp  cab mic eq nr mod mod2 dly dly2 rvb sr vol
    { "PEL KR-58", 1,           6,  4,  21, 20,  0,   39,  26, 8,  5, 2, 16, 0,   9,  8,   7,  2, 2 },
    { "PEL KR-58 MKII", 7,      6,  4,  21, 20,  0,   45,  26, 8,  5, 2, 16, 0,   9,  8,   7,  2, 2 },
    { "PEL KR-916", 3,          0,  4,  21, 20,  21,  33,  39, 4,  3, 2, 15, 15,  8,  8,   7,  0, 2 },
    { "PEL KR-580V2", 6,        0,  3,  15, 14,  0,   31,  39, 4,  3, 2, 15, 14,  8,  8,   6,  0, 2 },
    { "PEL KR-212", 5,          0,  3,  15, 0,   0,   26,  28, 4,  3, 2, 15, 0,   8,  8,   6,  0, 2 },
    { "PEL TVB-550", 2,         0,  2,  13, 0,   0,   100, 101, 4, 2, 2, 14, 0,   7,  0,   5,  0, 0 },
};

// A fake device state: tests write the two fields and ModelerConfig reads them through the
// interface. The short name check ignores its index and gives the same answer for every preset.
struct TvbSource : ModelerConfig::PresetSource
{
    int preset = 0;
    bool valid = true;
    int getCurrentPresetIndex() const override { return preset; }
    bool isPresetShortNameValid (int) const override { return valid; }
};
} // namespace

TEST_F (ModelerConfigTest, StartsWithoutDeviceAndEmptyLists)
{
    EXPECT_EQ (config().getDeviceType(), -1);
    EXPECT_TRUE (config().ampNames.isEmpty());
    EXPECT_TRUE (config().cabNumbers.isEmpty());
    EXPECT_TRUE (config().getPortName().isEmpty());
}

// All models run through one instance without a reset in between, so a list that was appended to
// instead of refilled would come out too long: wahNames would hold 12 entries at the second row
// instead of 6.
TEST_F (ModelerConfigTest, EveryModelFillsListsOfTheGivenLengths)
{
    for (const auto& row : lengthTable)
    {
        SCOPED_TRACE (row.portName);
        auto& c = config();
        EXPECT_TRUE (c.setDevice (row.portName));
        EXPECT_EQ (c.getDeviceType(), row.deviceType);
        EXPECT_EQ (c.getPortName(), juce::String (row.portName));
        EXPECT_EQ (c.wahNames.size(), row.wah);
        EXPECT_EQ (c.cmpNames.size(), row.cmp);
        EXPECT_EQ (c.efxNames.size(), row.efx);
        EXPECT_EQ (c.efxNames2.size(), row.efx2);
        EXPECT_EQ (c.efxNames3.size(), row.efx3);
        EXPECT_EQ (c.ampNames.size(), row.amp);
        EXPECT_EQ (c.cabNames.size(), row.cab);
        EXPECT_EQ (c.micNames.size(), row.mic);
        EXPECT_EQ (c.eqNames.size(), row.eq);
        EXPECT_EQ (c.nrNames.size(), row.nr);
        EXPECT_EQ (c.modNames.size(), row.mod);
        EXPECT_EQ (c.modNames2.size(), row.mod2);
        EXPECT_EQ (c.dlyNames.size(), row.dly);
        EXPECT_EQ (c.dlyNames2.size(), row.dly2);
        EXPECT_EQ (c.rvbNames.size(), row.rvb);
        EXPECT_EQ (c.srNames.size(), row.sr);
        EXPECT_EQ (c.volNames.size(), row.vol);
    }
}

// The amp and cabinet lists are left out because their printed number need not equal the position:
// entry 40 of the TVB-550 amps reads "26. TALVERO".
TEST_F (ModelerConfigTest, DenseListsStartWithBypassAndNumberTheirEntries)
{
    for (const auto& row : lengthTable)
    {
        SCOPED_TRACE (row.portName);
        auto& c = config();
        c.setDevice (row.portName);

        for (auto* list : { &c.wahNames, &c.cmpNames, &c.efxNames, &c.efxNames2, &c.efxNames3, &c.eqNames,
                            &c.nrNames, &c.modNames, &c.modNames2, &c.dlyNames, &c.dlyNames2, &c.rvbNames,
                            &c.srNames, &c.volNames })
        {
            // An empty list is legal, such as wahNames on the KR-916, and has no BYPASS entry to
            // compare.
            if (list->isEmpty())
                continue;

            EXPECT_EQ ((*list)[0], "BYPASS");
            for (int i = 1; i < list->size(); ++i)
                EXPECT_TRUE ((*list)[i].startsWith (juce::String (i) + ". ")) << (*list)[i];
        }

        // Microphones have no BYPASS entry, so the printed number runs one ahead of the index:
        // entry 7 on the KR-58 is "8. B52".
        for (int i = 0; i < c.micNames.size(); ++i)
            EXPECT_TRUE (c.micNames[i].startsWith (juce::String (i + 1) + ". ")) << c.micNames[i];
    }
}

// Many of the entries picked are the last of their list, where a name missing or added further up
// would show as a shift.
TEST_F (ModelerConfigTest, ExactEntriesOfKR58AndKR58MK2)
{
    auto& c = config();
    c.setDevice ("PEL KR-58");
    EXPECT_EQ (c.wahNames[5], "5. OCTAVE-SHIFT");
    EXPECT_EQ (c.cmpNames[2], "2. K COMP");
    EXPECT_EQ (c.efxNames[15], "15. TOUCH WAH");
    EXPECT_EQ (c.efxNames2[15], "15. FULL-OD HP");
    EXPECT_EQ (c.ampNames[2], "2. DELXUE RVB");
    EXPECT_EQ (c.ampNames[38], "38. FIREMAN HBE");
    EXPECT_EQ (c.cabNames[9], "9. SWAMP THANG");
    EXPECT_EQ (c.cabNames[24], "USER");
    EXPECT_EQ (c.cabNames[25], "COLLECTION");
    EXPECT_EQ (c.micNames[7], "8. B52");
    EXPECT_EQ (c.eqNames[4], "4. PARA EQ");
    EXPECT_EQ (c.nrNames[1], "1. NOISE GATE");
    EXPECT_EQ (c.modNames[15], "15. SUOCTAVE");
    EXPECT_EQ (c.dlyNames[7], "7. PARVELO");
    EXPECT_EQ (c.dlyNames2[7], "7. PHI DELAY");
    EXPECT_EQ (c.rvbNames[6], "6. DAMP");
    EXPECT_EQ (c.srNames[1], "1. SEND/RETURN");
    EXPECT_EQ (c.volNames[1], "1. PATCH LEVEL");

    // Must be a copy, since the next setDevice refills ampNames. The loop shows that the MKII
    // keeps the 39 KR-58 amps in place; its own follow at 39 to 44.
    const auto kr58Amps = c.ampNames;
    c.setDevice ("PEL KR-58 MKII");
    for (int i = 0; i < kr58Amps.size(); ++i)
        EXPECT_EQ (c.ampNames[i], kr58Amps[i]);
    EXPECT_EQ (c.ampNames[39], "39. PV 5150");
    EXPECT_EQ (c.ampNames[40], "40. MB T-RECT MODERN");
    EXPECT_EQ (c.ampNames[44], "44. XTC RED");
}

// cabNumbers turns a list position into the device's number. Positions 0 to 8 and 25 map to
// themselves, 9 to 12 map to 21 to 24, and 13 to 24 map to 9 to 20.
TEST_F (ModelerConfigTest, KR58CabinetPositionsMapToDeviceNumbers)
{
    auto& c = config();
    c.setDevice ("PEL KR-58");
    const std::vector<int> expected { 0, 1, 2, 3, 4, 5, 6, 7, 8, 21, 22, 23, 24,
                                      9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25 };
    // An ASSERT, so a wrong size ends the test at once instead of failing again at each position.
    ASSERT_EQ (c.cabNumbers.size(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
        EXPECT_EQ (c.cabNumbers[i], expected[(size_t) i]);

    // The way back, from device number to position: 21 is found at 9, and 20 at 24, where USER
    // sits.
    EXPECT_EQ (c.cabNames[c.cabNumbers.indexOf (21)], "9. SWAMP THANG");
    EXPECT_EQ (c.cabNames[c.cabNumbers.indexOf (20)], "USER");
}

TEST_F (ModelerConfigTest, ExactEntriesOfKR916KR580MK2AndKR212)
{
    auto& c = config();
    c.setDevice ("PEL KR-916");
    EXPECT_EQ (c.cmpNames[3], "3. STUDIO COMP");
    EXPECT_EQ (c.efxNames3, c.efxNames);
    EXPECT_EQ (c.modNames2, c.modNames);
    EXPECT_EQ (c.dlyNames2, c.dlyNames);
    EXPECT_EQ (c.ampNames[32], "32. I FIREMAN");
    EXPECT_EQ (c.cabNames[36], "36. M-D45");
    EXPECT_EQ (c.cabNames[38], "COLLECTION");
    EXPECT_EQ (c.micNames[1], "2. E906");
    EXPECT_EQ (c.eqNames[2], "2. 10-EQ");
    EXPECT_EQ (c.nrNames[1], "1. NR");
    EXPECT_EQ (c.modNames[12], "12. RTY SPK");
    EXPECT_EQ (c.dlyNames[6], "6. PAN");
    EXPECT_EQ (c.rvbNames[6], "6. DAMP");

    c.setDevice ("PEL KR-580V2");
    EXPECT_EQ (c.efxNames[14], "14. TOUCH WAH");
    EXPECT_EQ (c.efxNames2[13], "13. RED FUZZ");
    EXPECT_EQ (c.ampNames[28], "28. I DELUXE RVB");
    EXPECT_EQ (c.modNames[12], "12. RTY SPK");
    // Unlike on the KR-916, the two modulation lists differ here, so an index into one does not
    // name the same effect in the other.
    EXPECT_EQ (c.modNames2[12], "12. HARMONY");
    EXPECT_EQ (c.rvbNames[5], "5. SHIMMER");

    c.setDevice ("PEL KR-212");
    EXPECT_EQ (c.cmpNames[2], "2. ROSE COMP");
    EXPECT_EQ (c.ampNames[25], "25. UBER HIGAIN");
    EXPECT_EQ (c.cabNames[25], "25. UBER 412");
    EXPECT_EQ (c.cabNames[26], "USER");
    EXPECT_EQ (c.cabNames[27], "COLLECTION");
}

TEST_F (ModelerConfigTest, TVB550ListsSitAtDeviceNumbers)
{
    auto& c = config();
    c.setDevice ("PEL TVB-550");
    EXPECT_EQ (c.ampNames[10], "10. PLEXI 100W");
    EXPECT_EQ (c.ampNames[15], "15. FIREMAN HBE");
    EXPECT_EQ (c.ampNames[25], "25. UBER HIGAIN");
    // Unused numbers are held by empty strings, which keep the later names at their device number:
    // the 26th amp sits at 40 and the 27th at 60.
    for (int i = 26; i < 40; ++i)
        EXPECT_TRUE (c.ampNames[i].isEmpty()) << i;
    EXPECT_EQ (c.ampNames[40], "26. TALVERO");
    EXPECT_EQ (c.ampNames[60], "27. MLD");
    // StringArray also gives an empty string past its end; that entry 99 exists follows from the
    // length 100 in lengthTable.
    EXPECT_TRUE (c.ampNames[99].isEmpty());

    EXPECT_EQ (c.cabNames[40], "26. T814");
    EXPECT_EQ (c.cabNames[41], "27. M OM28");
    EXPECT_EQ (c.cabNames[62], "30. SV 810");
    EXPECT_EQ (c.cabNames[100], "USER");
    EXPECT_FALSE (c.cabNames.contains ("COLLECTION"));

    EXPECT_EQ (c.efxNames[12], "12. PITCH BENDER");
    EXPECT_EQ (c.micNames[0], "1. DYNAMIC E906");
    EXPECT_EQ (c.modNames[13], "13. HARMONY");
    EXPECT_EQ (c.rvbNames[4], "4. SPRING");
}

// An unknown port still returns true and clears the lists, but leaves the type as it was: -1 on a
// new instance, 3 after the KR-916. The return value and the type therefore do not tell whether
// the port was recognised.
TEST_F (ModelerConfigTest, UnknownPortEmptiesListsButKeepsType)
{
    auto& c = config();
    EXPECT_TRUE (c.setDevice ("PEL KR-63"));
    EXPECT_EQ (c.getDeviceType(), -1);
    EXPECT_TRUE (c.cmpNames.isEmpty());

    c.setDevice ("PEL KR-916");
    EXPECT_TRUE (c.setDevice ("PEL KR-63"));
    EXPECT_EQ (c.getDeviceType(), 3);
    EXPECT_TRUE (c.ampNames.isEmpty());
    EXPECT_TRUE (c.cabNames.isEmpty());
}

TEST_F (ModelerConfigTest, PortNamesWithSuffixesMatchByContainment)
{
    auto& c = config();
    c.setDevice ("PEL KR-580V2 MIDI 1");
    EXPECT_EQ (c.getDeviceType(), 6); // not taken for the KR-58 it contains
    c.setDevice ("PEL KR-58 MKII MIDI 1");
    EXPECT_EQ (c.getDeviceType(), 7);
    // Nothing matches this spelling, so the type stays at the 7 set by the call before.
    c.setDevice ("pel kr-58");
    EXPECT_EQ (c.getDeviceType(), 7) << "matching is case-sensitive";
}

TEST_F (ModelerConfigTest, CabinetOrderTableGoesWithItsModel)
{
    // A later model indexes its cabinet list by the type itself: the KR58 table left in
    // place would name its USER and COLLECTION cabinets "BYPASS".
    auto& c = config();
    c.setDevice ("PEL KR-58");
    c.setDevice ("PEL KR-916");
    EXPECT_TRUE (c.cabNumbers.isEmpty());
    c.setDevice ("PEL KR-58 MKII");
    EXPECT_EQ (c.cabNumbers.size(), 26);
    c.setDevice ("PEL KR-212");
    EXPECT_TRUE (c.cabNumbers.isEmpty());
    EXPECT_EQ (c.cabNames[26], "USER");
    EXPECT_EQ (c.cabNames[27], "COLLECTION");
}

// 4 belongs to no row of lengthTable; the setter takes it unchecked.
TEST_F (ModelerConfigTest, SetDeviceTypeStoresAnyNumber)
{
    config().setDeviceType (4);
    EXPECT_EQ (config().getDeviceType(), 4);
}

TEST_F (ModelerConfigTest, CustomCabinetNameFollowsTheTVB550Preset)
{
    struct Case
    {
        int preset;
        bool valid;
        const char* name;
        bool custom;
    };
    // The rows run in order on one instance, so preset 40 after 39 shows that a custom name and
    // its flag are also taken back. Preset 37 appears twice: an invalid short name overrides the
    // preset number.
    const Case cases[] = {
        { 35, true, "USER", false },         { 36, true, "CT Britv 30", true }, { 37, true, "CT Britv 30", true },
        { 38, true, "CT Bogv 30", true },    { 39, true, "CT Bogv 30", true },  { 40, true, "USER", false },
        { 37, false, "USER", false },        { 0, true, "USER", false },
    };

    // ModelerConfig gets a pointer to this local object, hence the reset to null at the end of the
    // test.
    TvbSource source;
    auto& c = config();
    c.setPresetSource (&source);
    c.setDevice ("PEL TVB-550");

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.preset);
        source.preset = k.preset;
        source.valid = k.valid;
        c.updateCustomCabinetName();
        EXPECT_EQ (c.cabNames[100], k.name);
        EXPECT_EQ (c.isCustomCabinet(), k.custom);
    }
    c.setPresetSource (nullptr);
}

TEST_F (ModelerConfigTest, CustomCabinetNameLeavesOtherModelsAlone)
{
    TvbSource source;
    // 36 would rename the cabinet on a TVB-550, so unchanged names here come from the model and
    // not from the preset.
    source.preset = 36;
    auto& c = config();
    c.setPresetSource (&source);
    c.setDevice ("PEL KR-916");
    const auto before = c.cabNames;
    c.updateCustomCabinetName();
    EXPECT_EQ (c.cabNames, before);
    c.setPresetSource (nullptr);

    c.setDevice ("PEL TVB-550");
    c.updateCustomCabinetName(); // no device state yet: the entry stays "USER"
    EXPECT_EQ (c.cabNames[100], "USER");
    EXPECT_FALSE (c.isCustomCabinet());
}
