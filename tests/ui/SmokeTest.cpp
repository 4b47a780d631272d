/*
 * Checks the embedded-resource lookup: a known name yields data and a positive size, an unknown
 * one null and zero.
 */
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

TEST (Resources, KnownNameResolvesAndMissReturnsNull)
{
    int size = -1;
    EXPECT_NE (BinaryData::getNamedResource ("Common_Image_Error1_png", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_EQ (BinaryData::getNamedResource ("No_Such_Picture_png", size), nullptr);
    EXPECT_EQ (size, 0);
}
