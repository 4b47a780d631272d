// Rules of the KR916, KR580MK2 and KR212 chain editors, as tables.

#include <gtest/gtest.h>

#include "app/core/ChainModelRules.h"

namespace
{
const std::vector<int> laterBlocks { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
} // namespace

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
    EXPECT_EQ (chainrules::orderOfRow ({ 4, 1, 2, 5, 3, 9, 6, 7, 8, 10 }, laterBlocks, 12),
               (std::vector<uint8_t> { 4, 1, 2, 5, 3, 9, 6, 7, 8, 10, 0, 0 }));
    EXPECT_TRUE (chainrules::orderOfRow ({ 4, 1, 2, 5, 3, 9, 6, 7, 8 }, laterBlocks, 12).empty()) << "a block missing";
    EXPECT_TRUE (chainrules::orderOfRow ({ 4, 4, 2, 5, 3, 9, 6, 7, 8, 10 }, laterBlocks, 12).empty()) << "a block twice";
    EXPECT_TRUE (chainrules::orderOfRow ({ 4, 1, 2, 5, 3, 9, 6, 7, 8, 10 }, laterBlocks, 8).empty()) << "too long";
}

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
        if (c.module >= 0)
            EXPECT_EQ (chainrules::positionOf (row, c.module), c.value);
    }
    EXPECT_EQ (chainrules::positionOf (chainrules::kr212Chain (false), 0), -1) << "no WAH";
}

TEST (ChainModelRules, CabinetBeforeAmpOnlyForKr916AmpType27)
{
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
    for (const auto& c : { Hold { true, true, 33 }, Hold { true, false, 97 }, Hold { false, true, 1 }, Hold { false, false, 65 } })
        EXPECT_EQ (chainrules::flagHoldHeadByte (c.newFlag, c.on), c.value);

    struct Choice
    {
        int value, current;
        bool flag;
        uint8_t head;
    };
    for (const auto& c : { Choice { 3, 1, false, 3 }, Choice { 3, 1, true, 35 }, Choice { 0, 5, false, 69 }, Choice { 0, 5, true, 101 } })
        EXPECT_EQ (chainrules::flagChosenHeadByte (c.value, c.current, c.flag), c.head);

    struct Toggle
    {
        int type;
        bool on, flag;
        uint8_t head;
    };
    for (const auto& c : { Toggle { 4, true, false, 68 }, Toggle { 4, false, false, 4 }, Toggle { 4, true, true, 100 }, Toggle { 4, false, true, 36 } })
        EXPECT_EQ (chainrules::flagToggledHeadByte (c.type, c.on, c.flag), c.head);
}
