/*
 * Holds the fixed data of the drum loop page and the small rules that turn device values into what
 * the page shows. One genre table serves both designs: each design lists the genres it uses by
 * index, and pattern numbers follow from that order, so the same pattern can have different
 * numbers in the two designs. Looper states map through a second table to pictures, enablement,
 * captions and blinking. The functions keep no state of their own, and numbers outside the tables
 * or ranges give "--" or an empty optional.
 */
#include "panels/drumloop/DrumLoopModel.h"

#include <cmath>
#include <iterator>

namespace drumloop
{
namespace
{
// A genre's title with its patterns in device order. The number of patterns fixes the pattern
// numbers of the genres after it, so adding or removing one shifts them.
struct GenreTable
{
    const char* name;
    std::initializer_list<const char*> patterns;
};

// In the first design's order; the second design drops JAZZ and moves MET after FUNK.
const GenreTable genreTable[] = {
    { "MET", { "01 4/4 4th", "02 4/4 8th", "03 4/4 16th", "04 4/4 2nd Tri", "05 4/4 4th Tri", "06 4/4 8th Tri",
               "07 3/4 4th", "08 3/4 8th" } },
    { "ROCK", { "01 Standard", "02 Swing Rock", "03 Power Beat", "04 Smooth", "05 Mega Drive", "06 Hard Rock",
                "07 Boogie" } },
    { "CTRY", { "01 Walk Line", "02 Blue Grass", "03 Country", "04 Waltz", "05 Train", "06 Ctry Rock", "07 Slowly" } },
    { "BLUES", { "01 Slow Blues", "02 Chicago", "03 R&B", "04 Blues Rock", "05 Road Train", "06 Shuffle" } },
    { "METAL", { "01 2X Bass", "02 Close Beat", "03 Heavy Bass", "04 Fast", "05 Holy Case", "06 Open Hat", "07 Epic" } },
    { "FUNK", { "01 Bouns", "02 East Coast", "03 New Mann", "04 R&B Funk", "05 80 Funk", "06 Soul", "07 Uncle Jam" } },
    { "JAZZ", { "01 Blues Jazz", "02 Classic 1", "03 Classic 2", "04 Easy Jazz", "05 Fast", "06 Walking", "07 Smooth" } },
    { "BALD", { "01 Bluesy", "02 Grooves", "03 Bald Rock", "04 Slow Rock", "05 Tutorial", "06 R&B Bald", "07 Gospel" } },
    { "POP", { "01 Beach Side", "02 Big City", "03 Funky Pop", "04 Modern", "05 School Pop", "06 Motown",
               "07 Resistor" } },
    { "REGGAE", { "01 Sherriff", "02 Santeria", "03 Reggae 3", "04 Reggae 4", "05 Reggae 5", "06 Reggae 6",
                  "07 Reggae 7" } },
    { "ELEC", { "01 Elec 1", "02 Elec 2", "03 Elec 3", "04 ELEC-EDM", "05 ELEC-TECH" } },
};

// Uses all eleven genres, which gives 75 patterns, numbered 0 to 74.
constexpr int firstOrder[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
// Index 6, JAZZ, is left out and index 0, MET, follows FUNK. MET therefore holds patterns 34 to 41
// here and 0 to 7 in the first design.
constexpr int secondOrder[] = { 1, 2, 3, 4, 5, 0, 7, 8, 9, 10 };

// Tempo runs from 30 to 480 BPM and the wheel changes it; the titles have fixed places.
const Design first { { 608, 0, 350, 345 }, 30, 480, true, false, { 616, 170, 70, 26 }, false,
                     firstOrder, (int) std::size (firstOrder) };
// Tempo runs from 40 to 240 BPM without the wheel, and the titles are placed from the page width.
const Design second { { 600, 0, 358, 345 }, 40, 240, false, true, { 586, 170, 100, 26 }, true,
                      secondOrder, (int) std::size (secondOrder) };

// Each pair is the normal and the pressed picture. Pairs ending in D use the pressed picture for
// both, which serves as the other blink phase or as the look of a disabled button.
constexpr ButtonPictures recN { "UI_Drum_Button_Rec_N_png", "UI_Drum_Button_Rec_D_png" };
constexpr ButtonPictures recD { "UI_Drum_Button_Rec_D_png", "UI_Drum_Button_Rec_D_png" };
constexpr ButtonPictures playN { "UI_Drum_Button_Play_N_png", "UI_Drum_Button_Play_D_png" };
constexpr ButtonPictures playD { "UI_Drum_Button_Play_D_png", "UI_Drum_Button_Play_D_png" };
constexpr ButtonPictures dubN { "UI_Drum_Button_Dub_N_png", "UI_Drum_Button_Dub_D_png" };
constexpr ButtonPictures dubD { "UI_Drum_Button_Dub_D_png", "UI_Drum_Button_Dub_D_png" };
constexpr ButtonPictures waitRec { "UI_Drum_Button_Wait_Rec_N_png", "UI_Drum_Button_Wait_Rec_N_png" };
constexpr ButtonPictures stopN { "UI_Drum_Button_Stop_N_png", "UI_Drum_Button_Stop_D_png" };
constexpr ButtonPictures stopD { "UI_Drum_Button_Stop_D_png", "UI_Drum_Button_Stop_D_png" };
constexpr ButtonPictures clearN { "UI_Drum_Button_Clear_N_png", "UI_Drum_Button_Clear_D_png" };
constexpr ButtonPictures clearD { "UI_Drum_Button_Clear_D_png", "UI_Drum_Button_Clear_D_png" };
constexpr ButtonPictures clearNN { "UI_Drum_Button_Clear_N_png", "UI_Drum_Button_Clear_N_png" };
constexpr ButtonPictures undoN { "UI_Drum_Button_Undo_N_png", "UI_Drum_Button_Undo_D_png" };
constexpr ButtonPictures undoD { "UI_Drum_Button_Undo_D_png", "UI_Drum_Button_Undo_D_png" };
constexpr ButtonPictures redoN { "UI_Drum_Button_Redo_N_png", "UI_Drum_Button_Redo_D_png" };

// Leaves the page's blink phase as it is; 0 and 1 set it.
constexpr int unchanged = -1;

struct StateRow
{
    int state;
    LooperView view;
};

// Buttons and flags are in the order rec, stop, clear, undo. A starting phase of 0 makes the first
// blink tick show the pressed look, while 1 in the undo state makes it repeat the normal one.
const StateRow stateTable[] = {
    { looperIdle, { { recN, stopD, clearD, undoD }, { true, false, false, false }, "REC", "UNDO", unchanged, false } },
    { looperRec, { { recN, stopD, clearN, undoD }, { true, false, true, false }, "REC", "UNDO", 0, true } },
    { looperPlay, { { playN, stopN, clearN, undoD }, { true, true, true, false }, "PLAY", "UNDO", 0, true } },
    { looperDub, { { dubN, stopN, clearNN, undoD }, { true, true, true, false }, "DUB", "UNDO", 0, true } },
    { looperWaitRec, { { waitRec, stopD, clearN, undoD }, { true, false, true, false }, "WAIT REC", "UNDO", 0, true } },
    { looperPlayRedo, { { playN, stopN, clearNN, redoN }, { true, true, true, true }, "PLAY", "REDO", 0, true } },
    { looperPlayUndo, { { playN, stopN, clearNN, undoN }, { true, true, true, true }, "PLAY", "UNDO", 1, true } },
};
} // namespace

const Design& firstDesign() { return first; }
const Design& secondDesign() { return second; }

// Adds up the pattern counts in menu order: in the second design ROCK starts at 0 with 7 patterns,
// CTRY at 7 and BLUES at 14.
std::vector<Genre> genresOf (const Design& design)
{
    std::vector<Genre> result;
    int next = 0;
    for (int i = 0; i < design.genreCount; ++i)
    {
        const auto& g = genreTable[design.genreOrder[i]];
        const int count = (int) g.patterns.size();
        result.push_back ({ g.name, next, count });
        next += count;
    }
    return result;
}

// Walks the genres in the same order as genresOf, so each range there indexes straight into this
// list.
juce::StringArray patternNamesOf (const Design& design)
{
    juce::StringArray names;
    for (int i = 0; i < design.genreCount; ++i)
        for (const auto* name : genreTable[design.genreOrder[i]].patterns)
            names.add (name);
    return names;
}

juce::String patternText (const juce::StringArray& names, int pattern)
{
    return juce::isPositiveAndBelow (pattern, names.size()) ? names[pattern] : juce::String ("--");
}

int clampTempo (const Design& design, int bpm) noexcept
{
    return juce::jlimit (design.tempoMin, design.tempoMax, bpm);
}

juce::String tempoText (const Design& design, int bpm)
{
    return bpm < design.tempoMin || bpm > design.tempoMax ? juce::String ("--") : juce::String (bpm);
}

// Shrinks in half-point steps until the text fits. It stops at the smallest height even if the
// text is still too wide, and a height already at or below that limit comes back unchanged.
float fittedHeight (const juce::Font& font, const juce::String& text, float height, float room)
{
    constexpr float step = 0.5f;
    float h = height;
    while (h > smallestCaptionHeight && font.withHeight (h).getStringWidthFloat (text) > room)
        h = juce::jmax (smallestCaptionHeight, h - step);
    return h;
}

// Splits into seven-bit halves: 120 gives 0 and 120, 240 gives 1 and 112, and 480 gives 3 and 96.
std::pair<uint8_t, uint8_t> encodeTempo (int bpm) noexcept
{
    return { (uint8_t) (bpm >> 7), (uint8_t) (bpm & 0x7F) };
}

int decodeTempo (uint8_t high, uint8_t low) noexcept
{
    return high * 128 + low;
}

// An interval of 500 ms is half a second and gives 120 beats per minute.
juce::String tapTempoText (double intervalMs)
{
    return juce::String (60.0 / (intervalMs / 1000.0));
}

// Rounds away from zero, so a slight turn still counts: 0.2 gives 1, -0.2 gives -1 and 0 gives 0.
int wheelStep (float delta) noexcept
{
    return delta > 0.0f ? (int) std::ceil (delta) : (int) std::floor (delta);
}

std::optional<LooperView> looperView (int state)
{
    for (const auto& row : stateTable)
        if (row.state == state)
            return row.view;
    return std::nullopt;
}

// Looks at the state code alone. Waiting to record has a running timer in the table but no
// pictures here, so its button stays as it is.
std::optional<ButtonPictures> blinkPictures (int state, bool blinkOn)
{
    switch (state)
    {
        case looperRec: return blinkOn ? recN : recD;
        case looperDub: return blinkOn ? dubN : dubD;
        case looperPlay:
        case looperPlayRedo:
        case looperPlayUndo: return blinkOn ? playN : playD;
        default: return std::nullopt;
    }
}
} // namespace drumloop
