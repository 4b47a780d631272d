/*
 * Translates pedal settings between preset bytes, display texts and menu choices, using constant
 * tables and no changeable state. A target byte holds a module index in its low nibble;
 * modulePosition() finds that module's byte in the part, and modelRecord() turns the number there
 * into a model name with two parameter names. For editing, PedalGroup::fromPart() unpacks the
 * bytes, menuEntries() lists the choices, applyMenuChoice() returns a changed copy for the chosen
 * position, and toPart() writes it back. The functions at the end use simpler lists, whose menu
 * ids are the stored value plus one.
 */
#include "panels/pedal/PedalRules.h"

namespace pedalrules
{
namespace
{
// The position in the list is the stored function number, so reordering entries would change what
// saved presets mean.
const char* const switchFunctions[switchFunctionCount] = { "------", "TAP", "CMP", "GATE", "EFX",    "EQ",   "SR",  "MOD",
                                                           "DLY",    "RVB", "SCENE", "RVB HF", "WAH", "S.UP", "S.DN" };
const char* const modules[moduleCount] = { "------", "WAH", "EFX", "AMP", "MOD", "DLY", "RVB" };
// Runs parallel to modules: the offset of the module's byte within the part. AMP is index 3 at
// offset 3, but MOD is index 4 at offset 6. The first entry has no module and so no offset.
const int modulePositions[moduleCount] = { -1, 0, 2, 3, 6, 7, 8 };

// A model's name and the names of the two parameters a pedal can control. The same name twice
// means there is one choice, and menuEntries() then lists it once.
struct Record
{
    const char* model;
    const char* first;
    const char* second;
};

const Record wahModels[] = { { "CLYDE", "----", "----" },
                             { "CRYBB", "----", "----" },
                             { "V847", "----", "----" },
                             { "HORSE", "----", "----" },
                             { "OCTAVE", "----", "----" } };

// Serves two modules: EFX reads it from the start, MOD from a rotated starting point, so inserting
// or moving a row shifts the names of both.
const Record efxModels[] = {
    { "DIST+", "OUTPUT", "OUTPUT" },     { "RC BOOST", "GAIN", "VOLUME" },   { "AC BOOST", "GAIN", "VOLUME" },
    { "DIST UNO", "LEVEL", "DRIVE" },    { "T SCREAM", "DRIVE", "LEVEL" },   { "BLUES DRV", "LEVEL", "GAIN" },
    { "SPUA DRV", "VOLUME", "DRIVE" },   { "BLACKDIST", "DIST", "VOLUME" },  { "RED DIRT", "DRIVE", "LEVEL" },
    { "CRUNCH", "VOLUME", "GAIN" },      { "MUFFFUZZ", "VOLUME", "VOLUME" }, { "KATANA", "VOLUME", "VOLUME" },
    { "DORVLAE", "VOLUME", "GAIN" },     { "RedFuzz", "GAIN", "OUTPUT" },    { "T-Wah", "DECAY", "SENS." },
    { "FULL-OD", "VOLUME", "DRIVE" },    { "BRAVONE", "GAIN", "OUTPUT" },    { "NOB ODR", "DRIVE", "LEVEL" },
    { "RIV BLUE", "LEVEL", "GAIN" },     { "TURBO OD", "LEVEL", "DRIVE" },   { "CE-1", "DEPTH", "RATE" },
    { "CE-2", "RATE", "DEPTH" },         { "ST.CHORUS", "INTEN", "RATE" },   { "VIBRATOR", "RATE", "DEPTH" },
    { "DETUNE", "MIX", "MIX" },          { "FLANGER", "LEVEL", "RATE" },     { "PHASE 90", "SPEED", "SPEED" },
    { "PHASE 100", "INTEN", "SPEED" },   { "SCF FLG", "SPEED", "INTEN" },    { "U-VIBE", "SPEED", "INTEN" },
    { "TREMOLO", "RATE", "DEPTH" },      { "ROTARY", "SPEED", "SPEED" },     { "HARMONIST", "BLEND", "BLEND" },
    { "SCH-1", "RATE", "DEPTH" },        { "MONO OCT", "SUB", "UP" },
};
constexpr int efxCount = (int) (sizeof (efxModels) / sizeof (efxModels[0]));
// The rotation for MOD wraps at this count, so a row added or lost would shift its numbering too.
static_assert (efxCount == 35, "35 EFX models");
constexpr int modRotation = 20; // MOD record 1 is EFX record 21

const char* const ampNames[] = { "JAZZCLN",  "DLX VERB", "BSMATE",    "TWEEDY",    "TWIN VB",   "HIWIRE",  "CALI CH",
                                 "V AC15",   "V AC30",   "PLEXI 100", "PLEXI 45",  "BRIT 800",  "1987X50", "SOLO 100",
                                 "FIREMAN",  "DUORECTO", "DIE VH4",   "VIB KING",  "BUDDA",     "MR.Z38",  "SUPER VB",
                                 "BRITBLUES", "MATCH",   "BRIT2000",  "UBER",      "AGL",       "BASSGUY", "MLD",
                                 "VELAIR",   "TALVE R",  "DGLASS",    "STARLIFT",  "PV VIVO",   "F-Ptone", "CaLStar",
                                 "DELUXERVB", "ICLASSA30", "FIREMAN" };
constexpr int namedAmps = (int) (sizeof (ampNames) / sizeof (ampNames[0]));
static_assert (namedAmps == 38, "38 named amplifiers on both models");
const char* const mk2Amps[] = { "PV5150", "MBTRMRN", "ORAROCK", "RIVKNUCK", "XTCBLUE", "XTCRED" };
constexpr int userAmps = 10;

// Numbers count from 1 and must not be lower; modelRecord() makes sure of that. 1 to 38 are the
// named ones. With mk2 set, 39 to 44 are its own and 45 to 54 the user slots; without it the user
// slots are 39 to 48. Higher numbers give empty texts.
Record ampRecord (int number, bool mk2)
{
    if (number <= namedAmps)
    {
        const char* name = ampNames[number - 1];
        // Only the parameter names differ here; numbers not listed use GAIN and MASTER.
        switch (number)
        {
            case 31: return { name, "MASTER", "MASTER" };
            case 32: return { name, "VOLUME", "VOLUME" };
            case 34: return { name, "VOLUME", "LEVEL" };
            case 36:
            case 37:
            case 38: return { name, "GAIN", "VOLUME" };
            default: return { name, "GAIN", "MASTER" };
        }
    }
    // Must equal the number of names in mk2Amps. With 0 the next test repeats the one already
    // failed above, so that list is never read for the other model.
    const int extra = mk2 ? 6 : 0;
    if (number <= namedAmps + extra)
        return { mk2Amps[number - namedAmps - 1], "GAIN", "VOLUME" };
    if (number <= namedAmps + extra + userAmps)
        return { "USER AMP", "GAIN", "MASTER" };
    return { "", "", "" };
}

const Record dlyModels[] = { { "ANA-DLY", "RATE", "INTEN" },  { "DIGI-DLY", "TIME", "LEVEL" }, { "MOD-DLY", "TIME", "LEVEL" },
                             { "TAPEECHO", "TIME", "LEVEL" }, { "REVERSE", "TIME", "MIX" },    { "PAN-DLY", "TIME", "LEVEL" },
                             { "PARVELO", "LEVEL", "TIME" },  { "PHI-DLY", "TIME", "MIX" } };

// Numbers 1 to 6 are the module's own, and the rest borrow from the delay list: 7 to 12 take its
// first six rows.
Record rvbRecord (int number)
{
    static const Record own[] = { { "ROOM", "LEVEL", "LEVEL" },   { "HALL", "LEVEL", "LEVEL" }, { "PLATE", "LEVEL", "LEVEL" },
                                  { "SPRING", "LEVEL", "LEVEL" }, { "SHIMMER", "MIX", "MIX" },  { "DAMP", "MIX", "MIX" } };
    if (number <= 6)
        return own[number - 1];
    if (number <= 12)
        return dlyModels[number - 7];
    // Jumps over one row of the delay list: 12 is row 5 and 13 is row 7, so row 6 is not offered
    // here.
    if (number == 13)
        return dlyModels[7];
    return { "", "", "" };
}

template <size_t N>
Record fromList (const Record (&list)[N], int number)
{
    // Numbers count from 1. One past the end gives an empty record, which callers recognise by its
    // empty model name; below 1 is excluded by modelRecord().
    return number <= (int) N ? list[number - 1] : Record { "", "", "" };
}
} // namespace

//==============================================================================
PedalGroup PedalGroup::fromPart (const uint8_t* p)
{
    // Reads nine consecutive bytes. Their order must match the array in toPart(), or loading and
    // saving would move values between fields.
    const auto* g = p + groupFirstByte;
    return { g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8] };
}

// Overwrites just the group's own bytes and leaves the rest of the part as it was, so p must point
// to a complete part.
void PedalGroup::toPart (uint8_t* p) const
{
    const uint8_t bytes[groupSize] = { ctrlSwitch,  switchT,     switchR,     exp1Target, exp2Target,
                                       exp1Minimum, exp1Maximum, exp2Minimum, exp2Maximum };
    std::copy (bytes, bytes + groupSize, p + groupFirstByte);
}

bool PedalGroup::operator== (const PedalGroup& o) const noexcept
{
    return ctrlSwitch == o.ctrlSwitch && switchT == o.switchT && switchR == o.switchR && exp1Target == o.exp1Target
           && exp2Target == o.exp2Target && exp1Minimum == o.exp1Minimum && exp1Maximum == o.exp1Maximum
           && exp2Minimum == o.exp2Minimum && exp2Maximum == o.exp2Maximum;
}

juce::String switchFunctionText (int index)
{
    // An unknown number from a preset shows as the empty choice instead of reading past the table.
    return index >= 0 && index < switchFunctionCount ? switchFunctions[index] : switchFunctions[0];
}

juce::String moduleText (int index) { return index >= 0 && index < moduleCount ? modules[index] : modules[0]; }

// Gives -1 for "no module" and for indices outside the table. Callers use the result directly as
// an offset into the part, so they check the index first.
int modulePosition (int moduleIndex)
{
    return moduleIndex > 0 && moduleIndex < moduleCount ? modulePositions[moduleIndex] : -1;
}

ModelTexts modelRecord (bool mk2, int moduleIndex, int number)
{
    // Model numbers start at 1, so 0 means there is no model. The empty texts returned here are
    // what callers test for.
    if (number < 1)
        return {};
    Record r { "", "", "" };
    switch (moduleIndex)
    {
        case 1: r = fromList (wahModels, number); break;
        case 2: r = fromList (efxModels, number); break;
        case 3: r = ampRecord (number, mk2); break;
        // MOD uses the EFX rows starting at row 20 and wrapping at 35: number 1 gives row 20,
        // number 15 gives (14 + 20) % 35 = 34, the last row, and number 16 gives row 0.
        case 4:
            if (number <= efxCount)
                r = efxModels[(number - 1 + modRotation) % efxCount];
            break;
        case 5: r = fromList (dlyModels, number); break;
        case 6: r = rvbRecord (number); break;
        default: break;
    }
    return { r.model, r.first, r.second };
}

// Returns module, model and parameter text for one pedal. A missing module or unknown model number
// leaves the later texts at the empty choice.
std::array<juce::String, 3> pedalRowTexts (bool mk2, const uint8_t* part, uint8_t target)
{
    const int module = target & lowNibble;
    const auto none = switchFunctionText (0);
    if (module == 0 || module >= moduleCount)
        return { moduleText (module), none, none };

    // The module's number is in the low six bits; the two upper bits are masked off, so 0x85 is
    // read as number 5. The check above guarantees a valid offset.
    const int number = part[modulePosition (module)] & 0x3f;
    const auto r = modelRecord (mk2, module, number);
    if (r.model.isEmpty())
        return { moduleText (module), none, none };
    return { moduleText (module), r.model, (target & parameterSelectBit) != 0 ? r.second : r.first };
}

juce::String switchLabelText (const char* prefix, int function)
{
    // The cut to seven characters applies to the function name alone; the prefix is added in full.
    return juce::String (prefix) + switchFunctionText (function).substring (0, 7);
}

juce::String ctrlOptionText (uint8_t ctrlSwitch)
{
    // The bit has opposite senses: set means ON for the delay function but OFF for the scene
    // function. applyMenuChoice() writes it to match.
    const bool option = (ctrlSwitch & optionBit) != 0;
    switch (ctrlSwitch & lowNibble)
    {
        case functionDly: return option ? "S.TAP ON" : "S.TAP OFF";
        case functionScene: return option ? "S3 OFF" : "S3 ON";
        default: return switchFunctionText (0);
    }
}

// The position of an entry is the value applyMenuChoice() expects, so order must not change in one
// without the other. An empty list means there is nothing to choose.
std::vector<MenuEntry> menuEntries (bool mk2, MenuType type, const PedalGroup& g, const uint8_t* part)
{
    std::vector<MenuEntry> entries;
    // The numbers already in use. -1 matches no entry, so menus that leave some of them unset mark
    // nothing for those.
    int a = -1, b = -1, c = -1;

    switch (type)
    {
        case exp1Module:
        case exp2Module:
            for (int i = 0; i < moduleCount; ++i)
                entries.push_back ({ i == 0 ? juce::String ("----") : moduleText (i) });
            a = g.exp1Target & lowNibble;
            b = g.exp2Target & lowNibble;
            break;
        case exp1Parameter:
        case exp2Parameter:
        {
            const int module = (type == exp1Parameter ? g.exp1Target : g.exp2Target) & lowNibble;
            // Leaves out both "no module" and WAH, whose rows carry no parameter names.
            if (module <= 1 || module >= moduleCount)
                return {};
            const auto r = modelRecord (mk2, module, part[modulePosition (module)] & 0x3f);
            if (r.model.isEmpty())
                return {};
            entries.push_back ({ r.first });
            // A second entry appears only if the names differ. Position 0 stands for the first
            // parameter and position 1 for the second.
            if (r.second != r.first)
                entries.push_back ({ r.second });
            return entries;
        }
        case switchT:
        case switchR:
        case ctrlFunction:
        {
            // The CTRL switch gets only the functions before functionSceneUp; T and R get the
            // whole list.
            const int count = type == ctrlFunction ? functionSceneUp : switchFunctionCount;
            const juce::String prefix = type == switchT ? "T:" : type == switchR ? "R:" : "";
            for (int i = 0; i < count; ++i)
                entries.push_back ({ prefix + (i == 0 ? juce::String ("----") : switchFunctionText (i)) });
            a = g.switchT;
            b = g.switchR;
            // The option bit shares this byte, so it is masked off before the comparison with
            // function numbers.
            c = g.ctrlSwitch & lowNibble;
            break;
        }
        case ctrlOption:
        {
            const int f = g.ctrlSwitch & lowNibble;
            // The entries are ordered ON then OFF in both cases, although the stored bit means the
            // reverse for the two functions.
            if (f == functionDly)
                return { { "S.TAP ON" }, { "S.TAP OFF" } };
            if (f == functionScene)
                return { { "S3 ON" }, { "S3 OFF" } };
            return {};
        }
    }

    // While the T and R switches hold scene up and down, nothing is taken.
    const bool pairHeld = a == functionSceneUp || a == functionSceneDown || b == functionSceneUp || b == functionSceneDown;
    // In the module menus a and b are module indices, so a match with a scene function number
    // means nothing there. Counting starts at 1 because the empty choice may be used several
    // times. The current choice of the edited control is marked as well as those of the others.
    if (! pairHeld || type == exp1Module || type == exp2Module)
        for (int k = 1; k < (int) entries.size(); ++k)
            entries[(size_t) k].taken = k == a || k == b || k == c;
    return entries;
}

// Works on its own copy of the group, so nothing changes until the caller stores the result.
PedalGroup applyMenuChoice (MenuType type, int i, PedalGroup g)
{
    const auto v = (uint8_t) i;
    switch (type)
    {
        // Replaces the whole byte: picking module 4 stores 4, which clears the parameter bit and
        // goes back to the new module's first parameter.
        case exp1Module: g.exp1Target = v; break;
        case exp2Module: g.exp2Target = v; break;
        // Changes just the parameter bit and keeps the module: position 1 sets it, any other
        // position clears it.
        case exp1Parameter: g.exp1Target = (uint8_t) ((g.exp1Target & ~parameterSelectBit) | (i == 1 ? parameterSelectBit : 0)); break;
        case exp2Parameter: g.exp2Target = (uint8_t) ((g.exp2Target & ~parameterSelectBit) | (i == 1 ? parameterSelectBit : 0)); break;
        case switchT:
            g.switchT = v;
            // Scene up and down are assigned as a pair: giving one to T puts the opposite on R,
            // replacing what R had. The case for R mirrors this.
            if (i == functionSceneUp)
                g.switchR = functionSceneDown;
            else if (i == functionSceneDown)
                g.switchR = functionSceneUp;
            break;
        case switchR:
            g.switchR = v;
            if (i == functionSceneUp)
                g.switchT = functionSceneDown;
            else if (i == functionSceneDown)
                g.switchT = functionSceneUp;
            break;
        // Storing the plain function number also clears the option bit, so an option has to be
        // chosen after its function.
        case ctrlFunction: g.ctrlSwitch = v; break;
        case ctrlOption:
        {
            const int f = g.ctrlSwitch & lowNibble;
            // Follows the order in menuEntries(): for delay, position 0 (ON) sets the bit; for
            // scene, position 1 (OFF) does.
            const bool set = f == functionDly ? i == 0 : i == 1;
            g.ctrlSwitch = (uint8_t) (f | (set ? optionBit : 0));
            break;
        }
    }
    return g;
}

int thumbXForValue (int value)
{
    // Values outside 0 to 100 stop at the ends of the track: 150 gives trackEndX and -5 gives
    // trackStartX.
    const double q = juce::jlimit (0.0, 1.0, value / 100.0);
    return (int) ((trackEndX - trackStartX) * q + trackStartX);
}

int valueForThumbX (int x)
{
    // The cast keeps the division from being done in integers, which would leave little but 0 and
    // 1. Positions beyond the track count as its ends, and the middle gives 50.
    const double p = juce::jlimit (0.0, 1.0, (double) (x - trackStartX) / (trackEndX - trackStartX));
    return juce::roundToInt (p * 100.0);
}

//==============================================================================
juce::String expTargetText (int target)
{
    static const char* const targets[] = { "---", "WAH", "EFX", "AMP", "MOD", "DLY", "RVB" };
    // A target outside 0 to 6 shows "---"; the position in the list is the stored value.
    return target >= 0 && target < 7 ? targets[target] : targets[0];
}

namespace
{
const char* const kr916Functions[] = { "---", "TAP", "CMP", "NG", "EFX", "EQ", "MOD", "DLY", "RVB", "SCN3:ON", "RVB HF" };
// Stored values that get special treatment. 23 and 25 lie beyond the list above, so their texts
// are written out where needed.
constexpr int kr916Dly = 7, kr916SceneOn = 9, kr916DlyTap = 23, kr916SceneOff = 25;
} // namespace

// Values 11 to 22, 24 and anything else unknown show as "---".
juce::String kr916FunctionText (int value)
{
    if (value >= 0 && value <= 10)
        return kr916Functions[value];
    if (value == kr916DlyTap)
        return "DLY w S.T.";
    if (value == kr916SceneOff)
        return "SCN3:OFF";
    return kr916Functions[0];
}

// Ticks the switch's own function and disables one the other switch holds. The "---" item stays
// enabled, so both switches can be without a function. Each id is the stored value plus one, which
// keeps 0 free for a dismissed menu.
std::vector<MenuItem> kr916FunctionMenu (int own, int other)
{
    std::vector<MenuItem> items;
    items.push_back ({ 1, kr916Functions[0], true, own == 0 });
    for (int i = 1; i <= 10; ++i)
        items.push_back ({ i + 1, kr916Functions[i], other != i, own == i });
    // Excludes the variant too when the other switch holds the plain function: with other = 7 or
    // 23 this item is disabled. The next item does the same for 9 and 25.
    items.push_back ({ kr916DlyTap + 1, "DLY w S.T.", other != kr916Dly && other != kr916DlyTap, own == kr916DlyTap });
    items.push_back ({ kr916SceneOff + 1, "SCN3:OFF", other != kr916SceneOn && other != kr916SceneOff, own == kr916SceneOff });
    return items;
}

// For target 3 the item with id 4, AMP, is ticked. A target outside 0 to 6 ticks nothing, although
// expTargetText() shows "---" for it.
std::vector<MenuItem> expTargetMenu (int target)
{
    std::vector<MenuItem> items;
    for (int i = 0; i < 7; ++i)
        items.push_back ({ i + 1, expTargetText (i), true, i == target });
    return items;
}
} // namespace pedalrules
