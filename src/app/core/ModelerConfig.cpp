/*
 * Holds the effect, amplifier and cabinet names of each supported model and loads one model's set
 * into the ModelerConfig lists. setDevice empties the lists, looks for the first catalogue entry
 * whose name part occurs in the port name, and lets each NameList fill its target; a list the
 * model lacks stays empty. The model whose lists are loaded is remembered in listedModel, apart
 * from deviceType, which setDeviceType can change alone. The custom cabinet methods run on top of
 * this: they ask presetSource for the current preset, and updateCustomCabinetName rewrites one
 * entry of the loaded cabinet list.
 */
#include "app/core/ModelerConfig.h"

#include <iterator>

namespace
{
/** One named entry of a list indexed by the device's own numbers. */
struct IndexedName
{
    // Position in the finished list, which need not equal the number printed in the name: the
    // TVB-550 amplifier "26. TALVERO" sits at index 40.
    int index;
    const char* name;
};

/** One list of a model: either names in order, or names at given indices of a list of
    fixed length (the TVB-550 amplifiers and cabinets). */
struct NameList
{
    // Set for names in order only. It points into one of the static tables below, so a NameList
    // owns nothing and may be copied freely.
    const char* const* names = nullptr;
    // Number of entries in the source table, whichever form is used. For an indexed list this is
    // smaller than the finished list: 28 amplifiers are given for 100 positions.
    int count = 0;
    // Not null marks the indexed form; fill chooses its branch by this pointer alone.
    const IndexedName* indexed = nullptr;
    // Size of the finished list, used by the indexed form only. It must be larger than the highest
    // index in the table.
    int length = 0;

    // The empty list, written {} in the catalogue: both pointers are null and the count is 0, so
    // fill leaves its target empty.
    constexpr NameList() = default;

    // Left implicit so that a catalogue row can name a table directly. The count is deduced from
    // the array, so adding a name to a table needs no second edit.
    template <size_t N>
    constexpr NameList (const char* const (&list)[N]) : names (list), count ((int) N)
    {
    }

    // Takes the finished length separately because it cannot be deduced from the table, whose
    // entries leave gaps.
    template <size_t N>
    constexpr NameList (const IndexedName (&list)[N], int listLength)
        : count ((int) N), indexed (list), length (listLength)
    {
    }

    // Replaces the target's contents, so filling twice gives the same list as filling once.
    void fill (juce::StringArray& target) const
    {
        target.clearQuick();

        if (indexed != nullptr)
        {
            // Every position must exist before the names are placed. StringArray::set appends when
            // the index is past the end, so without the padding index 40 would land at position
            // 26, right after "25. UBER HIGAIN".
            for (int i = 0; i < length; ++i)
                target.add ({});

            // Positions the table does not mention keep their empty string, so a device number
            // without a model reads as an empty name: 26 to 39 in the TVB-550 amplifier list.
            for (int i = 0; i < count; ++i)
                target.set (indexed[i].index, indexed[i].name);

            return;
        }

        for (int i = 0; i < count; ++i)
            target.add (names[i]);
    }
};

/** Everything the catalogue knows of one model. */
struct ModelCatalogue
{
    // Looked for anywhere in the port name, with letter case respected, so whatever the system
    // puts before or after it does not matter.
    const char* portNamePart;
    DeviceType type;
    // Catalogue rows fill these by position, and all of them have the same type: swapping two
    // lists in a row still compiles but shows the wrong names. Keep this order in step with the
    // rows.
    NameList wah, cmp, efx, efx2, efx3, amp, cab, mic, eq, nr, mod, mod2, dly, dly2, rvb, sr, vol;
    // Device number of each cabinet position, or null when the model has no such table; cabNumbers
    // then stays empty.
    const int* cabinetNumbers;
    // Has to equal the length of the model's cabinet list, as both are read by the same position:
    // 26 for the KR58 and KR58MK2.
    int cabinetNumberCount;
};

//==============================================================================
// KR58 and KR58MK2

const char* const kr58Wah[] = { "BYPASS", "1. CLYDE", "2. CRY BB", "3. V847", "4. HORSE WAH", "5. OCTAVE-SHIFT" };

// As in the other effect tables, index 0 is "BYPASS", so the number printed in a name equals its
// position. Inserting a name in the middle shifts every later position and calls for renumbering.
const char* const kr58Cmp[] = { "BYPASS", "1. ROSE COMP", "2. K COMP", "3. STUDIO COMP" };

const char* const kr58Efx[] = { "BYPASS",        "1. DISTORTION+", "2. RC BOOST",      "3. AC BOOST",
                                "4. DIST ONE",   "5. T SCREAM",    "6. BLUES DRV",     "7. MORNING DRV",
                                "8. EAT DIST",   "9. RED DIRT",    "10. CRUNCH",       "11. MUFF FUZZ",
                                "12. KATANA",    "13. DORVALE",    "14. RED FUZZ",     "15. TOUCH WAH",
                                "16. FULL-OD HP", "17. BRAVONE OD", "18. NOB PDR",     "19. RIV BLUEFLOG",
                                "20. TURBO OD" };

// The first effect list without "15. TOUCH WAH". Positions 0 to 14 agree with kr58Efx, and from
// there each effect sits one lower: "FULL-OD HP" is 16 there and 15 here, so a position from one
// list must not be used in the other.
const char* const kr58Efx2[] = { "BYPASS",         "1. DISTORTION+", "2. RC BOOST",      "3. AC BOOST",
                                 "4. DIST ONE",    "5. T SCREAM",    "6. BLUES DRV",     "7. MORNING DRV",
                                 "8. EAT DIST",    "9. RED DIRT",    "10. CRUNCH",       "11. MUFF FUZZ",
                                 "12. KATANA",     "13. DORVALE",    "14. RED FUZZ",     "15. FULL-OD HP",
                                 "16. BRAVONE OD", "17. NOB PDR",    "18. RIV BLUEFLOG", "19. TURBO OD" };

// Some models occur twice, such as "9. CLASS A30" and "37. CLASS A30"; only the number in front
// tells them apart, so it belongs to the name.
const char* const kr58Amp[] = { "BYPASS",          "1. JAZZ CLEAN",  "2. DELXUE RVB",   "3. BASSMATE",
                                "4. TWEEDY",       "5. TWIN RVB",    "6. HIWIRE",       "7. CALI CRUNCH",
                                "8. CLASS A15",    "9. CLASS A30",   "10. PLEXI 100",   "11. PLEXI 45",
                                "12. BRIT 800",    "13. 1987 X 50",  "14. SLO 100",     "15. FIREMAN HBE",
                                "16. DUAL RECT",   "17. DIE VH4",    "18. VIB KING",    "19. BUDDA",
                                "20. MR.Z 38",     "21. SUPER RVB",  "22. BRIT BLUES",  "23. MATCH",
                                "24. BRIT 2000",   "25. UBER",       "26. AGL",         "27. BASSGUY",
                                "28. MLD",         "29. VELMIRA AIR", "30. TALVERO",    "31. DGLASS",
                                "32. STARLIFT",    "33. VIVO",       "34. PRINCETONE",  "35. L STAR",
                                "36. DELUXE RVB",  "37. CLASS A30",  "38. FIREMAN HBE" };

// Positions 0 to 38 match kr58Amp name for name, and 39 to 44 exist on this model only. A change
// to a shared amplifier has to be made in both tables.
const char* const kr58mk2Amp[] = { "BYPASS",          "1. JAZZ CLEAN",   "2. DELXUE RVB",     "3. BASSMATE",
                                   "4. TWEEDY",       "5. TWIN RVB",     "6. HIWIRE",         "7. CALI CRUNCH",
                                   "8. CLASS A15",    "9. CLASS A30",    "10. PLEXI 100",     "11. PLEXI 45",
                                   "12. BRIT 800",    "13. 1987 X 50",   "14. SLO 100",       "15. FIREMAN HBE",
                                   "16. DUAL RECT",   "17. DIE VH4",     "18. VIB KING",      "19. BUDDA",
                                   "20. MR.Z 38",     "21. SUPER RVB",   "22. BRIT BLUES",    "23. MATCH",
                                   "24. BRIT 2000",   "25. UBER",        "26. AGL",           "27. BASSGUY",
                                   "28. MLD",         "29. VELMIRA AIR", "30. TALVERO",       "31. DGLASS",
                                   "32. STARLIFT",    "33. VIVO",        "34. PRINCETONE",    "35. L STAR",
                                   "36. DELUXE RVB",  "37. CLASS A30",   "38. FIREMAN HBE",   "39. PV 5150",
                                   "40. MB T-RECT MODERN", "41. ORA ROCK LEAD", "42. RIV KNUCKLE", "43. XTC BLUE",
                                   "44. XTC RED" };

// "USER" and "COLLECTION" close the list at positions 24 and 25 and carry no printed number. The
// position is not the device's cabinet number here; kr58CabinetNumbers translates it.
const char* const kr58Cab[] = { "BYPASS",          "1. JZ120",          "2. DR112",         "3. BS410",
                                "4. A212",         "5. TR212",          "6. 1960",          "7. GB412",
                                "8. V412",         "9. SWAMP THANG",    "10. CANNABIS REX 12", "11. LEGEND 1058",
                                "12. CV-75",       "13. AGL DB810",     "14. AMP SV810",    "15. AMP SV410",
                                "16. AMP SV212",   "17. MKB 410",       "18. TRC 410",      "19. EDEN 410",
                                "20. BASSGUY 410", "21. M-D45",         "22. G-HBIRD",      "23. G-J15",
                                "USER",            "COLLECTION" };

// Device cabinet number for each position of kr58Cab: the device numbers the four cabinets
// added last (21 to 24) right after "8. V412", and keeps "USER" at 20 and "COLLECTION" at 25.
const int kr58CabinetNumbers[] = { 0,  1,  2,  3,  4,  5,  6,  7,  8,  21, 22, 23, 24,
                                   9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 25 };

// Microphone lists have no "BYPASS", so the printed number is one more than the position: "1.
// DYN421" is at index 0.
const char* const kr58Mic[] = { "1. DYN421", "2. S57", "3. U87", "4. R122", "5. R121", "6. C414", "7. C3000", "8. B52" };

const char* const kr58Eq[] = { "BYPASS", "1. 6-BAND EQ", "2. ALIGN EQ", "3. 10-BAND EQ", "4. PARA EQ" };

const char* const kr58Nr[] = { "BYPASS", "1. NOISE GATE" };

const char* const kr58Mod[] = { "BYPASS",        "1. CE-1",       "2. CE-2",        "3. ST.CHORUS",
                                "4. VIBRATOR",   "5. DETUNE",     "6. FLANGER",     "7. PHASE 90",
                                "8. PHASE 100",  "9. S.C.F",      "10. U-VIBE",     "11. TREMOLO",
                                "12. ROTARY SPEAKER", "13. HARMONIST", "14. SCH-1", "15. SUOCTAVE" };

const char* const kr58Dly[] = { "BYPASS",       "1. ANALOG DELAY", "2. DIGITAL DELAY", "3. MODULATION", "4. TAPE ECHO",
                                "5. REVERSE",   "6. PAN DELAY",    "7. PARVELO",       "8. PHI DELAY" };

// Without "7. PARVELO", which moves "PHI DELAY" from position 8 in kr58Dly to 7 here.
const char* const kr58Dly2[] = { "BYPASS",     "1. ANALOG DELAY", "2. DIGITAL DELAY", "3. MODULATION",
                                 "4. TAPE ECHO", "5. REVERSE",    "6. PAN DELAY",     "7. PHI DELAY" };

// Also the reverb list of the KR916, so an edit here changes three models.
const char* const kr58Rvb[] = { "BYPASS", "1. ROOM", "2. HALL", "3. PLATE", "4. SPRING", "5. SHIMMER", "6. DAMP" };

const char* const kr58Sr[] = { "BYPASS", "1. SEND/RETURN" };

// Shared by all the KR models in the catalogue; the TVB-550 has an empty volume list instead.
const char* const patchLevelVol[] = { "BYPASS", "1. PATCH LEVEL" };

//==============================================================================
// KR916, KR580MK2 and KR212

const char* const kr916Cmp[] = { "BYPASS", "1. RED COMP", "2. ROSE COMP", "3. STUDIO COMP" };

// The KR916 uses this table for its first and its third effect list; the second has its own
// because it lacks the touch wah.
const char* const kr916Efx[] = { "BYPASS",        "1. DIST+",      "2. RC BST",       "3. AC BST",
                                 "4. DIST UNO",   "5. T SCREAMER", "6. BLUES DRIVE",  "7. MORNING DRIVE",
                                 "8. MODERN DIST", "9. RED DIST",  "10. CRUNCH",      "11. MUF DIST",
                                 "12. KATANA",    "13. DORVALE",   "14. RED FUZZ",    "15. TOUCH WAH",
                                 "16. FULL-OD HP", "17. BRAVONE OD", "18. NOB PDR",   "19. RIV BLUEFLOG",
                                 "20. TURBO OD" };

// The same shift as between the KR58 lists: without "15. TOUCH WAH" the effects from "FULL-OD HP"
// on sit one position lower than in kr916Efx.
const char* const kr916Efx2[] = { "BYPASS",         "1. DIST+",      "2. RC BST",       "3. AC BST",
                                  "4. DIST UNO",    "5. T SCREAMER", "6. BLUES DRIVE",  "7. MORNING DRIVE",
                                  "8. MODERN DIST", "9. RED DIST",   "10. CRUNCH",      "11. MUF DIST",
                                  "12. KATANA",     "13. DORVALE",   "14. RED FUZZ",    "15. FULL-OD HP",
                                  "16. BRAVONE OD", "17. NOB PDR",   "18. RIV BLUEFLOG", "19. TURBO OD" };

// Shares positions 0 to 27 with kr580mk2Amp and 0 to 25 with kr212Amp. After that the numbers
// part: "I FIREMAN" is 32 here and 30 on the KR580MK2.
const char* const kr916Amp[] = { "BYPASS",          "1. JAZZ CLEAN",   "2. DELUXE RVB",   "3. BASS MATE",
                                 "4. TWEEDY",       "5. TWIN RVB",     "6. HIWIRE",       "7. CALI CRUNCH",
                                 "8. CLASS A15",    "9. CLASS A30",    "10. PLEXI 100",   "11. PLEXI 45",
                                 "12. BRIT 800",    "13. 1987X 50W",   "14. SLO 100",     "15. FIREMAN HBE",
                                 "16. DUAL RECT",   "17. DIE VH4",     "18. VIB KING",    "19. BUDDA",
                                 "20. MR.Z 38",     "21. SUPER RVB",   "22. BRIT BLUES",  "23. MATCH D30",
                                 "24. BRIT 2000",   "25. UBER HIGAIN", "26. MLD",         "27. TALVERO",
                                 "28. VIVO",        "29. L STAR",      "30. I DELUXE RVB", "31. I CLASS A30",
                                 "32. I FIREMAN" };

// Also used by the KR580MK2. "USER" is at 37 and "COLLECTION" at 38, right behind the last
// numbered cabinet, so adding a cabinet before them moves both.
const char* const kr916Cab[] = { "BYPASS",        "1. JAZZ 212",   "2. BLACK 112",   "3. TWEED 410",
                                 "4. TWEED 112",  "5. TWIN 212",   "6. CUSTOM 412",  "7. CALI 112",
                                 "8. BLUE 112",   "9. BLUE 212",   "10. GREEN 412",  "11. G12L 412",
                                 "12. T75 412",   "13. V30 412",   "14. SLO 412",    "15. HBE 412",
                                 "16. RECT 412",  "17. BOTM 412",  "18. VIBRO 212",  "19. EVL 112",
                                 "20. BUTQ 212",  "21. SUPER 212", "22. BRIT 212",   "23. DC 212",
                                 "24. G12M 412",  "25. UBER 412",  "26. AGL DB810",  "27. AMP SV212",
                                 "28. AMP SV410", "29. AMP SV810", "30. BASSGUY 410", "31. EDEN 410",
                                 "32. MKB 410",   "33. TRC 410",   "34. G-HBIRD",    "35. G-J15",
                                 "36. M-D45",     "USER",          "COLLECTION" };

const char* const kr916Mic[] = { "1. C414", "2. E906", "3. U87", "4. SM57" };

// This table and kr916Mic serve the KR916, KR580MK2 and KR212 alike.
const char* const kr916Eq[] = { "BYPASS", "1. 6-EQ", "2. 10-EQ" };

// Used by the KR916, KR580MK2, KR212 and also the TVB-550.
const char* const kr916Nr[] = { "BYPASS", "1. NR" };

// Both modulation lists of the KR916 and the only one of the KR212 come from here; the KR580MK2
// uses it for its first list and kr580mk2Mod2 for the second.
const char* const kr916Mod[] = { "BYPASS",       "1. CE-1",      "2. CLASSIC CHORUS", "3. ST.CHORUS",
                                 "4. VIBRATO",   "5. DETUNE",    "6. FLANGE",         "7. PH 90",
                                 "8. PHASE 100", "9. CHORUS+",   "10. U-VIBE",        "11. TREM",
                                 "12. RTY SPK",  "13. HARMONY",  "14. SCH-1" };

// Serves as first and second delay list on the KR916, KR580MK2 and KR212, unlike the KR58 pair,
// whose two lists differ.
const char* const kr916Dly[] = { "BYPASS",       "1. ANALOG DELAY", "2. DIGI DELAY", "3. MODULATE",
                                 "4. TAPE ECHO", "5. REVERSE",      "6. PAN",        "7. PHI DELAY" };

const char* const kr580mk2Cmp[] = { "BYPASS", "1. RED COMP", "2. ROSE COMP" };

// Also the KR212's effect list. It lacks "DORVALE", so "RED FUZZ" is 13 here and 14 in kr916Efx.
const char* const kr580mk2Efx[] = { "BYPASS",        "1. DIST+",      "2. RC BST",      "3. AC BST",
                                    "4. DIST UNO",   "5. T SCREAMER", "6. BLUES DRIVE", "7. MORNING DRIVE",
                                    "8. MODERN DIST", "9. RED DIST",  "10. CRUNCH",     "11. MUF DIST",
                                    "12. KATANA",    "13. RED FUZZ",  "14. TOUCH WAH" };

// The touch wah is the last entry of kr580mk2Efx, so leaving it out shifts nothing: positions 0 to
// 13 mean the same effect in both lists.
const char* const kr580mk2Efx2[] = { "BYPASS",        "1. DIST+",      "2. RC BST",      "3. AC BST",
                                     "4. DIST UNO",   "5. T SCREAMER", "6. BLUES DRIVE", "7. MORNING DRIVE",
                                     "8. MODERN DIST", "9. RED DIST",  "10. CRUNCH",     "11. MUF DIST",
                                     "12. KATANA",    "13. RED FUZZ" };

const char* const kr580mk2Amp[] = { "BYPASS",          "1. JAZZ CLEAN",   "2. DELUXE RVB",   "3. BASS MATE",
                                    "4. TWEEDY",       "5. TWIN RVB",     "6. HIWIRE",       "7. CALI CRUNCH",
                                    "8. CLASS A15",    "9. CLASS A30",    "10. PLEXI 100",   "11. PLEXI 45",
                                    "12. BRIT 800",    "13. 1987X 50W",   "14. SLO 100",     "15. FIREMAN HBE",
                                    "16. DUAL RECT",   "17. DIE VH4",     "18. VIB KING",    "19. BUDDA",
                                    "20. MR.Z 38",     "21. SUPER RVB",   "22. BRIT BLUES",  "23. MATCH D30",
                                    "24. BRIT 2000",   "25. UBER HIGAIN", "26. MLD",         "27. TALVERO",
                                    "28. I DELUXE RVB", "29. I CLASS A30", "30. I FIREMAN" };

// kr916Mod without the rotary speaker "12. RTY SPK", so "HARMONY" is 12 here and 13 in the first
// modulation list.
const char* const kr580mk2Mod2[] = { "BYPASS",       "1. CE-1",    "2. CLASSIC CHORUS", "3. ST.CHORUS",
                                     "4. VIBRATO",   "5. DETUNE",  "6. FLANGE",         "7. PH 90",
                                     "8. PHASE 100", "9. CHORUS+", "10. U-VIBE",        "11. TREM",
                                     "12. HARMONY",  "13. SCH-1" };

// Shared with the KR212; it is kr58Rvb without the closing "6. DAMP".
const char* const kr580mk2Rvb[] = { "BYPASS", "1. ROOM", "2. HALL", "3. PLATE", "4. SPRING", "5. SHIMMER" };

const char* const kr212Amp[] = { "BYPASS",        "1. JAZZ CLEAN",  "2. DELUXE RVB",  "3. BASS MATE",
                                 "4. TWEEDY",     "5. TWIN RVB",    "6. HIWIRE",      "7. CALI CRUNCH",
                                 "8. CLASS A15",  "9. CLASS A30",   "10. PLEXI 100",  "11. PLEXI 45",
                                 "12. BRIT 800",  "13. 1987X 50W",  "14. SLO 100",    "15. FIREMAN HBE",
                                 "16. DUAL RECT", "17. DIE VH4",    "18. VIB KING",   "19. BUDDA",
                                 "20. MR.Z 38",   "21. SUPER RVB",  "22. BRIT BLUES", "23. MATCH D30",
                                 "24. BRIT 2000", "25. UBER HIGAIN" };

// Positions 0 to 25 agree with kr916Cab, but "USER" is at 26 and "COLLECTION" at 27 instead of 37
// and 38.
const char* const kr212Cab[] = { "BYPASS",       "1. JAZZ 212",   "2. BLACK 112",  "3. TWEED 410",
                                 "4. TWEED 112", "5. TWIN 212",   "6. CUSTOM 412", "7. CALI 112",
                                 "8. BLUE 112",  "9. BLUE 212",   "10. GREEN 412", "11. G12L 412",
                                 "12. T75 412",  "13. V30 412",   "14. SLO 412",   "15. HBE 412",
                                 "16. RECT 412", "17. BOTM 412",  "18. VIBRO 212", "19. EVL 112",
                                 "20. BUTQ 212", "21. SUPER 212", "22. BRIT 212",  "23. DC 212",
                                 "24. G12M 412", "25. UBER 412",  "USER",          "COLLECTION" };

//==============================================================================
// TVB-550: amplifiers and cabinets sit at the device's own numbers.

constexpr int tvbAmpListLength = 100;
// One more than tvbCustomCabinetIndex, so that the custom cabinet is the last valid position;
// updateCustomCabinetName does nothing when the list is shorter.
constexpr int tvbCabListLength = 101;
// Used both to place "USER" in tvbCab and to rename that entry later, so the two cannot drift
// apart.
constexpr int tvbCustomCabinetIndex = 100;

const char* const tvbCmp[] = { "BYPASS", "1. RED COMP" };

const char* const tvbEfx[] = { "BYPASS",        "1. DIST+",      "2. RC BST",      "3. AC BST",
                               "4. DIST UNO",   "5. T SCREAMER", "6. BLUES DRIVE", "7. MORNING DRIVE",
                               "8. MODERN DIST", "9. RED DIST",  "10. CRUNCH",     "11. MUF DIST",
                               "12. PITCH BENDER" };

// Up to 25 the index and the printed number agree; then the device jumps to 40 and 60 while the
// printed numbers run on with 26 and 27. The index is what counts for the position.
const IndexedName tvbAmp[] = {
    { 0, "BYPASS" },          { 1, "1. JAZZ CLEAN" },  { 2, "2. DELUXE RVB" },   { 3, "3. BASS MATE" },
    { 4, "4. TWEEDY" },       { 5, "5. TWIN RVB" },    { 6, "6. HIWIRE" },       { 7, "7. CALI CRUNCH" },
    { 8, "8. CLASS A15" },    { 9, "9. CLASS A30" },   { 10, "10. PLEXI 100W" }, { 11, "11. PLEXI 45" },
    { 12, "12. BRIT 800" },   { 13, "13. 1987X 50W" }, { 14, "14. SLO 100" },    { 15, "15. FIREMAN HBE" },
    { 16, "16. DUAL RECT" },  { 17, "17. DIE VH4" },   { 18, "18. VIB KING" },   { 19, "19. BUDDA" },
    { 20, "20. MR.Z 38" },    { 21, "21. SUPER RVB" }, { 22, "22. BRIT BLUES" }, { 23, "23. MATCH D30" },
    { 24, "24. BRIT 2000" },  { 25, "25. UBER HIGAIN" }, { 40, "26. TALVERO" },  { 60, "27. MLD" },
};

// The numbers part after 25 here too: "26. T814" is at 40, "28. TRC 410" at 60 and "USER" at 100.
// The same index can mean different things in the amplifier and the cabinet list.
const IndexedName tvbCab[] = {
    { 0, "BYPASS" },        { 1, "1. JAZZ 212" },   { 2, "2. BLACK 112" },  { 3, "3. TWEED 410" },
    { 4, "4. TWEED 112" },  { 5, "5. TWIN 212" },   { 6, "6. CUSTOM 412" }, { 7, "7. CALI 112" },
    { 8, "8. BLUE 112" },   { 9, "9. BLUE 212" },   { 10, "10. GREEN 412" }, { 11, "11. G12L 412" },
    { 12, "12. T75 412" },  { 13, "13. V30 412" },  { 14, "14. SLO 412" },  { 15, "15. HBE 412" },
    { 16, "16. RECT 412" }, { 17, "17. BOTM 412" }, { 18, "18. VIBRO 212" }, { 19, "19. EVL 112" },
    { 20, "20. BUTQ 212" }, { 21, "21. SUPER 212" }, { 22, "22. BRIT 212" }, { 23, "23. DC 212" },
    { 24, "24. G12M 412" }, { 25, "25. UBER 412" }, { 40, "26. T814" },     { 41, "27. M OM28" },
    { 60, "28. TRC 410" },  { 61, "29. DB 810" },   { 62, "30. SV 810" },   { tvbCustomCabinetIndex, "USER" },
};

const char* const tvbMic[] = { "1. DYNAMIC E906", "2. DYNAMIC SM57", "3. COND U87", "4. COND C414" };

const char* const tvbEq[] = { "BYPASS", "1. 6-BAND EQ" };

// kr916Mod without its last entry "14. SCH-1", so positions 0 to 13 agree with that table.
const char* const tvbMod[] = { "BYPASS",       "1. CE-1",    "2. CLASSIC CHORUS", "3. ST.CHORUS",
                               "4. VIBRATO",   "5. DETUNE",  "6. FLANGE",         "7. PH 90",
                               "8. PHASE 100", "9. CHORUS+", "10. U-VIBE",        "11. TREM",
                               "12. RTY SPK",  "13. HARMONY" };

const char* const tvbDly[] = { "BYPASS", "1. ANALOG DELAY", "2. DIGI DELAY", "3. MODULATE", "4. TAPE ECHO", "5. REVERSE", "6. PAN" };

const char* const tvbRvb[] = { "BYPASS", "1. ROOM", "2. HALL", "3. PLATE", "4. SPRING" };

//==============================================================================
// In the order the port name is tested: a name of a later entry may be part of an earlier
// one ("PEL KR-58" is part of "PEL KR-580V2" and "PEL KR-58 MKII").

const ModelCatalogue catalogues[] = {
    { "PEL KR-580V2", DEVICE_TYPE_KR580MK2,
      {}, kr580mk2Cmp, kr580mk2Efx, kr580mk2Efx2, {}, kr580mk2Amp, kr916Cab, kr916Mic, kr916Eq, kr916Nr,
      kr916Mod, kr580mk2Mod2, kr916Dly, kr916Dly, kr580mk2Rvb, {}, patchLevelVol, nullptr, 0 },

    { "PEL TVB-550", DEVICE_TYPE_TVB550,
      {}, tvbCmp, tvbEfx, {}, {}, { tvbAmp, tvbAmpListLength }, { tvbCab, tvbCabListLength }, tvbMic, tvbEq,
      kr916Nr, tvbMod, {}, tvbDly, {}, tvbRvb, {}, {}, nullptr, 0 },

    { "PEL KR-58 MKII", DEVICE_TYPE_KR58MK2,
      kr58Wah, kr58Cmp, kr58Efx, kr58Efx2, {}, kr58mk2Amp, kr58Cab, kr58Mic, kr58Eq, kr58Nr,
      kr58Mod, {}, kr58Dly, kr58Dly2, kr58Rvb, kr58Sr, patchLevelVol,
      kr58CabinetNumbers, (int) std::size (kr58CabinetNumbers) },

    { "PEL KR-58", DEVICE_TYPE_KR58,
      kr58Wah, kr58Cmp, kr58Efx, kr58Efx2, {}, kr58Amp, kr58Cab, kr58Mic, kr58Eq, kr58Nr,
      kr58Mod, {}, kr58Dly, kr58Dly2, kr58Rvb, kr58Sr, patchLevelVol,
      kr58CabinetNumbers, (int) std::size (kr58CabinetNumbers) },

    { "PEL KR-916", DEVICE_TYPE_KR916,
      {}, kr916Cmp, kr916Efx, kr916Efx2, kr916Efx, kr916Amp, kr916Cab, kr916Mic, kr916Eq, kr916Nr,
      kr916Mod, kr916Mod, kr916Dly, kr916Dly, kr58Rvb, {}, patchLevelVol, nullptr, 0 },

    { "PEL KR-212", DEVICE_TYPE_KR212,
      {}, kr580mk2Cmp, kr580mk2Efx, {}, {}, kr212Amp, kr212Cab, kr916Mic, kr916Eq, kr916Nr,
      kr916Mod, {}, kr916Dly, kr916Dly, kr580mk2Rvb, {}, patchLevelVol, nullptr, 0 },
};

// The two ranges touch: the first ends just below secondCustomCabinetPreset, the second includes
// lastCustomCabinetPreset. These are preset indices as presetSource reports them.
constexpr int firstCustomCabinetPreset = 36;  // presets 36 and 37 use "CT Britv 30"
constexpr int secondCustomCabinetPreset = 38; // presets 38 and 39 use "CT Bogv 30"
constexpr int lastCustomCabinetPreset = 39;
} // namespace

ModelerConfig::ModelerConfig() = default;

ModelerConfig::~ModelerConfig() = default;

// Leaves portName, deviceType and listedModel alone; setDevice resets listedModel itself.
void ModelerConfig::clearLists()
{
    // A list added to the class belongs here as well as in setDevice. For a port that matches no
    // model nothing is filled, and this loop is all that removes the previous model's names.
    for (auto* list : { &wahNames, &cmpNames, &efxNames, &efxNames2, &efxNames3, &ampNames, &cabNames, &micNames,
                        &eqNames, &nrNames, &modNames, &modNames2, &dlyNames, &dlyNames2, &rvbNames, &srNames,
                        &volNames })
        list->clear();
    // Only some models number their cabinets; another model's numbers would misname these.
    cabNumbers.clear();
}

// Loads the lists for a port. A name that matches no model, an empty one included, leaves every
// list empty and listedModel at DEVICE_TYPE_NONE, while deviceType keeps its earlier value. The
// result is true in both cases, so it does not tell whether a model was found.
bool ModelerConfig::setDevice (const juce::String& newPortName)
{
    portName = newPortName;
    clearLists();
    // Reset before the search so that updateCustomCabinetName does not take the emptied lists for
    // those of the previous model.
    listedModel = DEVICE_TYPE_NONE;

    for (const auto& model : catalogues)
    {
        // The first match wins because of the break below. "PEL KR-58 MKII" also contains "PEL
        // KR-58", so a new model whose name extends another's must stand before it in the
        // catalogue.
        if (! portName.contains (model.portNamePart))
            continue;

        // Both are set to the same type here; they differ only after a later setDeviceType or a
        // port that matches nothing.
        deviceType = model.type;
        listedModel = model.type;

        // Every list is filled, even those the model lacks: an empty NameList just clears its
        // target.
        model.wah.fill (wahNames);
        model.cmp.fill (cmpNames);
        model.efx.fill (efxNames);
        model.efx2.fill (efxNames2);
        model.efx3.fill (efxNames3);
        model.amp.fill (ampNames);
        model.cab.fill (cabNames);
        model.mic.fill (micNames);
        model.eq.fill (eqNames);
        model.nr.fill (nrNames);
        model.mod.fill (modNames);
        model.mod2.fill (modNames2);
        model.dly.fill (dlyNames);
        model.dly2.fill (dlyNames2);
        model.rvb.fill (rvbNames);
        model.sr.fill (srNames);
        model.vol.fill (volNames);

        // Copied only for models with a table. For position 9, "9. SWAMP THANG", cabNumbers then
        // holds 21, and for position 24, "USER", it holds 20.
        if (model.cabinetNumbers != nullptr)
        {
            cabNumbers.clearQuick();
            cabNumbers.addArray (model.cabinetNumbers, model.cabinetNumberCount);
        }

        break;
    }

    return true;
}

int ModelerConfig::getDeviceType()
{
    return deviceType;
}

// Changes the reported type only: the names and listedModel stay those of the last setDevice call.
void ModelerConfig::setDeviceType (int type)
{
    deviceType = type;
}

void ModelerConfig::updateCustomCabinetName()
{
    // Keyed on the loaded lists rather than the exact port name: port names carry
    // system-specific suffixes, and only the TVB-550 cabinet list has the custom entry.
    if (listedModel != DEVICE_TYPE_TVB550 || cabNames.size() <= tvbCustomCabinetIndex)
        return;

    // Starts from the default on every call, so going from preset 37 to preset 5 turns "CT Britv
    // 30" back into "USER". The default also stands when there is no preset source or the preset's
    // short name is not valid.
    juce::String name ("USER");

    if (presetSource != nullptr)
    {
        const int preset = presetSource->getCurrentPresetIndex();

        if (presetSource->isPresetShortNameValid (preset))
        {
            // Preset 37 is at least 36 and below 38, so it gets "CT Britv 30"; 38 fails this test
            // and falls to the next one, which takes 38 and 39.
            if (preset >= firstCustomCabinetPreset && preset < secondCustomCabinetPreset)
                name = "CT Britv 30";
            else if (preset >= secondCustomCabinetPreset && preset <= lastCustomCabinetPreset)
                name = "CT Bogv 30";
        }
    }

    // Replaces the entry in place; the size test at the top guarantees that index 100 exists, so
    // the list does not grow.
    cabNames.set (tvbCustomCabinetIndex, name);
}

// True for presets 36 to 39 with a valid short name, the same presets for which
// updateCustomCabinetName picks a name other than "USER". The loaded model is not tested here, so
// a caller has to know that it is dealing with a TVB-550.
bool ModelerConfig::isCustomCabinet() const
{
    // Without a preset source there is no current preset to judge, so the answer is false, in line
    // with the "USER" default above.
    if (presetSource == nullptr)
        return false;

    const int preset = presetSource->getCurrentPresetIndex();
    return presetSource->isPresetShortNameValid (preset) && preset >= firstCustomCabinetPreset
           && preset <= lastCustomCabinetPreset;
}
