/*
 * Pins the port name table: six entries, with the default at index 0 and the other five following
 * in fixed order.
 */
#include <gtest/gtest.h>

#include "app/core/PortNames.h"

TEST (PortNames, DefaultPortFirstThenTheOthersInTheOrderTheyAreAdded)
{
    ASSERT_EQ (devicePortNameCount, 6);
    EXPECT_EQ (devicePortNames[0], "PEL TVB-550");
    const juce::StringArray added { "PEL KR-58", "PEL KR-916", "PEL KR-63", "PEL KR-212", "PEL KR-580V2" };
    for (int i = 1; i < devicePortNameCount; ++i)
        EXPECT_EQ (devicePortNames[i], added[i - 1]);
}
