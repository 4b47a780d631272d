/*
 * Checks the arithmetic behind the effect-chain editor without opening a window. The layout tests
 * place a row of module blocks, move one as a drag would, and check the new order, the amplifier
 * and cabinet pairing, the link marks and the parallel paths. The value tests cover what the
 * controls store or show: head bytes with their off bit, microphone steps, scene copies, list
 * positions, and knob or impulse-response text. The functions get their input as arguments, so the
 * tests need no shared setup; laidOut builds the rows with the same rowPositions that the first
 * tests verify.
 */
#include <gtest/gtest.h>

#include "app/core/ChainEditorMath.h"

using namespace chainmath;

namespace
{
constexpr int editorWidth = 734;

std::vector<int> modulesOf (const std::vector<RowBlock>& row)
{
    std::vector<int> modules;
    for (const auto& b : row)
        modules.push_back (b.module);
    return modules;
}

/** A row of the given modules, laid out with 45-pixel blocks as the editor does. */
std::vector<RowBlock> laidOut (const std::vector<int>& modules, int width = 45)
{
    // For the 12 default blocks this puts the first at 22 and the last at 653, with steps of 57
    // between them. The drag tests below move blocks relative to these places.
    const auto xs = rowPositions (std::vector<int> (modules.size(), width), editorWidth);
    std::vector<RowBlock> row;
    for (size_t i = 0; i < modules.size(); ++i)
        row.push_back ({ modules[i], xs[i], width });
    return row;
}

const std::vector<int> defaultOrder { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
} // namespace

TEST (ChainLayout, RowStartsAtThreePercentEndsCentredAtNinetyTwoWithEqualGaps)
{
    // Of 734 pixels, 3 percent is 22 and 92 percent is 675, so the last block, 18 wide, starts at
    // 666. The first eleven blocks take 490, which leaves 666 - 22 - 490 = 154 pixels for eleven
    // gaps of 14.
    const std::vector<int> widths { 40, 45, 45, 45, 45, 45, 45, 45, 45, 45, 45, 18 };
    const auto xs = rowPositions (widths, editorWidth);

    ASSERT_EQ (xs.size(), widths.size());
    EXPECT_EQ (xs.front(), 22);
    EXPECT_EQ (xs.back() + widths.back() / 2, 675);

    std::vector<int> gaps;
    for (size_t i = 1; i < xs.size() - 1; ++i)
        gaps.push_back (xs[i] - (xs[i - 1] + widths[i - 1]));
    for (int g : gaps)
        EXPECT_EQ (g, gaps.front());
    // The integer division leaves the rest before the last block.
    EXPECT_GE (xs.back() - (xs[xs.size() - 2] + widths[widths.size() - 2]), gaps.front());
    EXPECT_LT (xs.back() - (xs[xs.size() - 2] + widths[widths.size() - 2]), gaps.front() + 11);
}

TEST (ChainLayout, RowsTooShortToDivideStillGetPlaces)
{
    EXPECT_TRUE (rowPositions ({}, editorWidth).empty());
    // One block has no gap to share out, so the row must be handled without dividing by zero. With
    // two blocks the second is centred on 675 and starts at 675 - 45 / 2 = 653.
    EXPECT_EQ (rowPositions ({ 45 }, editorWidth), std::vector<int> { 22 });
    EXPECT_EQ (rowPositions ({ 45, 45 }, editorWidth), (std::vector<int> { 22, 675 - 22 }));
}

TEST (ChainLayout, DraggedBlockPassingACentreChangesPlaces)
{
    auto row = laidOut (defaultOrder);
    // Drag the first block right until its centre passes the second block's centre.
    row[0].x = row[1].x + 1;
    orderWhileDragging (row, 0);
    EXPECT_EQ (modulesOf (row), (std::vector<int> { 1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
}

TEST (ChainLayout, DraggedBlockPassingTheFirstLeftEdgeBecomesFirstBeforeItsCentreDoes)
{
    auto row = laidOut (defaultOrder);
    // EQ's left edge passes WAH's left edge while its centre is still right of WAH's centre.
    row[4].x = row[0].x - 1;
    row[4].width = 100;
    orderWhileDragging (row, 4);
    EXPECT_EQ (row.front().module, 4);
}

TEST (ChainLayout, DraggedBlockPassingTheLastRightEdgeBecomesLast)
{
    auto row = laidOut (defaultOrder);
    // The last block ends at 698, so the dragged one starts at 654 and ends at 699, one pixel
    // beyond it.
    row[2].x = row.back().right() - 44;
    orderWhileDragging (row, 2);
    EXPECT_EQ (row.back().module, 2);
}

TEST (ChainLayout, AmplifierAndCabinetStayTogether)
{
    struct Case
    {
        const char* what;
        std::vector<int> before;
        int dropped;
        bool cabinetFirst;
        std::vector<int> after;
    };
    // Module 3 is the amplifier and 9 the cabinet. The dropped block decides who moves: if it is
    // one of the pair, it stays and its partner comes to it; if it is another block lying between
    // them, it is put in front of whichever comes first. The flag only sets the order within the
    // pair.
    const Case cases[] = {
        { "EQ dropped between AMP and IR goes in front of the pair", { 0, 1, 2, 3, 4, 9, 5, 6, 7, 8, 10, 11 }, 4, false,
          { 0, 1, 2, 4, 3, 9, 5, 6, 7, 8, 10, 11 } },
        { "dropped amplifier pulls its cabinet behind it", { 3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11 }, 3, false,
          { 3, 9, 0, 1, 2, 4, 5, 6, 7, 8, 10, 11 } },
        { "dropped cabinet pulls the amplifier in front of it", { 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11 }, 9, false,
          { 0, 3, 9, 1, 2, 4, 5, 6, 7, 8, 10, 11 } },
        { "cabinet-first amplifier: its cabinet goes in front", { 0, 1, 2, 3, 9, 4, 5, 6, 7, 8, 10, 11 }, 3, true,
          { 0, 1, 2, 9, 3, 4, 5, 6, 7, 8, 10, 11 } },
        { "cabinet-first: dropped cabinet pulls the amplifier behind it", { 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11 }, 9, true,
          { 9, 3, 0, 1, 2, 4, 5, 6, 7, 8, 10, 11 } },
        { "cabinet-first: a cabinet dropped behind the amplifier takes it along", { 3, 0, 9, 1, 2, 4, 5, 6, 7, 8, 10, 11 }, 9,
          true, { 0, 9, 3, 1, 2, 4, 5, 6, 7, 8, 10, 11 } },
        { "cabinet-first: a block between them goes in front", { 0, 1, 9, 2, 3, 4, 5, 6, 7, 8, 10, 11 }, 2, true,
          { 0, 1, 2, 9, 3, 4, 5, 6, 7, 8, 10, 11 } },
        { "pair already together: another drop changes nothing", { 1, 0, 2, 3, 9, 4, 5, 6, 7, 8, 10, 11 }, 1, false,
          { 1, 0, 2, 3, 9, 4, 5, 6, 7, 8, 10, 11 } },
        { "no dropped block changes nothing", { 0, 1, 2, 3, 4, 9, 5, 6, 7, 8, 10, 11 }, -1, false,
          { 0, 1, 2, 3, 4, 9, 5, 6, 7, 8, 10, 11 } },
        { "a row without the cabinet is left alone", { 0, 1, 2, 3, 4 }, 3, false, { 0, 1, 2, 3, 4 } },
    };

    for (const auto& c : cases)
    {
        // The function reorders the list in place, so it works on a copy and the case table stays
        // unchanged.
        auto modules = c.before;
        keepAmpAndCabinetTogether (modules, c.dropped, c.cabinetFirst);
        EXPECT_EQ (modules, c.after) << c.what;
    }
}

TEST (ChainLayout, OnlyAmplifiersTwentyNineAndThirtyPutTheCabinetFirst)
{
    EXPECT_FALSE (cabinetComesFirst (28));
    EXPECT_TRUE (cabinetComesFirst (29));
    EXPECT_TRUE (cabinetComesFirst (30));
    EXPECT_FALSE (cabinetComesFirst (31));
}

TEST (ChainLayout, LinkMarksStandBetweenNeighbouringModDlyRvb)
{
    const auto row = laidOut (defaultOrder);
    const auto [first, second] = linkMarks (row);
    ASSERT_TRUE (first.shown);
    ASSERT_TRUE (second.shown);
    // The mark is centred in the gap between the blocks. Block 6 ends at 409 and block 7 starts at
    // 421, so the first mark is at 415; the second is at 472 in the same way.
    EXPECT_EQ (first.centreX, row[6].right() + (row[7].x - row[6].right()) / 2);
    EXPECT_EQ (second.centreX, row[7].right() + (row[8].x - row[7].right()) / 2);

    // Module 6 stands apart from 7, while 7 and 8 still touch. Only the mark whose two blocks are
    // neighbours is shown, so the marks are decided independently.
    const auto apart = laidOut ({ 0, 1, 6, 2, 3, 9, 4, 5, 7, 8, 10, 11 });
    const auto marks = linkMarks (apart);
    EXPECT_FALSE (marks.first.shown);
    EXPECT_TRUE (marks.second.shown);
}

TEST (ChainLayout, ParallelPathsSurviveADropOnlyWhileTheirPairsStayNeighbours)
{
    // DLY dragged away to the end: MOD and RVB are now the first pair and neighbours.
    const auto row = laidOut ({ 0, 1, 2, 3, 9, 4, 5, 6, 8, 10, 11, 7 });
    // The pairs follow the order of the three modules in the row, not fixed module numbers. Here
    // that order is 6, 8, 7: the pair 6-8 is adjacent and keeps its path, while 8 and 7 are
    // separated by 10 and 11 and lose theirs.
    EXPECT_EQ (parallelPathsAfterDrop (row, true, true), (std::pair<bool, bool> { true, false }));
    // DLY dragged to the front: it is the first of the three, away from MOD; MOD and RVB
    // are the second pair.
    const auto front = laidOut ({ 7, 0, 1, 2, 3, 9, 4, 5, 6, 8, 10, 11 });
    EXPECT_EQ (parallelPathsAfterDrop (front, true, true), (std::pair<bool, bool> { false, true }));
    EXPECT_EQ (parallelPathsAfterDrop (laidOut (defaultOrder), true, true), (std::pair<bool, bool> { true, true }));
    // A drop can only switch a path off. The first path was off before and stays off, although its
    // blocks are neighbours.
    EXPECT_EQ (parallelPathsAfterDrop (laidOut (defaultOrder), false, true), (std::pair<bool, bool> { false, true }));
}

TEST (ChainLayout, DamagedModuleOrderStillGivesEveryBlockOnce)
{
    const uint8_t good[] = { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    EXPECT_EQ (chainFromModuleOrder (good, 12), (std::vector<int> { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }));
    EXPECT_TRUE (isCompleteModuleOrder (good, 12));

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<int> chain;
    };
    // Bytes outside 0 to 11 are skipped, a repeat counts only at its first place, and missing
    // modules are appended in ascending order. The repeats case keeps 3, 1, 0, 2, 4 to 8 and then
    // gains 9, 10 and 11. The result is a full chain even for empty input.
    const Case cases[] = {
        { "all out of range", std::vector<uint8_t> (12, 0x7F), defaultOrder },
        { "one valid module", { 5, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99 }, { 5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11 } },
        { "repeats", { 3, 3, 3, 1, 1, 0, 2, 4, 5, 6, 7, 8 }, { 3, 1, 0, 2, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "nothing", {}, defaultOrder },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (chainFromModuleOrder (c.bytes.data(), (int) c.bytes.size()), c.chain) << c.what;
        EXPECT_FALSE (isCompleteModuleOrder (c.bytes.data(), (int) c.bytes.size())) << c.what;
    }
    // A null pointer gives the default order even when the count claims 12 bytes, so the pointer
    // must be checked before reading.
    EXPECT_EQ (chainFromModuleOrder (nullptr, 12), defaultOrder);
}

TEST (ChainEditorValues, HoldSwapsBetweenTheOwnAndTheOtherListKeepingTheOffBit)
{
    // The value 0x40 in the head byte marks the block as off; the lower bits hold the type. Type 4
    // is the first of the other list here, so swapping gives 4, or 0x44 when off. Swapping back
    // gives 1, the first of the own list.
    EXPECT_EQ (holdSwapHeadByte (false, 4, true), 4);
    EXPECT_EQ (holdSwapHeadByte (false, 4, false), 0x44);
    EXPECT_EQ (holdSwapHeadByte (true, 4, true), 1);
    EXPECT_EQ (holdSwapHeadByte (true, 4, false), 0x41);
}

TEST (ChainEditorValues, ListChoiceHeadBytes)
{
    // Item 0 is BYPASS, so real types start at item 1. In a swapped list item 1 means the first
    // type of the other list: 4 + 1 - 1 = 4. swappedListIndex is the reverse, turning type 5 into
    // item 5 - 4 + 1 = 2.
    EXPECT_EQ (chosenHeadByte (0, 3, false, 6), 0x43) << "BYPASS switches off and keeps the type";
    EXPECT_EQ (chosenHeadByte (2, 3, false, 6), 2);
    EXPECT_EQ (chosenHeadByte (1, 5, true, 4), 4) << "a swapped block counts past its own list";
    EXPECT_EQ (chosenHeadByte (54 + 3, 1, false, 45), 57) << "neural slot items carry their own type";
    EXPECT_EQ (swappedListIndex (5, 4), 2);
    EXPECT_EQ (toggledHeadByte (5, true), 0x45);
    EXPECT_EQ (toggledHeadByte (5, false), 5);
}

TEST (ChainEditorValues, MicrophoneStepsOnePositionPerEventBeyondTheStep)
{
    struct Case
    {
        int position, dx, after;
    };
    // A move must exceed 30 pixels, so 31 steps and 30 does not. However far the drag, the
    // position changes by one, and it stops at 0 and 2. A position already beyond 2 does not step
    // up, but can still step down.
    const Case cases[] = { { 0, 31, 1 }, { 0, 30, 0 }, { 1, 31, 2 }, { 2, 31, 2 }, { 2, -31, 1 },
                           { 0, -31, 0 }, { 1, -30, 1 }, { 5, -31, 4 }, { 5, 31, 5 } };
    for (const auto& c : cases)
        EXPECT_EQ (micPositionAfterDrag (c.position, c.dx, 30), c.after) << c.position << " " << c.dx;

    // The stand at (288, 553): microphone at 381, 410, 438 (DR112: 441, 470, 498), y 594.
    EXPECT_EQ (288 + micOffsetX (0, false), 381);
    // The three offsets are 93, 122 and 150; the other cabinet type adds 60 to each. Position 3
    // has no offset and gives -1, so callers must check before adding it to the stand.
    EXPECT_EQ (288 + micOffsetX (1, false), 410);
    EXPECT_EQ (288 + micOffsetX (2, false), 438);
    EXPECT_EQ (288 + micOffsetX (0, true), 441);
    EXPECT_EQ (288 + micOffsetX (2, true), 498);
    EXPECT_EQ (553 + micOffsetY, 594);
    EXPECT_EQ (micOffsetX (3, false), -1);
    EXPECT_EQ (micStandPicture (0, true), "_Mic_Holder_4_png");
    EXPECT_EQ (micStandPicture (2, false), "_Mic_Holder_3_png");
    EXPECT_EQ (micStandPicture (3, false), "");
    EXPECT_EQ (micPositionKey (0, false), "MIC CENTER");
    EXPECT_EQ (micPositionKey (2, false), "MIC EDGE");
    // With the flag set the names run the other way, so position 0 is the edge and 2 the centre.
    // The middle is the same in both, and an unknown position gives an empty key.
    EXPECT_EQ (micPositionKey (0, true), "MIC EDGE");
    EXPECT_EQ (micPositionKey (2, true), "MIC CENTER");
    EXPECT_EQ (micPositionKey (1, true), "MIC MIDDLE");
    EXPECT_EQ (micPositionKey (7, false), "");
}

TEST (ChainEditorValues, CopySceneGoesToTheChosenOtherScene)
{
    // The choice counts only the scenes other than the current one. From scene 1 the choices are 0
    // and 2, so choice 1 means scene 2. A scene or choice out of range gives -1.
    EXPECT_EQ (copySceneTarget (0, 0), 1);
    EXPECT_EQ (copySceneTarget (0, 1), 2);
    EXPECT_EQ (copySceneTarget (1, 0), 0);
    EXPECT_EQ (copySceneTarget (1, 1), 2);
    EXPECT_EQ (copySceneTarget (2, 0), 0);
    EXPECT_EQ (copySceneTarget (2, 1), 1);
    EXPECT_EQ (copySceneTarget (3, 0), -1);
    EXPECT_EQ (copySceneTarget (1, 2), -1);
    // The labels count from 1 while scenes count from 0: scene 1 is shown as 2, which leaves
    // Scene:1 and Scene:3.
    EXPECT_EQ (copySceneItems (1), (juce::StringArray { "Scene:1", "Scene:3" }));
    EXPECT_TRUE (copySceneItems (3).isEmpty());
}

TEST (ChainEditorValues, ListsStayInsideTheirParent)
{
    // A list 125 wide fits up to 980 - 125 = 855. That position is kept, 856 is pulled back to
    // 855, and 846 stays as it is.
    EXPECT_EQ (keepListInside (246 + 609, 125, 980), 855);
    EXPECT_EQ (keepListInside (246 + 610, 125, 980), 855);
    EXPECT_EQ (keepListInside (246 + 600, 125, 980), 846);
}

TEST (ChainEditorValues, StompPicturesAndItems)
{
    EXPECT_EQ (stompPicture (5), "stomp_mode_eq_png");
    EXPECT_EQ (stompPicture (0), "stomp_mode_empty_png");
    // Items run from 0 to 9. Index 10 and -1 fall outside and give the empty picture, so a bad
    // index still names a picture.
    EXPECT_EQ (stompPicture (10), "stomp_mode_empty_png");
    EXPECT_EQ (stompPicture (-1), "stomp_mode_empty_png");
    EXPECT_EQ (stompItems().size(), 10);
    EXPECT_EQ (stompItems()[5], "EQ");
}

TEST (ChainEditorValues, SideListDropRow)
{
    // The row is the nearest one, not the one under the pointer: 134 / 28 = 4.79 gives row 5. The
    // change falls at half a row, so 13 is still row 0 and 14 is row 1.
    EXPECT_EQ (dropRow (3 * 28 + 50, 28), 5);
    EXPECT_EQ (dropRow (0, 28), 0);
    EXPECT_EQ (dropRow (13, 28), 0);
    EXPECT_EQ (dropRow (14, 28), 1);
}

TEST (ChainEditorValues, KnobValuesInGeneralNotation)
{
    EXPECT_EQ (formatKnobValue (50.0), "50");
    EXPECT_EQ (formatKnobValue (12.5), "12.5");
    EXPECT_EQ (formatKnobValue (0.0), "0");
    // Negative zero compares equal to zero but would print as -0, so it needs its own handling.
    // The next check shows the limit of six significant digits.
    EXPECT_EQ (formatKnobValue (-0.0), "0");
    EXPECT_EQ (formatKnobValue (33.333333), "33.3333");
}

TEST (ChainEditorValues, ImpulseResponseNamesKeepAllowedCharactersCutOrRestored)
{
    // Disallowed characters are removed, the result is cut to 20, and the old name returns if
    // nothing is left. That makes an empty name and one made only of forbidden characters behave
    // alike.
    EXPECT_EQ (acceptedIRName ("My/IR*1", "Old", 20), "MyIR1");
    EXPECT_EQ (acceptedIRName ("abcdefghijklmnopqrstuvwxy", "Old", 20), "abcdefghijklmnopqrst");
    EXPECT_EQ (acceptedIRName ("", "Old", 20), "Old");
    EXPECT_EQ (acceptedIRName ("//**", "Old", 20), "Old");
    EXPECT_EQ (acceptedIRName ("a-b.c:d_e f", "Old", 20), "a-b.c:d_e f");
}
