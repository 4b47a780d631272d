#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "app/core/SharedTypes.h"

/** The arithmetic of the KR58-family signal-chain editors, kept apart from the components
    so it can be checked on its own: where the chain's blocks stand, how a drag re-orders
    them, which module order and link flags a drop stores, the head bytes that a hold, a
    list choice or a switch sends, the microphone steps, the copy-scene target and a few
    texts. Every function is pure; any thread may call them. */
namespace chainmath
{
/** One block of the chain row: its module and its horizontal place (editor pixels). */
struct RowBlock
{
    int module = 0;
    int x = 0;
    int width = 0;

    /** x + width / 2, halved in integers. */
    int centreX() const noexcept { return x + width / 2; }
    int right() const noexcept { return x + width; }
};

/** Left end of the row and centre of its last block, as proportions of the editor width. */
constexpr double rowLeftProportion = 0.03;
constexpr double rowLastCentreProportion = 0.92;

/** The amplifier types whose cabinet goes in front of the amplifier ("29. VELMIRA AIR",
    "30. TALVERO"). */
constexpr int firstCabinetFirstAmpType = 29;
constexpr int lastCabinetFirstAmpType = 30;

/** JUCE's proportionOfWidth/Height: the float product rounded to the nearest integer. */
int proportionOf (int length, double proportion) noexcept;

/** Sorts by centre x; equal centres keep their order. */
void sortByCentreX (std::vector<RowBlock>& row);

/** Re-orders the row while one block is dragged: sorted by centre x, then the dragged
    block takes the first place when its left edge passes the first block's, and the last
    place when its right edge passes the last block's. */
void orderWhileDragging (std::vector<RowBlock>& row, int draggedModule);

/** True when the amplifier of this type stands behind its cabinet in the chain. */
bool cabinetComesFirst (int ampType) noexcept;

/** Keeps the amplifier and the cabinet next to each other after a drop (the amplifier
    first, or the cabinet first when cabinetFirst): the partner of a dropped amplifier or
    cabinet moves next to it; another block dropped between them goes in front of the pair.
    droppedModule -1 changes nothing; so does a row without both modules. */
void keepAmpAndCabinetTogether (std::vector<int>& modules, int droppedModule, bool cabinetFirst);

/** The x of every position of a row with these block widths: the first block at 3 % of the
    editor width, the last centred at 92 %, equal gaps between (integer division). An empty
    row gives no positions, a row of one block only the first. */
std::vector<int> rowPositions (const std::vector<int>& widths, int editorWidth);

/** Where a serial/parallel mark stands between two neighbouring blocks of MOD, DLY and RVB. */
struct LinkMark
{
    bool shown = false;
    int centreX = 0;   ///< left block's right edge + half the gap to the right block
};

/** The two marks of a laid-out row: the first between the first and second of MOD, DLY,
    RVB in screen order when they are neighbours in the row, the second between the second
    and third likewise. */
std::pair<LinkMark, LinkMark> linkMarks (const std::vector<RowBlock>& row);

/** The parallel-path switches that survive a drop: each stays on only while its pair of
    blocks (first and second, second and third of MOD, DLY, RVB on screen) are neighbours. */
std::pair<bool, bool> parallelPathsAfterDrop (const std::vector<RowBlock>& row, bool firstPath, bool secondPath);

/** The chain a preset's module-order bytes describe. Bytes outside 0..11 and repeats are
    passed over, and modules the bytes leave out are appended in module order, so the chain
    always holds each of the twelve blocks once (the device's data may be damaged; a row of
    fewer blocks could neither be laid out nor stored back whole). */
std::vector<int> chainFromModuleOrder (const uint8_t* order, int count);

/** True when the bytes are exactly a permutation of the twelve modules. */
bool isCompleteModuleOrder (const uint8_t* order, int count);

//==============================================================================
/** Index into the other list of a swapped block: type - own list size + 1 (entry 1 is the
    other list's first effect). */
int swappedListIndex (int type, int ownListSize) noexcept;

/** The head byte a hold on a swappable block sends: back to the own list's first effect (1)
    when the block is swapped, else to the other list's first (the own list's size); the off
    bit kept when the module is off. */
uint8_t holdSwapHeadByte (bool swapped, int ownListSize, bool moduleOn) noexcept;

/** The head byte a choice in the effect-model list sends: the value; "BYPASS" (0) keeps the
    current type and switches the module off; a swapped block counts past its own list. */
uint8_t chosenHeadByte (int value, int currentType, bool swapped, int ownListSize) noexcept;

/** The head byte that toggles a module: the type kept, the off bit inverted. */
uint8_t toggledHeadByte (int type, bool moduleOn) noexcept;

/** One microphone drag event: the position (0 .. 2, left to right) after the pointer moved dx
    pixels from where the last step was taken; at most one step, only beyond step pixels. */
int micPositionAfterDrag (int position, int dx, int step) noexcept;

/** The microphone's left edge relative to its stand for a position (0..2), on the DR112
    cabinet (IR type 2) or another; -1 for a position without one. */
int micOffsetX (int position, bool dr112) noexcept;

/** Vertical offset of the microphone from its stand. */
constexpr int micOffsetY = 41;

/** The stand picture of a position (0..2) on the DR112 or another cabinet; empty otherwise. */
juce::String micStandPicture (int position, bool dr112);

/** Language key of a microphone position's text: position 0 is the speaker's centre and 2
    its edge, or the other way round on models whose order starts at the edge; empty for any
    other position. */
juce::String micPositionKey (int position, bool edgeFirst);

/** The scene a copy goes to: the choice's index among the other two scenes of the source
    scene; -1 for a source or choice out of range. */
int copySceneTarget (int sourceScene, int choice) noexcept;

/** The items of the copy-scene list for the current scene ("Scene:2", "Scene:3" in scene 0). */
juce::StringArray copySceneItems (int currentScene);

/** A list's left edge kept inside its parent: x, or parent width - item width when the
    list would pass the parent's right edge. */
int keepListInside (int x, int itemWidth, int parentWidth) noexcept;

/** The picture of a stomp-switch assignment (0..9); the empty assignment's for any other. */
juce::String stompPicture (int value);

/** The ten stomp-switch assignments as the list shows them. */
juce::StringArray stompItems();

/** The side list's row under a floating row whose top is at top: top / pitch + 0.5, truncated. */
int dropRow (int top, int cellHeight) noexcept;

/** A knob value as the bubble writes it: general notation, at most six significant digits,
    no trailing zeros ("50", "12.5"), never "-0". */
juce::String formatKnobValue (double value);

/** The name a user impulse response keeps after an edit: the allowed characters of typed,
    cut to maxLength; the previous name when nothing allowed is left. */
juce::String acceptedIRName (const juce::String& typed, const juce::String& previous, int maxLength);
} // namespace chainmath
