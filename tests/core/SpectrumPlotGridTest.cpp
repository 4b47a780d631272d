// Plot layout and grid arithmetic: plot areas, the dB step, line positions and labels, the
// frequency lines and the thinning of their labels.

#include <cmath>

#include <gtest/gtest.h>

#include "spectrum/PlotGrid.h"
#include "spectrum/SpectrumCurve.h"

using namespace spectrum;

namespace
{
const PlotAxis irAxis { kAxisLowestFrequency, kBottomDecibels, kAxisFrequencySpan, 80.0f };
const PlotAxis eqAxis { kAxisLowestFrequency, -25.0f, kAxisFrequencySpan, 50.0f };

std::vector<juce::String> textsOf (const std::vector<DecibelLine>& lines)
{
    std::vector<juce::String> t;
    for (const auto& l : lines)
        t.push_back (l.text);
    return t;
}

FrequencyLabel label (float frequency, float x, float width = 20.0f)
{
    return { frequency, x, width, 0.0f };
}

std::vector<float> frequenciesOf (const std::vector<FrequencyLabel>& labels)
{
    std::vector<float> f;
    for (const auto& l : labels)
        f.push_back (l.frequency);
    return f;
}
} // namespace

TEST (SpectrumPlotGrid, PlotAreaLeavesRoomForTheLabels)
{
    EXPECT_EQ (labelHeightFor (305), 19);
    EXPECT_EQ (labelHeightFor (300), 18);
    EXPECT_EQ (labelHeightFor (15), 0);

    // Cabinet display 600 x 305 with "-88" 17 px and "20 K" 31 px wide.
    EXPECT_EQ (layoutPlotArea (600, 305, 5.0f, 19.0f, 17, 31, true), (PlotArea { 22, 14, 563, 266 }));
    EXPECT_EQ (layoutPlotArea (500, 305, 5.0f, 19.0f, 17, 31, true), (PlotArea { 22, 14, 463, 266 }));
    // The equaliser editor, 580 x 300: top 14, height 263.
    EXPECT_EQ (layoutPlotArea (580, 300, 5.0f, 18.0f, 16, 30, true), (PlotArea { 21, 14, 544, 263 }));
    // Without labels only the margin is kept.
    EXPECT_EQ (layoutPlotArea (580, 300, 5.0f, 18.0f, 16, 30, false), (PlotArea { 5, 5, 570, 290 }));
}

TEST (SpectrumPlotGrid, DecibelStepIsTheFirstTableValueAboveTheTarget)
{
    const std::tuple<float, float, float, float> cases[] = {
        { 50.0f, 263.0f, 20.0f, 5.0f }, // 3.8 -> 5
        { 120.0f, 263.0f, 20.0f, 10.0f }, // 9.1 -> 10
        { 80.0f, 266.0f, 20.0f, 10.0f }, // 6.0 -> 10
        { 5.0f, 20.0f, 20.0f, 10.0f }, // exactly 5 -> 10
        { 1.0e9f, 10.0f, 20.0f, 50000.0f }, // beyond the table
        { 0.0f, 263.0f, 20.0f, 5.0f },
    };
    for (auto [span, pixels, spacing, step] : cases)
        EXPECT_EQ (niceStep (span, pixels, spacing), step) << span << " / " << pixels;
}

TEST (SpectrumPlotGrid, LeadingOneAndFrequencyTexts)
{
    for (int n : { 10, 19, 100, 199, 1000, 10000, 1234567 })
        EXPECT_TRUE (hasLeadingOne (n)) << n;
    for (int n : { 0, 1, 9, 20, 99, 200, 2000, -10 })
        EXPECT_FALSE (hasLeadingOne (n)) << n;

    const std::pair<int, const char*> texts[] = { { 0, "0" },          { 20, "20" },       { 999, "999" },
                                                  { 1000, "1 K" },     { 1500, "1 K" },    { 20000, "20 K" },
                                                  { 999999, "999 K" }, { 2000000, "2 M" }, { 2000000000, "2 G" } };
    for (auto [hz, text] : texts)
        EXPECT_EQ (formatFrequencyLabel (hz), juce::String (text)) << hz;

    EXPECT_EQ (frequencyLineLabel (20), juce::String ("20 Hz"));
    EXPECT_EQ (frequencyLineLabel (30), juce::String ("30"));
    EXPECT_EQ (frequencyLineLabel (20000), juce::String ("20 K"));
}

TEST (SpectrumPlotGrid, CabinetDisplayDecibelLinesRunFromTheTopEveryTenDecibels)
{
    const PlotArea area { 22, 14, 563, 266 };
    const LabelSizes sizes { 19.0f, 17.0f, 5.0f };
    const auto lines = decibelLines (area, irAxis, sizes, 20.0f);

    EXPECT_EQ (textsOf (lines), (std::vector<juce::String> { "dB", "10", "0", "-10", "-20", "-30", "-40", "-50" }));
    ASSERT_EQ (lines.size(), 8u);
    for (size_t k = 0; k < lines.size(); ++k)
    {
        const auto d = 10.0f * (float) k;
        EXPECT_FLOAT_EQ (lines[k].y, 14.0f + d * 266.0f / 80.0f);
        EXPECT_EQ (lines[k].boxTop, (int) (d * 266.0f / 80.0f - 9.5f + 14.0f));
        EXPECT_EQ (lines[k].boxLeft, 0); // 22 - 17 - 5
        EXPECT_EQ (lines[k].boxWidth, 17);
        EXPECT_EQ (lines[k].boxHeight, 19);
    }
    EXPECT_LT (lines.back().y, 14.0f + 266.0f); // the bottom edge carries no line of its own
}

TEST (SpectrumPlotGrid, EqualiserDecibelLinesEveryFiveDecibelsWithoutTheBottomEdge)
{
    const PlotArea area { 21, 14, 544, 263 };
    const auto lines = decibelLines (area, eqAxis, { 18.0f, 16.0f, 5.0f }, 20.0f);
    EXPECT_EQ (textsOf (lines),
               (std::vector<juce::String> { "dB", "20", "15", "10", "5", "0", "-5", "-10", "-15", "-20" }));
    EXPECT_FLOAT_EQ (lines[5].y, 14.0f + 25.0f * 263.0f / 50.0f); // 0 dB in the middle

    // With a dB span of 0 (automatic range over flat bands) no line is drawn; nor in a plot
    // without height.
    EXPECT_TRUE (decibelLines (area, { 20.0f, 0.0f, 21980.0f, 0.0f }, {}, 20.0f).empty());
    EXPECT_TRUE (decibelLines ({ 21, 14, 544, 0 }, eqAxis, {}, 20.0f).empty());
}

TEST (SpectrumPlotGrid, FrequencyLinesStandAtOneToNineTimesEachDecade)
{
    const PlotArea area { 30, 10, 550, 200 };
    int measured = 0;
    const auto grid = frequencyGrid (area, irAxis,
                                     [&measured] (const juce::String& text)
                                     {
                                         ++measured;
                                         return (float) text.length() * 6.0f;
                                     });

    std::vector<float> expected;
    for (int decade = 10; decade <= 1000; decade *= 10)
        for (int m = decade == 10 ? 2 : 1; m <= 9; ++m)
            expected.push_back ((float) (m * decade));
    expected.push_back (10000.0f);
    expected.push_back (20000.0f);
    EXPECT_EQ (frequenciesOf (grid.labels), expected); // 28 lines: 10 Hz lies left of the plot
    EXPECT_EQ (grid.lineX.size(), 28u);
    EXPECT_EQ (measured, 29);
    EXPECT_EQ (frequenciesOf (grid.decades), (std::vector<float> { 10.0f, 100.0f, 1000.0f, 10000.0f }));

    const auto l0 = (float) std::log10 (20.0), l1 = (float) std::log10 (22000.0);
    const auto pxPerDecade = 550.0f / (l1 - l0);
    EXPECT_FLOAT_EQ (grid.lineX.front(), 30.0f);
    EXPECT_NEAR (grid.labels[17].x, 30.0 + (3.0 - l0) * pxPerDecade, 1.0e-3); // 1 kHz
    EXPECT_NEAR (grid.decades[0].x, 30.0 + (1.0 - l0) * pxPerDecade, 1.0e-3); // 10 Hz, off the plot
    EXPECT_FLOAT_EQ (grid.labels.front().width, 5.0f * 6.0f); // "20 Hz"
    EXPECT_NEAR (xForFrequency (area, irAxis, 1000.0f), grid.labels[17].x, 1.0e-3);
}

TEST (SpectrumPlotGrid, LabelsNearADecadeGoFirstThenTheRightOfEachCollidingPair)
{
    // Widths 20 and margin 5: two labels collide when less than 25 px apart.
    const auto decade = label (100.0f, 100.0f);
    std::vector<FrequencyLabel> labels { label (80.0f, 80.0f),   decade,
                                         label (120.0f, 120.0f), label (150.0f, 150.0f),
                                         label (165.0f, 165.0f), label (200.0f, 200.0f),
                                         label (225.0f, 225.0f) };
    thinFrequencyLabels (labels, { decade }, 5.0f);

    // 80 and 120 collide with the decade (the left one too); of 150/165 the right one goes;
    // 200 and 225 are exactly 25 px apart and both stay.
    EXPECT_EQ (frequenciesOf (labels), (std::vector<float> { 100.0f, 150.0f, 200.0f, 225.0f }));
}

TEST (SpectrumPlotGrid, ThinningComparesWithTheLabelKeptBeforeNotTheOneRemoved)
{
    std::vector<FrequencyLabel> labels { label (1.0f, 0.0f), label (2.0f, 20.0f), label (3.0f, 40.0f),
                                         label (4.0f, 60.0f) };
    thinFrequencyLabels (labels, {}, 5.0f);
    // 20 collides with 0 and goes; 40 is 40 px from 0 and stays; 60 collides with 40.
    EXPECT_EQ (frequenciesOf (labels), (std::vector<float> { 1.0f, 3.0f }));
}
