// The drum loop page's pure rules: pattern tables, tempo arithmetic, tap, wheel, looper view.

#include <gtest/gtest.h>

#include "panels/drumloop/DrumLoopModel.h"

using namespace drumloop;

// A pattern's index in the table is the number sent to the device, so a name in the wrong place
// would select another rhythm. Numbering restarts in each genre, so the printed number is no
// guide: "01 Standard" is index 8 in the first design and 0 in the second.
TEST (DrumLoopRules, PatternTablesHoldEveryNameAtItsDeviceNumberInBothDesigns)
{
    const auto first = patternNamesOf (firstDesign());
    const auto second = patternNamesOf (secondDesign());
    ASSERT_EQ (first.size(), 75);
    ASSERT_EQ (second.size(), 68);

    // The name list is held by reference, so both lists must outlive the table of cases.
    struct Case { const juce::StringArray& names; int index; const char* name; };
    const Case cases[] = {
        { first, 0, "01 4/4 4th" }, { first, 8, "01 Standard" }, { first, 10, "03 Power Beat" },
        { first, 42, "01 Blues Jazz" }, { first, 48, "07 Smooth" }, { first, 74, "05 ELEC-TECH" },
        { second, 0, "01 Standard" }, { second, 2, "03 Power Beat" }, { second, 27, "01 Bouns" },
        { second, 34, "01 4/4 4th" }, { second, 41, "08 3/4 8th" }, { second, 42, "01 Bluesy" },
        { second, 67, "05 ELEC-TECH" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.names[c.index], c.name) << c.index;
    EXPECT_FALSE (second.contains ("01 Blues Jazz"));
}

// A genre is a name, the index of its first pattern and a count. MET starts at 34 with 8 patterns,
// so the next genre starts at 42.
TEST (DrumLoopRules, GenresCoverThePatternsInMenuOrder)
{
    const auto first = genresOf (firstDesign());
    const auto second = genresOf (secondDesign());
    ASSERT_EQ (first.size(), 11u);
    ASSERT_EQ (second.size(), 10u);
    EXPECT_EQ (first[6].name, "JAZZ");
    EXPECT_EQ (first[6].first, 42);
    EXPECT_EQ (second[5].name, "MET");
    EXPECT_EQ (second[5].first, 34);
    EXPECT_EQ (second[5].count, 8);
    // The last genre must end exactly at the table's size. A smaller sum would leave patterns out
    // of the menu, and a larger one would index past the names.
    EXPECT_EQ (first.back().first + first.back().count, 75);
    EXPECT_EQ (second.back().first + second.back().count, 68);
}

// The limits are checked on both sides: 67 is the last valid index of 68 names, and 68, 255 and -1
// all give dashes instead of reading outside the list.
TEST (DrumLoopRules, PatternOutsideTheTableShowsDashes)
{
    const auto names = patternNamesOf (secondDesign());
    EXPECT_EQ (patternText (names, 0), "01 Standard");
    EXPECT_EQ (patternText (names, 67), "05 ELEC-TECH");
    EXPECT_EQ (patternText (names, 68), "--");
    EXPECT_EQ (patternText (names, 255), "--");
    EXPECT_EQ (patternText (names, -1), "--");
}

// 480 is 3 * 128 + 96, which gives 3 and 0x60. 128 is the first value whose low byte returns to 0
// while the high byte becomes 1.
TEST (DrumLoopRules, TempoIsClampedPerDesignAndSplitIntoSevenBitBytes)
{
    struct Case { const Design& design; int bpm; int clamped; uint8_t high, low; };
    const Case cases[] = {
        { firstDesign(), 500, 480, 3, 0x60 }, { firstDesign(), 20, 30, 0, 30 }, { firstDesign(), 128, 128, 1, 0 },
        { secondDesign(), 500, 240, 1, 0x70 }, { secondDesign(), 20, 40, 0, 40 }, { secondDesign(), 0, 40, 0, 40 },
    };
    for (const auto& c : cases)
    {
        const int t = clampTempo (c.design, c.bpm);
        EXPECT_EQ (t, c.clamped) << c.bpm;
        const auto [high, low] = encodeTempo (t);
        EXPECT_EQ (high, c.high) << c.bpm;
        EXPECT_EQ (low, c.low) << c.bpm;
        // Decoding must restore the clamped tempo, so that a value sent to the device and reported
        // back shows the same number.
        EXPECT_EQ (decodeTempo (high, low), t);
    }
}

// The text is cut to its whole part and then clamped. 125 ms gives exactly 480, and 2000 ms gives
// 30, which the second design raises to 40. An interval of zero or less ends at the lowest tempo.
TEST (DrumLoopRules, TapIntervalGivesTheTempoTheTextReadsAfterClamping)
{
    struct Case { double intervalMs; int first, second; };
    const Case cases[] = {
        { 500, 120, 120 }, { 501, 119, 119 }, { 100, 480, 240 }, { 125, 480, 240 }, { 250, 240, 240 },
        { 3000, 30, 40 }, { 2000, 30, 40 }, { 0, 30, 40 }, { -5, 30, 40 },
    };
    for (const auto& c : cases)
    {
        const auto text = tapTempoText (c.intervalMs);
        EXPECT_EQ (clampTempo (firstDesign(), text.getIntValue()), c.first) << c.intervalMs;
        EXPECT_EQ (clampTempo (secondDesign(), text.getIntValue()), c.second) << c.intervalMs;
    }
    // The text keeps two decimals. Reading it as an integer drops them, so the tempo becomes 119
    // and is not rounded up to 120.
    EXPECT_EQ (tapTempoText (501), "119.76");
}

// Small movements would vanish if they were cut to whole numbers, so 0.1 counts as 1 while 0 stays
// 0. The sign is handled evenly: 2.5 gives 3 and -2.5 gives -3.
TEST (DrumLoopRules, WheelStepsAtLeastOneWholeStepInItsDirection)
{
    EXPECT_EQ (wheelStep (0.1f), 1);
    EXPECT_EQ (wheelStep (-0.1f), -1);
    EXPECT_EQ (wheelStep (0.0f), 0);
    EXPECT_EQ (wheelStep (2.5f), 3);
    EXPECT_EQ (wheelStep (-2.5f), -3);
}

// The view's arrays follow the order record, stop, clear, undo. A code missing from the table
// yields no value, so callers must test the result before using it.
TEST (DrumLoopRules, LooperStateTableAndUnknownCodes)
{
    const auto idle = looperView (looperIdle);
    ASSERT_TRUE (idle.has_value());
    EXPECT_STREQ (idle->buttons[0].normal, "UI_Drum_Button_Rec_N_png");
    EXPECT_STREQ (idle->buttons[0].down, "UI_Drum_Button_Rec_D_png");
    EXPECT_TRUE (idle->enabled[0]);
    EXPECT_FALSE (idle->enabled[1] || idle->enabled[2] || idle->enabled[3]);
    EXPECT_FALSE (idle->blinking);
    EXPECT_EQ (idle->blinkOn, -1);

    const auto wait = looperView (looperWaitRec);
    ASSERT_TRUE (wait.has_value());
    EXPECT_STREQ (wait->buttons[0].normal, "UI_Drum_Button_Wait_Rec_N_png");
    EXPECT_STREQ (wait->buttons[0].down, "UI_Drum_Button_Wait_Rec_N_png");
    EXPECT_STREQ (wait->recCaption, "WAIT REC");
    EXPECT_TRUE (wait->enabled[2]);
    EXPECT_FALSE (wait->enabled[1]);

    const auto redo = looperView (looperPlayRedo);
    ASSERT_TRUE (redo.has_value());
    EXPECT_STREQ (redo->buttons[3].normal, "UI_Drum_Button_Redo_N_png");
    EXPECT_STREQ (redo->undoCaption, "REDO");
    EXPECT_TRUE (redo->enabled[0] && redo->enabled[1] && redo->enabled[2] && redo->enabled[3]);

    // A blinkOn of 1 starts on the normal picture and 0 on the pressed one. Idle does not blink
    // and has -1.
    EXPECT_EQ (looperView (looperPlayUndo)->blinkOn, 1);
    EXPECT_EQ (looperView (looperDub)->blinkOn, 0);
    EXPECT_STREQ (looperView (looperDub)->buttons[2].down, "UI_Drum_Button_Clear_N_png");

    for (int unknown : { 4, 5, 17, 255 })
        EXPECT_FALSE (looperView (unknown).has_value()) << unknown;
}

// The flag chooses the picture shown at rest: true gives the normal one and false the pressed one.
// Waiting to record and idle return nothing, so the button keeps a steady picture.
TEST (DrumLoopRules, OnlyRecDubAndPlayStatesBlinkTheFirstButton)
{
    EXPECT_STREQ (blinkPictures (looperRec, false)->normal, "UI_Drum_Button_Rec_D_png");
    EXPECT_STREQ (blinkPictures (looperDub, true)->normal, "UI_Drum_Button_Dub_N_png");
    for (int s : { looperPlay, looperPlayRedo, looperPlayUndo })
        EXPECT_STREQ (blinkPictures (s, false)->normal, "UI_Drum_Button_Play_D_png") << s;
    EXPECT_FALSE (blinkPictures (looperWaitRec, true).has_value());
    EXPECT_FALSE (blinkPictures (looperIdle, true).has_value());
}
