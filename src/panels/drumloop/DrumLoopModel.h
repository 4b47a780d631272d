#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

class UserDataBase;
class PelMidiTransmissionBase;

/** What the drum machine and looper page of one model is made of: its design (pattern
    table, tempo range, card, layout quirks), where its five controllers sit in the MIDI
    controller table, and its device-state and protocol objects. One page implementation
    (DrumLoopPanel) reads everything model-specific from here. */
namespace drumloop
{
/** One of the page's two designs. */
struct Design
{
    juce::Rectangle<int> card;        ///< the light card (and the area a click keeps the page open in)
    int tempoMin, tempoMax;           ///< tempo range in BPM
    bool wheelOnTempo;                ///< the mouse wheel over the tempo changes it
    bool titlesFromWidth;             ///< the four titles are placed from the page width
    juce::Rectangle<int> loopTitle;   ///< bounds of the looper title at width 980
    bool tapBeforeToggles;            ///< child order of the last three controls
    const int* genreOrder;            ///< genres of the menu, as indexes into the genre table
    int genreCount;
};

/** The first design (KR58, KR58MK2) and the second (KR212, KR580MK2, KR916). */
const Design& firstDesign();
const Design& secondDesign();

/** A model's page. */
struct Model
{
    int deviceType;
    const char* className;
    const Design& design;
    int drumEnableEntry;               ///< controller-table entry of "Drum Enable"; the other four follow
    UserDataBase& (*state)();
    PelMidiTransmissionBase& (*protocol)();
};

/** The five controllers of the page, in table order from "Drum Enable". */
enum Controller
{
    drumEnable = 0,
    drumType,
    drumLevel,
    loopLevel,
    loopState
};

//==============================================================================
// Patterns

/** A genre of the menu: its title and the patterns it holds (a range of pattern numbers). */
struct Genre
{
    juce::String name;
    int first;
    int count;
};

/** The genres of a design in menu order with their pattern-number ranges. */
std::vector<Genre> genresOf (const Design& design);

/** The pattern names of a design; a name's position is the device's pattern number. */
juce::StringArray patternNamesOf (const Design& design);

/** The name a pattern number shows: "--" for a number outside the design's table (the
    device may report any byte). */
juce::String patternText (const juce::StringArray& names, int pattern);

//==============================================================================
// Tempo

/** The tempo clamped to the design's range. */
int clampTempo (const Design& design, int bpm) noexcept;

/** The text a tempo the device reports shows: the number inside the design's range, "--"
    outside it (a device that has not reported its drum block holds 0). */
juce::String tempoText (const Design& design, int bpm);

/** The two tempo bytes of the drum block: bpm >> 7 and bpm & 0x7F. */
std::pair<uint8_t, uint8_t> encodeTempo (int bpm) noexcept;

/** The tempo the drum block's two bytes hold. */
int decodeTempo (uint8_t high, uint8_t low) noexcept;

/** The text a tap shows for the interval since the previous tap: 60 / (interval / 1000)
    in the framework's default number form. */
juce::String tapTempoText (double intervalMs);

/** Whole wheel step of a vertical delta: ceil for a positive delta, floor otherwise. */
int wheelStep (float delta) noexcept;

//==============================================================================
// Captions

/** Smallest height a caption shrinks to. */
constexpr float smallestCaptionHeight = 11.0f;

/** The height a caption is drawn at: its own height when the text fits the room at it,
    else the largest height (not below smallestCaptionHeight) at which it does. The page's
    fixed fields are sized for English; other languages need more room. */
float fittedHeight (const juce::Font& font, const juce::String& text, float height, float room);

//==============================================================================
// Looper

/** Looper state codes the device reports. */
enum LooperState
{
    looperIdle = 0,
    looperRec = 1,
    looperPlay = 2,
    looperDub = 3,
    looperWaitRec = 9,
    looperPlayRedo = 18,
    looperPlayUndo = 34
};

/** Looper commands, sent as the value on the "Loop State" controller. */
enum LooperCommand
{
    commandRec = 1,
    commandStop = 2,
    commandClear = 4,
    commandUndo = 8
};

/** Normal and pressed picture of a looper button (resource names). */
struct ButtonPictures
{
    const char* normal;
    const char* down;
};

/** How a looper state shows: the four buttons' pictures and enablement (rec, stop, clear,
    undo), the two captions (language keys), the blink phase (-1 unchanged) and whether the
    blink timer runs. */
struct LooperView
{
    ButtonPictures buttons[4];
    bool enabled[4];
    const char* recCaption;
    const char* undoCaption;
    int blinkOn;
    bool blinking;
};

/** The view of a state code; none for a code outside the state table. */
std::optional<LooperView> looperView (int state);

/** The first button's pictures at a blink tick, or none when the state does not blink it. */
std::optional<ButtonPictures> blinkPictures (int state, bool blinkOn);

/** Bytes of the drum block. */
enum DrumByte
{
    drumRunningByte = 0,
    drumPatternByte,
    drumLevelByte,
    drumBassByte,
    drumMiddleByte,
    drumTrebleByte,
    tempoHighByte,
    tempoLowByte
};

/** Bytes of the looper block. */
enum LooperByte
{
    loopLevelByte = 0,
    loopStateByte,
    autoRecordByte,
    stereoByte
};
} // namespace drumloop
