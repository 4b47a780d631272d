/*
 * Checks the pedal rules as plain calls, with no page or device. Module head bytes in a scene part
 * pick model and parameter names, and the nine bytes of a PedalGroup pick function, option and
 * target texts. The menu tests build entries from a group and a part, apply a choice, and look at
 * the group that comes back. The last tests cover the value panel's pixel arithmetic and the
 * KR916's function menu, which works from two plain numbers instead of a group.
 */
#include <gtest/gtest.h>

#include "panels/pedal/PedalRules.h"

using namespace pedalrules;

namespace
{
/** A scene part whose module heads hold the given model numbers. */
std::vector<uint8_t> partWith (std::initializer_list<std::pair<int, uint8_t>> heads)
{
    // Heads left out stay 0. The length also leaves room for the pedal bytes, which end at 130;
    // positions are not checked, so they must stay below 142.
    std::vector<uint8_t> part (142, 0);
    for (auto [position, number] : heads)
        part[(size_t) position] = number;
    return part;
}

juce::StringArray texts (const std::vector<MenuEntry>& entries, bool takenOnly = false)
{
    juce::StringArray result;
    for (const auto& e : entries)
        if (! takenOnly || e.taken)
            result.add (e.text);
    return result;
}
} // namespace

TEST (PedalRules, CtrlSwitchAndSwitchTexts)
{
    const struct
    {
        // The low four bits pick the function and 0x20 its option, with opposite senses: for DLY
        // the set bit reads as ON (0x28), for SCENE as OFF (0x2A). GATE has no option and 15 no
        // function, so both give dashes.
        uint8_t ctrl;
        const char* function;
        const char* option;
    } cases[] = { { 0x28, "DLY", "S.TAP ON" }, { 0x08, "DLY", "S.TAP OFF" }, { 0x0A, "SCENE", "S3 ON" },
                  { 0x2A, "SCENE", "S3 OFF" }, { 0x03, "GATE", "------" },   { 0x0F, "------", "------" } };
    for (const auto& c : cases)
    {
        // The option bit is masked off first: 0x28 becomes 8, DLY. The cast makes a failure print
        // a number, as a uint8_t streams as a character.
        EXPECT_EQ (switchFunctionText (c.ctrl & lowNibble), c.function) << (int) c.ctrl;
        EXPECT_EQ (ctrlOptionText (c.ctrl), c.option) << (int) c.ctrl;
    }
    EXPECT_EQ (switchLabelText ("T:", 0), "T:------");
    EXPECT_EQ (switchLabelText ("R:", 14), "R:S.DN");
    EXPECT_EQ (switchLabelText ("T:", 200), "T:------");
}

TEST (PedalRules, ModelLookupsOfBothModels)
{
    // Many rows sit on the edges of the number ranges. In module 3, number 48 is still USER AMP on
    // the first model and 49 has no record; with mk2 set, 40 is a named amp and 54 the last USER
    // AMP. OCTAVE has a record but no parameters, so it gives dashes, not empty texts.
    const struct
    {
        bool mk2;
        int module, number;
        const char *model, *first, *second;
    } cases[] = {
        { false, 3, 29, "VELAIR", "GAIN", "MASTER" },   { false, 4, 16, "DIST+", "OUTPUT", "OUTPUT" },
        { false, 4, 1, "CE-1", "DEPTH", "RATE" },       { false, 4, 35, "TURBO OD", "LEVEL", "DRIVE" },
        { false, 6, 13, "PHI-DLY", "TIME", "MIX" },     { false, 6, 12, "PAN-DLY", "TIME", "LEVEL" },
        { false, 3, 40, "USER AMP", "GAIN", "MASTER" }, { true, 3, 40, "MBTRMRN", "GAIN", "VOLUME" },
        { false, 3, 48, "USER AMP", "GAIN", "MASTER" }, { false, 3, 49, "", "", "" },
        { true, 3, 54, "USER AMP", "GAIN", "MASTER" },  { true, 3, 55, "", "", "" },
        { false, 3, 31, "DGLASS", "MASTER", "MASTER" }, { false, 3, 34, "F-Ptone", "VOLUME", "LEVEL" },
        { false, 1, 5, "OCTAVE", "----", "----" },      { false, 1, 6, "", "", "" },
        { false, 5, 7, "PARVELO", "LEVEL", "TIME" },    { false, 2, 0, "", "", "" },
        { false, 2, 36, "", "", "" },                   { false, 0, 1, "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto r = modelRecord (c.mk2, c.module, c.number);
        EXPECT_EQ (r.model, c.model) << c.module << " " << c.number;
        EXPECT_EQ (r.first, c.first) << c.module << " " << c.number;
        EXPECT_EQ (r.second, c.second) << c.module << " " << c.number;
    }
}

TEST (PedalRules, PedalRowsShowModuleModelAndSelectedParameter)
{
    const auto part = partWith ({ { 0, 2 }, { 3, 29 }, { 6, 0x40 | 16 } }); // bit 6 is the module-off flag
    // 0x13 splits into module 3, AMP, and bit 4, which selects the second parameter, MASTER.
    // Without the bit, 0x03 gives GAIN.
    EXPECT_EQ (pedalRowTexts (false, part.data(), 0x13), (std::array<juce::String, 3> { "AMP", "VELAIR", "MASTER" }));
    EXPECT_EQ (pedalRowTexts (false, part.data(), 0x03), (std::array<juce::String, 3> { "AMP", "VELAIR", "GAIN" }));
    // Target 4 reads the head at position 6; 0x50 without its off flag is 16, DIST+, so a
    // switched-off module still shows its model.
    EXPECT_EQ (pedalRowTexts (false, part.data(), 0x04), (std::array<juce::String, 3> { "MOD", "DIST+", "OUTPUT" }));
    EXPECT_EQ (pedalRowTexts (false, part.data(), 0x01), (std::array<juce::String, 3> { "WAH", "CRYBB", "----" }));
    EXPECT_EQ (pedalRowTexts (false, part.data(), 0x00), (std::array<juce::String, 3> { "------", "------", "------" }));
    EXPECT_EQ (pedalRowTexts (false, part.data(), 0x02)[1], "------"); // EFX head 0: no record
    EXPECT_EQ (pedalRowTexts (false, part.data(), 0x0F)[0], "------");
}

TEST (PedalRules, TakenEntriesAndTheirExceptions)
{
    const auto part = partWith ({ { 2, 27 }, { 6, 1 } });
    PedalGroup g;
    g.exp1Target = 2;
    g.exp2Target = 4;
    EXPECT_EQ (texts (menuEntries (false, exp1Module, g, part.data()), true), (juce::StringArray { "EFX", "MOD" }));
    EXPECT_EQ (texts (menuEntries (false, exp2Module, g, part.data())).size(), 7);
    EXPECT_FALSE (menuEntries (false, exp2Module, g, part.data())[0].taken);

    g.ctrlSwitch = 0x28;
    EXPECT_EQ (texts (menuEntries (false, switchT, g, part.data()), true), (juce::StringArray { "T:DLY" }));
    EXPECT_EQ (texts (menuEntries (false, switchR, g, part.data()), true), (juce::StringArray { "R:DLY" }));
    EXPECT_EQ (texts (menuEntries (false, ctrlFunction, g, part.data()), true), (juce::StringArray { "DLY" }));
    EXPECT_EQ (menuEntries (false, ctrlFunction, g, part.data()).size(), 13u);

    g = applyMenuChoice (switchT, functionSceneUp, g);
    // Scene up and scene down come as a pair: giving one to a switch writes the other to its
    // partner.
    EXPECT_EQ (g.switchR, functionSceneDown);
    // With the pair in place these menus mark no entry, even though the ctrl byte was given DLY
    // above.
    for (auto type : { switchT, switchR, ctrlFunction })
        EXPECT_TRUE (texts (menuEntries (false, type, g, part.data()), true).isEmpty()) << type;
    g = applyMenuChoice (switchR, functionSceneUp, g);
    EXPECT_EQ (g.switchT, functionSceneDown);

    // Parameter menus: PHASE 90 has one text; no target and WAH have no menu.
    EXPECT_EQ (texts (menuEntries (false, exp1Parameter, g, part.data())), (juce::StringArray { "SPEED" }));
    EXPECT_EQ (texts (menuEntries (false, exp2Parameter, g, part.data())), (juce::StringArray { "DEPTH", "RATE" }));
    g.exp1Target = 1;
    EXPECT_TRUE (menuEntries (false, exp1Parameter, g, part.data()).empty());
    g.exp1Target = 0;
    EXPECT_TRUE (menuEntries (false, exp1Parameter, g, part.data()).empty());
}

TEST (PedalRules, ChoicesWriteTheGroup)
{
    PedalGroup g;
    g.exp1Target = 0x13;
    EXPECT_EQ (applyMenuChoice (exp1Module, 5, g).exp1Target, 5);         // the select bit goes back to 0
    // A choice returns a changed copy and leaves g alone, so this still starts from 0x13 and
    // clears bit 4.
    EXPECT_EQ (applyMenuChoice (exp1Parameter, 0, g).exp1Target, 0x03);
    EXPECT_EQ (applyMenuChoice (exp2Parameter, 1, g).exp2Target, 0x10);
    g.ctrlSwitch = 0x28;
    EXPECT_EQ (applyMenuChoice (ctrlFunction, 10, g).ctrlSwitch, 10);    // the option bit goes
    // The choice is the entry's place in the menu, not the value of the bit: DLY's entry 0 sets
    // 0x20, while for SCENE entry 1 does.
    EXPECT_EQ (applyMenuChoice (ctrlOption, 1, g).ctrlSwitch, 0x08);     // DLY: "S.TAP OFF"
    EXPECT_EQ (applyMenuChoice (ctrlOption, 0, g).ctrlSwitch, 0x28);     // DLY: "S.TAP ON"
    g.ctrlSwitch = 0x0A;
    EXPECT_EQ (applyMenuChoice (ctrlOption, 1, g).ctrlSwitch, 0x2A);     // SCENE: "S3 OFF"
    EXPECT_EQ (texts (menuEntries (false, ctrlOption, g, nullptr)), (juce::StringArray { "S3 ON", "S3 OFF" }));
    g.ctrlSwitch = 0x03;
    EXPECT_TRUE (menuEntries (false, ctrlOption, g, nullptr).empty());

    std::vector<uint8_t> part (142, 0);
    // Nine different values in field order fill bytes 122 to 130, so a field read back from
    // another's byte breaks the equality.
    PedalGroup full { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    full.toPart (part.data());
    EXPECT_EQ (part[122], 1);
    EXPECT_EQ (part[130], 9);
    EXPECT_TRUE (PedalGroup::fromPart (part.data()) == full);
}

TEST (PedalRules, ValuePanelThumbArithmetic)
{
    // The track runs from 696 to 865: 50 gives 84.5 pixels, cut to 84, hence 780. 150 is held at
    // the track's end.
    const int values[] = { 0, 50, 100, 150 }, xs[] = { 696, 780, 865, 865 };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (thumbXForValue (values[i]), xs[i]) << values[i];
    // 169 pixels for 101 values: a thumb placed for v reads back within one step.
    for (int v = 0; v <= 100; ++v)
        EXPECT_LE (std::abs (valueForThumbX (thumbXForValue (v)) - v), 1) << v;
    // 84 of 169 pixels is 49.7 %, which has to read as 50; positions outside the track are held at
    // 0 and 100.
    EXPECT_EQ (valueForThumbX (780), 50);
    EXPECT_EQ (valueForThumbX (600), 0);
    EXPECT_EQ (valueForThumbX (900), 100);
}

TEST (PedalRules, Kr916FootswitchMenuKeepsTheTwoSwitchesApart)
{
    auto find = [] (const std::vector<MenuItem>& items, const char* text) {
        for (const auto& i : items)
            if (i.text == text)
                return i;
        return MenuItem { 0, "", false, false };
    };
    // The first number is this switch's function, which gets the tick; the second is the other
    // switch's. A 7 there disables both delay entries.
    auto menu = kr916FunctionMenu (0, 7);
    EXPECT_FALSE (find (menu, "DLY").enabled);
    EXPECT_FALSE (find (menu, "DLY w S.T.").enabled);
    EXPECT_TRUE (find (menu, "SCN3:OFF").enabled);
    EXPECT_TRUE (find (menu, "---").ticked);
    // With 23 on the other switch, DLY w S.T. is disabled but plain DLY stays enabled. Ids are the
    // function number plus one: SCN3:OFF is 25, so 26.
    menu = kr916FunctionMenu (25, 23);
    EXPECT_TRUE (find (menu, "DLY").enabled);
    EXPECT_FALSE (find (menu, "DLY w S.T.").enabled);
    EXPECT_TRUE (find (menu, "SCN3:OFF").ticked);
    EXPECT_EQ (find (menu, "SCN3:OFF").id, 26);
    EXPECT_EQ (find (menu, "DLY w S.T.").id, 24);
    menu = kr916FunctionMenu (9, 0);
    // Both switches may be without a function, so --- stays enabled while the other switch holds
    // 0.
    EXPECT_TRUE (find (menu, "---").enabled);
    EXPECT_EQ (menu.size(), 13u);
    for (const auto& item : menu)
        EXPECT_EQ (kr916FunctionText (item.id - 1), item.text);
    EXPECT_EQ (kr916FunctionText (11), "---");
    EXPECT_EQ (kr916FunctionText (24), "---");
    EXPECT_EQ (expTargetText (6), "RVB");
    EXPECT_EQ (expTargetText (7), "---");
    EXPECT_TRUE (expTargetMenu (3)[3].ticked);
}
