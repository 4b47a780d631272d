// Rules of the KR916, KR580MK2 and KR212 chain editors, as tables.

#include <gtest/gtest.h>

#include "app/core/ChainModelRules.h"

namespace
{
// The complete set of block numbers the order tests use. Its sequence also decides how blocks
// missing from the order bytes are appended.
const std::vector<int> laterBlocks { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
} // namespace

// The order bytes are read from the left. A known block is taken at its first appearance; zeros,
// repeats and unknown numbers are passed over. Then the blocks not yet seen follow in the sequence
// of laterBlocks: 3, 3, 3 gives 3 first and then 1, 2, 4 up to 10.
TEST (ChainModelRules, RowFromOrderBytesTakesEachBlockOnceAndAppendsTheMissingOnes)
{
    struct Case
    {
        std::vector<uint8_t> order;
        std::vector<int> row;
    };
    const Case cases[] = {
        { { 1, 2, 5, 3, 9, 4, 6, 7, 8, 10, 0, 0 }, { 1, 2, 5, 3, 9, 4, 6, 7, 8, 10 } },
        { { 4, 1, 2, 5, 3, 9, 6, 7, 8, 10, 0, 0 }, { 4, 1, 2, 5, 3, 9, 6, 7, 8, 10 } },
        { { 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, { 3, 1, 2, 4, 5, 6, 7, 8, 9, 10 } },      // repeats count once
        { { 11, 0x7f, 10, 9, 0, 0, 0, 0, 0, 0, 0, 0 }, { 10, 9, 1, 2, 3, 4, 5, 6, 7, 8 } }, // foreign bytes skipped
        { {}, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (chainrules::chainFromOrder (c.order.data(), (int) c.order.size(), laterBlocks), c.row);
}

TEST (ChainModelRules, OrderOfARowIsZeroFilledAndOnlyForCompleteRows)
{
    // Ten blocks written into a field of 12 bytes leave two zeros at the end, the filler that
    // chainFromOrder skips when it reads the bytes back.
    EXPECT_EQ (chainrules::orderOfRow ({ 4, 1, 2, 5, 3, 9, 6, 7, 8, 10 }, laterBlocks, 12),
               (std::vector<uint8_t> { 4, 1, 2, 5, 3, 9, 6, 7, 8, 10, 0, 0 }));
    EXPECT_TRUE (chainrules::orderOfRow ({ 4, 1, 2, 5, 3, 9, 6, 7, 8 }, laterBlocks, 12).empty()) << "a block missing";
    EXPECT_TRUE (chainrules::orderOfRow ({ 4, 4, 2, 5, 3, 9, 6, 7, 8, 10 }, laterBlocks, 12).empty()) << "a block twice";
    // Ten blocks cannot fit into 8 bytes, so the result is empty rather than a cut-off order.
    EXPECT_TRUE (chainrules::orderOfRow ({ 4, 1, 2, 5, 3, 9, 6, 7, 8, 10 }, laterBlocks, 8).empty()) << "too long";
}

// Module 10 stands either last or first, and moving it to the front shifts the others by one.
// Module 3 therefore has value 3 in one row and 4 in the other. Values outside the ten positions
// give -1.
TEST (ChainModelRules, Kr212SelectedModuleValuesFollowThePatchLevelPosition)
{
    struct Case
    {
        bool patchLevelFirst;
        int value;
        int module;
    };
    const Case cases[] = {
        { false, 0, 5 }, { false, 1, 1 }, { false, 3, 3 }, { false, 4, 9 }, { false, 8, 8 }, { false, 9, 10 }, { false, 10, -1 },
        { true, 0, 10 }, { true, 1, 5 },  { true, 4, 3 },  { true, 5, 9 },  { true, 9, 8 },  { true, -1, -1 },
    };
    for (const auto& c : cases)
    {
        const auto row = chainrules::kr212Chain (c.patchLevelFirst);
        EXPECT_EQ (chainrules::moduleAt (row, c.value), c.module) << c.value;
        // The way back is checked just for real modules, since -1 marks a value without a module
        // and has no position.
        if (c.module >= 0)
        {
            EXPECT_EQ (chainrules::positionOf (row, c.module), c.value);
        }
    }
    EXPECT_EQ (chainrules::positionOf (chainrules::kr212Chain (false), 0), -1) << "no WAH";
}

TEST (ChainModelRules, CabinetBeforeAmpOnlyForKr916AmpType27)
{
    // 26 and 28 sit directly beside 27, so a range test in place of an exact match would fail
    // here.
    for (int type : { 0, 1, 26, 27, 28, 33 })
    {
        EXPECT_EQ (chainrules::kr916CabinetComesFirst (type), type == 27);
        EXPECT_FALSE (chainrules::cabinetNeverFirst (type));
    }
}

TEST (ChainModelRules, HeadBytesKeepTheChangeFlag)
{
    struct Hold
    {
        bool newFlag, on;
        uint8_t value;
    };
    // The byte is a sum: 1 as the type, 32 for the change flag and 64 when the block is off. Flag
    // set and off gives 1 + 32 + 64 = 97.
    for (const auto& c : { Hold { true, true, 33 }, Hold { true, false, 97 }, Hold { false, true, 1 }, Hold { false, false, 65 } })
        EXPECT_EQ (chainrules::flagHoldHeadByte (c.newFlag, c.on), c.value);

    struct Choice
    {
        int value, current;
        bool flag;
        uint8_t head;
    };
    // Choosing 0 switches the block off but keeps its current type in the low bits: current 5
    // gives 64 + 5 = 69, and 101 with the flag.
    for (const auto& c : { Choice { 3, 1, false, 3 }, Choice { 3, 1, true, 35 }, Choice { 0, 5, false, 69 }, Choice { 0, 5, true, 101 } })
        EXPECT_EQ (chainrules::flagChosenHeadByte (c.value, c.current, c.flag), c.head);

    struct Toggle
    {
        int type;
        bool on, flag;
        uint8_t head;
    };
    // Here `on` is the state being left, so true sets the 64 bit, the reverse of flagHoldHeadByte:
    // type 4 that was on gives 68.
    for (const auto& c : { Toggle { 4, true, false, 68 }, Toggle { 4, false, false, 4 }, Toggle { 4, true, true, 100 }, Toggle { 4, false, true, 36 } })
        EXPECT_EQ (chainrules::flagToggledHeadByte (c.type, c.on, c.flag), c.head);
}

TEST (ChainModelRules, Tvb550LayoutsFromPositionsAndFlags)
{
    struct Case
    {
        bool modBefore, dlyBefore;
        int layout, modFlag, dlyFlag;
    };
    // The layout is 1, plus 1 if mod is before, plus 2 if dly is before. The flags run the other
    // way: 0 means before, 1 means not.
    const Case cases[] = { { false, false, 1, 1, 1 }, { true, false, 2, 0, 1 }, { false, true, 3, 1, 0 }, { true, true, 4, 0, 0 } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (tvbchain::layoutOfPositions (c.modBefore, c.dlyBefore), c.layout);
        // 99 is the fallback layout, so it would show up in the result if a valid pair of flags
        // were not recognised.
        EXPECT_EQ (tvbchain::layoutOfFlags (c.modFlag, c.dlyFlag, 99), c.layout);
        int mod = -1, dly = -1;
        ASSERT_TRUE (tvbchain::flagsOfLayout (c.layout, mod, dly));
        EXPECT_EQ (mod, c.modFlag);
        EXPECT_EQ (dly, c.dlyFlag);
    }

    // Device values outside the flags keep the layout; layouts outside 1 .. 4 send nothing.
    EXPECT_EQ (tvbchain::layoutOfFlags (2, 1, 3), 3);
    EXPECT_EQ (tvbchain::layoutOfFlags (99, 0, 4), 4);
    int mod = 7, dly = 7;
    EXPECT_FALSE (tvbchain::flagsOfLayout (0, mod, dly));
    EXPECT_FALSE (tvbchain::flagsOfLayout (5, mod, dly));
    EXPECT_EQ (tvbchain::slotsOf (9), tvbchain::slotsOf (1));
}

TEST (ChainModelRules, Tvb550SlotsPositionFlagsAndListValues)
{
    using namespace tvbchain;
    EXPECT_EQ (slotsOf (2)[3], mod);
    EXPECT_EQ (slotsOf (3)[3], dly);
    EXPECT_EQ (slotsOf (4)[4], dly);
    EXPECT_EQ (slotsOf (4)[9], pl);

    // With false as second argument, the type in the low bits is added to 40: 0x43 is 0x40 plus
    // type 3, which gives 43.
    EXPECT_EQ (positionFlagParameter (0x01, false), 41);
    EXPECT_EQ (positionFlagParameter (0x43, false), 43) << "the state bits above the type are ignored";
    EXPECT_EQ (positionFlagParameter (0x02, true), 48);

    // Ten blocks over 29 .. 705: the first at the left, the last ending at the right.
    const std::vector<int> widths { 49, 34, 56, 133, 38, 39, 95, 42, 54, 54 };
    // The widths add up to 594 of the 676 available, so 82 remain to be spread over nine gaps,
    // about 9 each.
    const auto xs = slotPositions (widths, 29, 705);
    EXPECT_EQ (xs.front(), 29);
    EXPECT_EQ (xs.back(), 705 - 54);
    for (size_t k = 1; k < xs.size(); ++k)
        EXPECT_GE (xs[k], xs[k - 1] + widths[k - 1]) << k;
    // A single block has no gap to share out, so it stays at the left edge and does not end at the
    // right.
    EXPECT_EQ (slotPositions ({ 40 }, 29, 705), std::vector<int> { 29 });

    EXPECT_EQ (listChoiceValue (10, 0), 1) << "microphones count from 1";
    EXPECT_EQ (listChoiceValue (3, 60), 60);
    EXPECT_EQ (listChoiceValue (9, 0), 0);
}
