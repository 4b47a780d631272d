// Value mapping and hit-testing of the widgets, checked without drawing anything.

#include <gtest/gtest.h>

#include "widgets/WidgetMath.h"

using namespace WidgetMath;

TEST (WidgetMath, SnapRoundsToTheStepAndKeepsTheRange)
{
    struct Case
    {
        double start, end, interval, in, out;
    };
    // 3 with a step of 2 is 1.5 steps and rounds up to 4. An interval of 0 turns snapping off, so
    // 3.3 stays as it is. In an empty range from 5 to 5, any input has to end at 5.
    const Case cases[] = {
        { 0, 100, 1, 42.6, 43 }, { 0, 100, 1, 150, 100 }, { 0, 100, 1, -3, 0 },
        { 0, 10, 2, 3, 4 },      { 0, 10, 0, 3.3, 3.3 },  { 5, 5, 1, 7, 5 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (snapToLegalValue (c.start, c.end, c.interval, c.in), c.out) << c.in;
}

TEST (WidgetMath, KnobFrameFollowsTheAngleTravelAndWrapsAFullTurn)
{
    struct Case
    {
        double p;
        float start, end;
        int frame;
    };
    // A frame covers 3 degrees: half-way from 30 to 330 is 180 degrees, or frame 60. The strip
    // holds 120 frames, so 120 wraps to 0 and 121 to 1.
    const Case cases[] = {
        { 0.0, 30, 330, 10 }, { 0.5, 30, 330, 60 }, { 1.0, 30, 330, 110 },
        { 1.0, 0, 360, 0 },   { 0.0, 0, 360, 0 },   { 0.07, 0, 300, 7 },
        { 1.0, 1, 359.5f, 1 },   // would be 121 frames: wraps instead of reading past the strip
        { 2.0, 30, 330, 110 },   // a proportion from outside the range is kept on the travel
    };
    for (const auto& c : cases)
        EXPECT_EQ (knobFrame (c.p, c.start, c.end), c.frame) << c.p << " " << c.start << ".." << c.end;
}

TEST (WidgetMath, FilmstripFrameIsASquareCellOrNothingOutsideThePicture)
{
    // The cell side is the picture width divided by the columns, 1680 / 12 = 140. Frame 13 is
    // column 1 of row 1, and frame 119 is column 11 of row 9.
    EXPECT_EQ (filmstripFrame (0, 12, 1680, 1400), juce::Rectangle<int> (0, 0, 140, 140));
    EXPECT_EQ (filmstripFrame (13, 12, 1680, 1400), juce::Rectangle<int> (140, 140, 140, 140));
    EXPECT_EQ (filmstripFrame (119, 12, 1680, 1400), juce::Rectangle<int> (1540, 1260, 140, 140));
    // Row 9 starts at 1260, below a picture only 700 high. An empty rectangle tells the caller
    // there is nothing to draw.
    EXPECT_TRUE (filmstripFrame (119, 12, 1680, 700).isEmpty());
    // Zero columns must give an empty result before the width is divided by them.
    EXPECT_TRUE (filmstripFrame (3, 0, 1680, 1400).isEmpty());
}

TEST (WidgetMath, LinearDragCoversTheRangeInTwoHundredPixels)
{
    const juce::Point<float> press (10, 10);
    // Right and up count as positive and are added together. 100 pixels make 0.5, and 100 right
    // plus 100 up make 1.0.
    EXPECT_DOUBLE_EQ (linearDragProportion (0.0, press, { 110, 10 }), 0.5);
    EXPECT_DOUBLE_EQ (linearDragProportion (0.0, press, { 110, -90 }), 1.0);
    // Moving down 20 pixels takes off 20 / 200, so 0.5 becomes 0.4.
    EXPECT_DOUBLE_EQ (linearDragProportion (0.5, press, { 10, 30 }), 0.4);
    EXPECT_DOUBLE_EQ (linearDragProportion (0.5, press, { 30, 30 }), 0.5);   // right and down cancel
    EXPECT_DOUBLE_EQ (linearDragProportion (0.0, press, { -500, 10 }), 0.0);
}

TEST (WidgetMath, CircularDragIgnoresTheCentreAndStopsAtTheEnds)
{
    // circularDrag expects its end angles in radians, so the degrees are converted first.
    const auto start = knobAngleRadians (30.0f);
    const auto end = knobAngleRadians (330.0f);

    EXPECT_TRUE (circularDrag (3.0f, 4.0f, 0.0, false, start, end).ignored);   // exactly 5 pixels out
    // The distance has to be more than 5 pixels, so 6 is accepted.
    EXPECT_FALSE (circularDrag (0.0f, -6.0f, 0.0, false, start, end).ignored);

    // Straight up is half-way between 30 and 330 degrees from 6 o'clock.
    const auto up = circularDrag (0.0f, -20.0f, 0.0, false, start, end);
    EXPECT_NEAR (up.proportion, 0.5, 1.0e-9);

    // Just right of 6 o'clock, before the mouse counts as dragged: in the gap, snaps to
    // the nearer end (the start).
    const auto nearStart = circularDrag (-1.0f, 20.0f, 0.0, false, start, end);
    EXPECT_NEAR (nearStart.proportion, 0.0, 1.0e-9);

    // Once dragged, coming from near the end and crossing into the gap keeps the maximum.
    const auto nearEnd = circularDrag (-5.0f, 20.0f, 0.0, false, start, end);
    // The previous angle is 0.01 radians before the end. The new one, about 351.5 degrees, lies in
    // the gap beyond 330, so the proportion is held at 1.
    const auto past = circularDrag (3.0f, 20.0f, end - 0.01, true, start, end);
    EXPECT_NEAR (past.proportion, 1.0, 1.0e-9);
    EXPECT_FALSE (nearEnd.ignored);
}

TEST (WidgetMath, SideKnobFrameIsHalfTheValueWithinTheStrip)
{
    // Half of 99 is 49 after dropping the fraction. From 100 on the last frame is kept, and
    // negative values stay on frame 0.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 37, 18 }, { 70, 35 }, { 99, 49 }, { 100, 49 }, { 250, 49 }, { -5, 0 } };
    for (auto [value, frame] : cases)
        EXPECT_EQ (sideKnobFrame (value), frame) << value;

    // The 1000 by 750 sheet has ten columns and five rows of 100 by 150 cells. Frame 18 is column
    // 8 of row 1, so it starts at (800, 150).
    EXPECT_EQ (sideKnobSource (18, 1000, 750), juce::Rectangle<int> (800, 150, 100, 150));
}

TEST (WidgetMath, WheelStepIsOneUnitPerEvent)
{
    // Plain rounding would turn 0.14 into 0 and the wheel would seem dead, so a small delta counts
    // as a full unit. Zero stays zero.
    EXPECT_EQ (wheelStep (0.14f), 1);
    EXPECT_EQ (wheelStep (-0.14f), -1);
    EXPECT_EQ (wheelStep (0.0f), 0);
    EXPECT_EQ (wheelStep (2.5f), 3);
}

TEST (WidgetMath, VerticalFaderTopIsTheEndOfTheRange)
{
    // Pixel rows grow downwards, so the end of the range sits at 0 and the start at 104.
    EXPECT_EQ (faderThumbY (0, 100, 100, 0, 104), 0);
    EXPECT_EQ (faderThumbY (0, 100, 0, 0, 104), 104);
    EXPECT_EQ (faderThumbY (0, 100, 50, 0, 104), 52);
    EXPECT_EQ (faderThumbY (0, 100, 500, 0, 104), 0);   // a device value past the end stays on the travel

    EXPECT_DOUBLE_EQ (faderValueAt (0, 100, 0, 0, 104), 100);
    EXPECT_DOUBLE_EQ (faderValueAt (0, 100, 104, 0, 104), 0);
    // Half of the 16 pixel thumb is subtracted to centre it on the mouse: 60 - 8 = 52. The result
    // is then kept between 0 and 104.
    EXPECT_FLOAT_EQ (dragThumbPosition (60, 16, 0, 104), 52.0f);
    EXPECT_FLOAT_EQ (dragThumbPosition (-40, 16, 0, 104), 0.0f);
    EXPECT_FLOAT_EQ (dragThumbPosition (400, 16, 0, 104), 104.0f);
}

TEST (WidgetMath, HorizontalBarsMoveInWholeValues)
{
    EXPECT_EQ (barThumbX (0, 40, 20, 0, 260), 130);
    // 134 * 40 / 260 is about 20.6, and the fraction is dropped.
    EXPECT_EQ (barValueAt (0, 40, 134, 0, 260), 20);
    EXPECT_EQ (barValueAt (0, 40, 91, 0, 260), 14);   // 13.999... from float noise is still 14
    // 12 of 24 on 261 pixels is 130.5, which becomes pixel 130.
    EXPECT_EQ (barThumbX (0, 24, 12, 0, 261), 130);
    EXPECT_EQ (barThumbX (0, 40, 99, 0, 260), 260);
}

TEST (WidgetMath, PatchLevelShownValuesAndPositions)
{
    EXPECT_EQ (travelPosition (1.0, 63, 395), 395);
    EXPECT_EQ (travelPosition (0.0, 63, 395), 63);
    // 229 is 166 pixels into a travel of 332, exactly half.
    EXPECT_EQ (rawValueAt (travelProportion (229, 63, 395)), 50);
    // The minimum at the end of its travel shows 50 and the maximum at the start of its travel
    // shows 51, so these two ends stay one apart.
    EXPECT_EQ (formatTwoDecimals (patchLevelMinShown (1.0)), "50.00");
    EXPECT_EQ (formatTwoDecimals (patchLevelMaxShown (0.0)), "51.00");
    EXPECT_EQ (formatTwoDecimals (patchLevelLevelShown (0.5)), "0.00");
    EXPECT_EQ (formatTwoDecimals (patchLevelLevelShown (0.0)), "-12.00");

    // The TVB-550 panel: x 211 is 50, x 215 is 51.2195.
    EXPECT_NEAR (100.0 * travelProportion (215, 47, 375), 51.2195, 1.0e-4);
}

TEST (WidgetMath, SendReturnValueAndDecibelsNeverShowMinusZero)
{
    EXPECT_EQ (truncateValue (sendReturnValue (0.0)), 100);
    // The scale is reversed, with proportion 0 at 100. One pixel of 212 gives about 99.53, which
    // is truncated to 99, while the decibels, 15 - 30 / 212, are rounded to 14.86.
    EXPECT_EQ (truncateValue (sendReturnValue (1.0 / 212.0)), 99);
    EXPECT_EQ (formatTwoDecimals (sendReturnDecibels (1.0 / 212.0), "dB"), "14.86dB");
    EXPECT_EQ (formatTwoDecimals (sendReturnDecibels (0.5), "dB"), "0.00dB");
    EXPECT_EQ (formatTwoDecimals (sendReturnDecibels (1.0), "dB"), "-15.00dB");
    // A small negative number would print as -0.00 once rounded. The sign goes when the rounded
    // digits are zero, and stays for -0.006, which rounds to -0.01.
    EXPECT_EQ (formatTwoDecimals (-0.001), "0.00");
    EXPECT_EQ (formatTwoDecimals (-0.004, "dB"), "0.00dB");
    EXPECT_EQ (formatTwoDecimals (-0.006), "-0.01");
}

TEST (WidgetMath, VolumeBarValuesAndDecibels)
{
    // 34 / 69 of the range is about 49.3, which gives 49.
    EXPECT_EQ (volumeValueAt (34, 0, 100, 0, 69), 49);
    EXPECT_EQ (formatTwoDecimals (volumeDecibels (49), "dB"), "-0.24dB");
    // The position stays a float. Rounding 34.5 to a whole pixel would break the way back to 50
    // checked in the next line.
    EXPECT_FLOAT_EQ (volumeThumbX (50, 0, 100, 0, 69), 34.5f);
    EXPECT_EQ (volumeValueAt (34.5f, 0, 100, 0, 69), 50);
    EXPECT_FLOAT_EQ (volumeThumbX (200, 0, 100, 0, 69), 69.0f);   // kept on the track
    // The range given by the caller decides the end of the track: 99 fills it when the range stops
    // at 99.
    EXPECT_FLOAT_EQ (volumeThumbX (99, 0, 99, 0, 69), 69.0f);
}

TEST (WidgetMath, TubeAndWahFramesFollowTheValue)
{
    // The second argument is the last frame index, so the frame is value * 20 / 100 rounded down:
    // 99 gives 19 and 100 gives 20. Larger values stay on 20.
    const std::pair<int, int> tube[] = { { 0, 0 }, { 4, 0 }, { 5, 1 }, { 35, 7 }, { 99, 19 }, { 100, 20 }, { 255, 20 } };
    for (auto [value, frame] : tube)
        EXPECT_EQ (frameForValue (value, 20), frame) << value;

    EXPECT_EQ (frameForValue (50, -1), -1);   // no frames loaded
}

TEST (WidgetMath, WahLightCountSteps)
{
    // Both sides of each threshold are listed: 2, 25, 50, 75 and 100 switch on one more light.
    // Level 1 is still dark.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 24, 1 }, { 25, 2 }, { 49, 2 },
                                          { 50, 3 }, { 74, 3 }, { 75, 4 }, { 99, 4 }, { 100, 5 }, { 255, 5 } };
    for (auto [level, lights] : cases)
        EXPECT_EQ (wahLightCount (level), lights) << level;
}

TEST (WidgetMath, CompressorCurveRunsThroughTheKnee)
{
    const auto s = compressorSettings (50, 0, 0);
    EXPECT_FLOAT_EQ (s.thresholdDb, -20.0f);
    EXPECT_FLOAT_EQ (s.ratio, 2.0f);
    EXPECT_FLOAT_EQ (s.gainDb, 0.0f);

    const auto curve = compressorCurve (s);
    // 64 points: the start at -60, the beginning of the knee, 61 points through the knee at
    // indexes 2 to 62, and the end at 0 dB.
    ASSERT_EQ (curve.size(), 64);
    EXPECT_EQ (curve[0], juce::Point<float> (-60.0f, -60.0f));
    // The knee is 10 dB wide and centred on the threshold of -20, so it runs from -25 to -15.
    EXPECT_EQ (curve[1], juce::Point<float> (-25.0f, -25.0f));
    EXPECT_EQ (curve[2], juce::Point<float> (-25.0f, -25.0f));   // first knee step starts at the knee
    EXPECT_FLOAT_EQ (curve[62].x, -15.0f);
    // Above the threshold the ratio of 2 halves the excess: 5 dB over gives -20 + 2.5 = -17.5, and
    // 20 dB over gives -10 at the last point.
    EXPECT_FLOAT_EQ (curve[62].y, -17.5f);
    EXPECT_EQ (curve[63], juce::Point<float> (0.0f, -10.0f));

    // The knee bends below the straight line.
    EXPECT_LT (curve[40].y, curve[40].x);

    // The markers sit at the threshold and at the curve's end for 0 dB input.
    const auto markers = compressorMarkers (s);
    ASSERT_EQ (markers.size(), 2);
    EXPECT_EQ (markers[0], juce::Point<float> (-20.0f, -20.0f));
    EXPECT_EQ (markers[1], juce::Point<float> (0.0f, -10.0f));

    // Values above 100 count as 100.
    EXPECT_FLOAT_EQ (compressorSettings (200, 150, 255).gainDb, 40.0f);
}

TEST (WidgetMath, CompressorPixelsClampToThePlot)
{
    // The level range of -60 to 0 dB covers x 0 to 277 and y 274 to 5, so the margin of 5 is taken
    // off at the right and at the top.
    EXPECT_EQ (compressorPixel ({ -60.0f, -60.0f }, 282, 274, 5), juce::Point<float> (0.0f, 274.0f));
    EXPECT_EQ (compressorPixel ({ 0.0f, 0.0f }, 282, 274, 5), juce::Point<float> (277.0f, 5.0f));
    EXPECT_EQ (compressorPixel ({ 0.0f, 30.0f }, 282, 274, 5), juce::Point<float> (277.0f, 5.0f));   // on the top edge
}

TEST (WidgetMath, EqConversionsRoundTrip)
{
    EXPECT_FLOAT_EQ (eqGainForValue (50), 0.0f);
    EXPECT_FLOAT_EQ (eqGainForValue (0), -15.0f);
    EXPECT_FLOAT_EQ (eqGainForValue (100), 15.0f);
    EXPECT_FLOAT_EQ (eqQForValue (0), 0.2f);
    EXPECT_FLOAT_EQ (eqQForValue (100), 2.0f);

    // Going back has to round to the nearest value. With plain truncation, float noise could lose
    // a unit and a control would creep each time its value is converted.
    for (int v = 0; v <= 100; ++v)
    {
        EXPECT_EQ (eqValueForGain (eqGainForValue (v)), v);
        EXPECT_EQ (eqValueForQ (eqQForValue (v)), v);
    }

    // The 30 dB span is 159 pixels, from 61 to 220, so its middle is 140.5 and 0 dB lands on 140.
    EXPECT_EQ (eqPointYForGain (0.0f), 140);
    EXPECT_EQ (eqPointYForGain (15.0f), 61);
    EXPECT_EQ (eqPointYForGain (-15.0f), 220);
    EXPECT_FLOAT_EQ (eqGainForPointY (61.0f), 15.0f);
    // A point dragged above the plot keeps the maximum gain.
    EXPECT_FLOAT_EQ (eqGainForPointY (10.0f), 15.0f);
}

TEST (WidgetMath, EqAxisIsLogarithmicFromTwentyHertz)
{
    const auto axis = eqAxisFor (580, 24, 30);
    // The left edge is 24 + 5 = 29 and the width 536. With a logarithmic axis from 20 to 22000 Hz,
    // 1000 Hz lies about 56 percent along it, near x 328.
    EXPECT_FLOAT_EQ (axis.left, 29.0f);
    EXPECT_FLOAT_EQ (axis.width, 580.0f - 5.0f - 24.0f - 15.0f);
    EXPECT_NEAR (axis.xForFrequency (20.0f), 29.0f, 1.0e-3);
    EXPECT_NEAR (axis.xForFrequency (22000.0f), 29.0f + axis.width, 1.0e-3);
    EXPECT_NEAR (axis.frequencyForX (axis.xForFrequency (1000.0f)), 1000.0f, 0.05f);
}

TEST (WidgetMath, EqBracketsSpanTenToThirtyThreePixels)
{
    // A lower Q means a wider bracket: 0.2 is 33 pixels from the centre and 2.0 is 10.
    EXPECT_FLOAT_EQ (eqLeftBracketX (100.0f, 0.2f), 67.0f);
    EXPECT_FLOAT_EQ (eqLeftBracketX (100.0f, 2.0f), 90.0f);
    EXPECT_FLOAT_EQ (eqQForLeftBracket (67.0f, 100.0f), 0.2f);
    // 100 pixels away is beyond the widest bracket and 5 pixels is inside the narrowest, so Q
    // stops at 0.2 and 2.0. The right bracket mirrors the same distances.
    EXPECT_FLOAT_EQ (eqQForLeftBracket (0.0f, 100.0f), 0.2f);
    EXPECT_FLOAT_EQ (eqQForLeftBracket (95.0f, 100.0f), 2.0f);
    EXPECT_FLOAT_EQ (eqQForRightBracket (110.0f, 100.0f), 2.0f);
    EXPECT_FLOAT_EQ (eqQForRightBracket (133.0f, 100.0f), 0.2f);
}
