/*
 * Works out block places, chain orders, head bytes and list texts for the chain editors from the
 * arguments alone. A drag goes through orderWhileDragging, a drop through
 * keepAmpAndCabinetTogether and parallelPathsAfterDrop, and the layout through rowPositions and
 * linkMarks. Two orders meet here: the order of a row's elements and the order of the blocks'
 * centres on screen, and the link functions use both. The head-byte functions share one layout,
 * the effect type with 0x40 added when the module is off.
 */
#include "app/core/ChainEditorMath.h"

#include "app/core/CommonText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace chainmath
{
namespace
{
constexpr uint8_t moduleOffBit = 0x40;
constexpr int bypassValue = 0;
constexpr int lastMicPosition = 2;
constexpr int sceneCount = 3;

// Gives -1 for a missing module. Callers that index with the result must first make sure the
// module is there.
int indexOf (const std::vector<int>& modules, int module)
{
    const auto it = std::find (modules.begin(), modules.end(), module);
    return it == modules.end() ? -1 : static_cast<int> (it - modules.begin());
}

int indexOf (const std::vector<RowBlock>& row, int module)
{
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i].module == module)
            return static_cast<int> (i);
    return -1;
}

/** Takes module out of the row and puts it back just after (or just before) partner. */
void placeNextTo (std::vector<int>& modules, int module, int partner, bool after)
{
    // Both modules must be in the list and must differ. The partner is looked up after the erase,
    // because the erase may shift it: moving 3 after 5 in {3, 7, 5} leaves {7, 5}, finds 5 at
    // index 1 and inserts at 2, giving {7, 5, 3}.
    modules.erase (modules.begin() + indexOf (modules, module));
    modules.insert (modules.begin() + indexOf (modules, partner) + (after ? 1 : 0), module);
}

/** MOD, DLY and RVB of the row in screen order (any of them missing: fewer). */
std::vector<RowBlock> linkBlocksOnScreen (const std::vector<RowBlock>& row)
{
    std::vector<RowBlock> blocks;
    for (int module : { iMODULE_MOD, iMODULE_DLY, iMODULE_RVB })
        if (const int i = indexOf (row, module); i >= 0)
            blocks.push_back (row[static_cast<size_t> (i)]);
    sortByCentreX (blocks);
    return blocks;
}

// Adjacent means next to each other in the row's element order, left before right, whatever the
// pixel distance. Without the a >= 0 test, a missing left block (-1) would count as the neighbour
// of the block at index 0.
bool neighbours (const std::vector<RowBlock>& row, const RowBlock& left, const RowBlock& right)
{
    const int a = indexOf (row, left.module);
    return a >= 0 && indexOf (row, right.module) == a + 1;
}
} // namespace

int proportionOf (int length, double proportion) noexcept
{
    return juce::roundToInt (static_cast<float> (length) * static_cast<float> (proportion));
}

void sortByCentreX (std::vector<RowBlock>& row)
{
    std::stable_sort (row.begin(), row.end(),
                      [] (const RowBlock& a, const RowBlock& b) { return a.centreX() < b.centreX(); });
}

void orderWhileDragging (std::vector<RowBlock>& row, int draggedModule)
{
    if (row.size() >= 2)
        sortByCentreX (row);

    const int dragged = indexOf (row, draggedModule);
    if (dragged < 0)
        return;

    // A wide block can pass the first one's left edge while its centre still lies further right.
    // With the first at x 30, width 40 (centre 50) and the dragged one at x 20, width 100 (centre
    // 70), sorting leaves it behind, and this swap puts it in front.
    if (row[static_cast<size_t> (dragged)].x < row.front().x)
        std::swap (row[static_cast<size_t> (dragged)], row.front());

    // Looked up again because the swap above may have moved the dragged block.
    const int now = indexOf (row, draggedModule);
    if (row[static_cast<size_t> (now)].right() > row.back().right())
        std::swap (row[static_cast<size_t> (now)], row.back());
}

bool cabinetComesFirst (int ampType) noexcept
{
    return ampType == firstCabinetFirstAmpType || ampType == lastCabinetFirstAmpType;
}

void keepAmpAndCabinetTogether (std::vector<int>& modules, int droppedModule, bool cabinetFirst)
{
    // All three modules must be present, since the steps below use their indices unchecked.
    if (droppedModule < 0 || indexOf (modules, iMODULE_AMP) < 0 || indexOf (modules, iMODULE_IR) < 0
        || indexOf (modules, droppedModule) < 0)
        return;

    const auto swapWith = [&modules] (int a, int b) {
        std::swap (modules[static_cast<size_t> (indexOf (modules, a))], modules[static_cast<size_t> (indexOf (modules, b))]);
    };

    if (cabinetFirst)
    {
        // A dropped amplifier or cabinet stays where it was put and its partner comes to it.
        if (droppedModule == iMODULE_AMP)
            placeNextTo (modules, iMODULE_IR, iMODULE_AMP, false);
        else if (droppedModule == iMODULE_IR)
            placeNextTo (modules, iMODULE_AMP, iMODULE_IR, true);
        else if (indexOf (modules, iMODULE_AMP) - indexOf (modules, iMODULE_IR) != 1)
        {
            // The index difference is not 1 when the pair is split or reversed. {IR, X, AMP} with
            // X dropped becomes {X, IR, AMP} by the swap alone. For {AMP, IR, X} the swap gives
            // {AMP, X, IR}, and the move then gives {X, IR, AMP}.
            swapWith (droppedModule, iMODULE_IR);
            placeNextTo (modules, iMODULE_AMP, iMODULE_IR, true);
        }
        return;
    }

    if (droppedModule == iMODULE_AMP)
        placeNextTo (modules, iMODULE_IR, iMODULE_AMP, true);
    else if (droppedModule == iMODULE_IR)
        placeNextTo (modules, iMODULE_AMP, iMODULE_IR, false);
    else if (indexOf (modules, iMODULE_IR) - indexOf (modules, iMODULE_AMP) != 1)
    {
        // The mirror case: {AMP, X, IR} becomes {X, AMP, IR}.
        swapWith (droppedModule, iMODULE_AMP);
        placeNextTo (modules, iMODULE_IR, iMODULE_AMP, true);
    }
}

std::vector<int> rowPositions (const std::vector<int>& widths, int editorWidth)
{
    std::vector<int> xs;
    if (widths.empty())
        return xs;

    const int left = proportionOf (editorWidth, rowLeftProportion);
    xs.push_back (left);
    // Returning here also keeps the division by last below from dividing by zero.
    if (widths.size() == 1)
        return xs;

    const int last = static_cast<int> (widths.size()) - 1;
    int inner = 0;
    for (int i = 1; i < last; ++i)
        inner += widths[static_cast<size_t> (i)];

    const int firstRight = left + widths.front();
    const int lastX = proportionOf (editorWidth, rowLastCentreProportion) - widths.back() / 2;
    // Widths {100, 50, 100} in an editor of 1000 give left 30, firstRight 130, lastX 870 and gap
    // (870 - 130 - 50) / 2 = 345, so the middle block stands at 475. What the integer division
    // drops ends up in the last gap, because lastX is set on its own. Blocks too wide for the row
    // make the gap negative and overlap.
    const int gap = (lastX - firstRight - inner) / last;

    int before = 0;
    for (int i = 1; i < last; ++i)
    {
        xs.push_back (firstRight + i * gap + before);
        before += widths[static_cast<size_t> (i)];
    }
    xs.push_back (lastX);
    return xs;
}

std::pair<LinkMark, LinkMark> linkMarks (const std::vector<RowBlock>& row)
{
    std::pair<LinkMark, LinkMark> marks;
    const auto blocks = linkBlocksOnScreen (row);
    // With one of the three blocks missing, both marks stay hidden.
    if (blocks.size() < 3)
        return marks;

    const auto between = [] (const RowBlock& a, const RowBlock& b) {
        return a.right() + (b.x - a.right()) / 2;
    };

    if (neighbours (row, blocks[0], blocks[1]))
        marks.first = { true, between (blocks[0], blocks[1]) };
    if (neighbours (row, blocks[1], blocks[2]))
        marks.second = { true, between (blocks[1], blocks[2]) };
    return marks;
}

std::pair<bool, bool> parallelPathsAfterDrop (const std::vector<RowBlock>& row, bool firstPath, bool secondPath)
{
    const auto blocks = linkBlocksOnScreen (row);
    if (blocks.size() < 3)
        return { false, false };

    // A path can only be kept or switched off here; a drop that brings two blocks together does
    // not switch one on.
    return { firstPath && neighbours (row, blocks[0], blocks[1]), secondPath && neighbours (row, blocks[1], blocks[2]) };
}

std::vector<int> chainFromModuleOrder (const uint8_t* order, int count)
{
    std::vector<int> chain;
    std::array<bool, iMODULE_COUNT> seen {};

    // A null order skips this loop, so the chain becomes all modules in ascending order. Bytes {2,
    // 2, 200} keep only the first 2, and the loop below adds 0, 1, 3 and so on.
    for (int i = 0; order != nullptr && i < count; ++i)
    {
        const int module = order[i];
        if (module < iMODULE_COUNT && ! seen[static_cast<size_t> (module)])
        {
            seen[static_cast<size_t> (module)] = true;
            chain.push_back (module);
        }
    }

    for (int module = 0; module < iMODULE_COUNT; ++module)
        if (! seen[static_cast<size_t> (module)])
            chain.push_back (module);

    return chain;
}

bool isCompleteModuleOrder (const uint8_t* order, int count)
{
    if (order == nullptr || count != iMODULE_COUNT)
        return false;

    std::array<bool, iMODULE_COUNT> seen {};
    for (int i = 0; i < count; ++i)
    {
        // The range test must come first, as it guards the index into seen. With the count equal
        // to the number of modules and no repeats, no module can be missing.
        if (order[i] >= iMODULE_COUNT || seen[order[i]])
            return false;
        seen[order[i]] = true;
    }
    return true;
}

//==============================================================================
int swappedListIndex (int type, int ownListSize) noexcept
{
    // Undoes the swapped case of chosenHeadByte: with an own list of 10, type 12 is entry 3, and
    // choosing entry 3 sends 3 - 1 + 10 = 12.
    return type - ownListSize + 1;
}

uint8_t holdSwapHeadByte (bool swapped, int ownListSize, bool moduleOn) noexcept
{
    // ownListSize is itself the first type of the other list. With a size of 10, holding an
    // unswapped block that is off sends 10 | 0x40 = 0x4A.
    const int value = swapped ? 1 : ownListSize;
    return static_cast<uint8_t> (moduleOn ? value : (value | moduleOffBit));
}

uint8_t chosenHeadByte (int value, int currentType, bool swapped, int ownListSize) noexcept
{
    // Tested before swapped, because 0 on a swapped block would otherwise become ownListSize - 1,
    // a type of the own list.
    if (value == bypassValue)
        return static_cast<uint8_t> (currentType | moduleOffBit);
    if (swapped)
        return static_cast<uint8_t> (value - 1 + ownListSize);
    return static_cast<uint8_t> (value);
}

uint8_t toggledHeadByte (int type, bool moduleOn) noexcept
{
    // The bit is added, not or-ed, so type must come without it: 5 gives 0x45 for a module that is
    // on and 5 for one that is off.
    return static_cast<uint8_t> (moduleOn ? type + moduleOffBit : type);
}

int micPositionAfterDrag (int position, int dx, int step) noexcept
{
    // A move of exactly step pixels does not count: with step 10, dx -10 keeps position 1 and dx
    // -11 gives 0.
    if (dx < 0 && -dx > step && position >= 1)
        return position - 1;
    if (dx > 0 && dx > step && position + 1 <= lastMicPosition)
        return position + 1;
    return position;
}

int micOffsetX (int position, bool dr112) noexcept
{
    // The second row, for the DR112, is the first moved 60 pixels to the right.
    constexpr int offsets[2][3] = { { 93, 122, 150 }, { 153, 182, 210 } };
    if (position < 0 || position > lastMicPosition)
        return -1;
    return offsets[dr112 ? 1 : 0][position];
}

juce::String micStandPicture (int position, bool dr112)
{
    if (position < 0 || position > lastMicPosition)
        return {};
    // Pictures 1 to 3 belong to the other cabinets and 4 to 6 to the DR112, so position 2 on a
    // DR112 takes number 6.
    return "_Mic_Holder_" + juce::String (position + 1 + (dr112 ? 3 : 0)) + "_png";
}

juce::String micPositionKey (int position, bool edgeFirst)
{
    switch (position)
    {
        case 0: return edgeFirst ? "MIC EDGE" : "MIC CENTER";
        case 1: return "MIC MIDDLE";
        case 2: return edgeFirst ? "MIC CENTER" : "MIC EDGE";
        default: return {};
    }
}

int copySceneTarget (int sourceScene, int choice) noexcept
{
    if (sourceScene < 0 || sourceScene >= sceneCount || choice < 0 || choice > 1)
        return -1;

    // The two other scenes in ascending order.
    int found = 0;
    // found counts only scenes other than the source, as the && skips the increment for the source
    // itself. Source 0 with choice 1 passes scene 1 and returns 2. copySceneItems lists the scenes
    // in this same order, so a row index there can serve as choice.
    for (int scene = 0; scene < sceneCount; ++scene)
        if (scene != sourceScene && found++ == choice)
            return scene;
    return -1;
}

juce::StringArray copySceneItems (int currentScene)
{
    juce::StringArray items;
    if (currentScene < 0 || currentScene >= sceneCount)
        return items;

    for (int scene = 0; scene < sceneCount; ++scene)
        if (scene != currentScene)
            items.add ("Scene:" + juce::String (scene + 1));
    return items;
}

int keepListInside (int x, int itemWidth, int parentWidth) noexcept
{
    // Only the right edge is looked at: x 90 with width 30 in a parent of 100 gives 70.
    return x + itemWidth > parentWidth ? parentWidth - itemWidth : x;
}

juce::String stompPicture (int value)
{
    // The order must match stompItems, since a value indexes both lists.
    static const char* const pictures[] = { "stomp_mode_empty_png", "stomp_mode_tap_png", "stomp_mode_cmp_png",
                                            "stomp_mode_gate_png",  "stomp_mode_efx_png", "stomp_mode_eq_png",
                                            "stomp_mode_sr_png",    "stomp_mode_mod_png", "stomp_mode_dly_png",
                                            "stomp_mode_rvb_png" };
    if (value < 0 || value >= static_cast<int> (std::size (pictures)))
        return pictures[0];
    return pictures[value];
}

juce::StringArray stompItems()
{
    return { "- -", "TAP", "CMP", "GATE", "EFX", "EQ", "SR", "MOD", "DLY", "RVB" };
}

int dropRow (int top, int cellHeight) noexcept
{
    if (cellHeight <= 0)
        return 0;
    // Adding 0.5 switches rows at half a cell: with height 40, a top of 50 gives 1.75 and row 1,
    // while 60 gives row 2.
    return static_cast<int> (static_cast<double> (top) / cellHeight + 0.5);
}

juce::String formatKnobValue (double value)
{
    // Infinities are written as "nan" too.
    if (! std::isfinite (value))
        return "nan";

    auto text = juce::String::formatted ("%g", value);
    if (text == "-0")
        text = "0";
    return text;
}

juce::String acceptedIRName (const juce::String& typed, const juce::String& previous, int maxLength)
{
    // Filtering comes before the length test, so characters that are dropped do not use up
    // maxLength.
    const auto name = CommonText::filterFileNameCharacters (typed);
    if (name.length() > maxLength)
        return name.substring (0, maxLength);
    if (name.isEmpty())
        return previous;
    return name;
}
} // namespace chainmath
