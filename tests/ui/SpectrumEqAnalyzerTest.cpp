// The parametric equaliser's response display: initial state, dB range, layout, band responses,
// curves and painting, and how the equaliser editor drives it.

#include <cmath>

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "app/UiConstants.h"
#include "spectrum/ui/PelEQSpectrumAnalyzer.h"
#include "spectrum/ui/PlotGridPainter.h"
#include "widgets/PelParaEQComponent.h"

using namespace spectrum;

namespace
{
// Band settings in the order the analyzer expects: frequency in Hz, gain step, Q. The gain step
// runs from 0 to 100, where 0 is about -15 dB, 50 is 0 dB and 100 is +15 dB.
juce::Array<float> bandParameters (float hz, float gainStep, float q)
{
    return { hz, gainStep, q };
}

/** An analyzer set up as the equaliser editor sets it up, 580 x 300. */
struct SpectrumEqAnalyzer : ::testing::Test
{
    SpectrumEqAnalyzer()
    {
        analyzer.setBounds (0, 0, 580, 300);
        analyzer.setFillBackground (false);
        analyzer.setDrawBorder (false);
        analyzer.setMinDecibels (-25.0f);
        analyzer.setMaxDecibels (25.0f);
        analyzer.setPlotColour (PelEQSpectrumAnalyzer::decibelLabelColourId, juce::Colour (0xff4aa5c5));
        analyzer.setPlotColour (PelEQSpectrumAnalyzer::frequencyLabelColourId, juce::Colour (0xff4aa5c5));
        analyzer.setPlotColour (PelEQSpectrumAnalyzer::gridColourId, juce::Colour (0xff4c4c4c));
    }

    void setAllBands (float lowStep, float midStep, float highStep)
    {
        analyzer.setBandFilter (0, bandParameters (100.0f, lowStep, 0.7f));
        analyzer.setBandFilter (1, bandParameters (1000.0f, midStep, 1.0f));
        analyzer.setBandFilter (2, bandParameters (8000.0f, highStep, 0.7f));
    }

    // The image is filled first, so a test can see where the analyzer leaves a pixel uncovered.
    // Painting builds the curves itself; callers need no updateCurves() before it.
    juce::Image render (juce::Colour behind)
    {
        juce::Image image (juce::Image::ARGB, 580, 300, true);
        juce::Graphics g (image);
        g.fillAll (behind);
        analyzer.paintEntireComponent (g, true);
        return image;
    }

    PelEQSpectrumAnalyzer analyzer { juce::String() };
    // Declared after analyzer because members are initialised in declaration order, and this
    // reference is taken from the finished object.
    EQSpectrumPlot& plot = analyzer.getPlot();
};

// Counts pixels whose red, green and blue each lie within the tolerance; alpha is ignored. The
// channels are unsigned bytes, but they are promoted to int before the subtraction, so the
// difference can be negative and std::abs works.
int countNear (const juce::Image& image, juce::Colour colour, int tolerance = 6)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance &&
                std::abs (p.getGreen() - colour.getGreen()) <= tolerance &&
                std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}

int argMax (const juce::Array<float>& values)
{
    int best = 0;
    // With > the first of several equal peaks wins; an empty array gives 0.
    for (int i = 1; i < values.size(); ++i)
        if (values[i] > values[best])
            best = i;
    return best;
}
} // namespace

TEST (SpectrumEqAnalyzerInitial, StartsWithTheDefaultColoursSwitchesAndRange)
{
    PelEQSpectrumAnalyzer analyzer ("plot");
    EXPECT_EQ (analyzer.getName(), juce::String ("plot"));

    const std::pair<int, juce::uint32> colours[] = {
        { PelEQSpectrumAnalyzer::backgroundColourId, 0xff7f7f7f },
        { PelEQSpectrumAnalyzer::plotAreaColourId, 0xff000000 },
        { PelEQSpectrumAnalyzer::curveColourId, 0xff66ff66 },
        { PelEQSpectrumAnalyzer::gridColourId, 0xffffffff },
        { PelEQSpectrumAnalyzer::decibelLabelColourId, 0xffffffff },
        { PelEQSpectrumAnalyzer::frequencyLabelColourId, 0xffffffff },
        { PelEQSpectrumAnalyzer::borderColourId, 0xff000000 },
    };
    for (auto [id, argb] : colours)
        EXPECT_EQ (analyzer.getPlotColour (id), juce::Colour (argb)) << std::hex << id;
    EXPECT_EQ (PelEQSpectrumAnalyzer::backgroundColourId, 0x1000450);
    EXPECT_EQ (PelEQSpectrumAnalyzer::borderColourId, 0x1000456);

    EXPECT_EQ (analyzer.getLineThickness(), 1.5f);
    EXPECT_TRUE (analyzer.getFillBackground() && analyzer.getFillPlotArea() && analyzer.getShowGrid() &&
                 analyzer.getShowLabels() && analyzer.getDrawBorder());
    EXPECT_EQ (analyzer.getLayoutMode(), 1);
    EXPECT_EQ (analyzer.getRangeMode(), 1);
    EXPECT_EQ (analyzer.getMinDecibels(), -60.0f);
    EXPECT_EQ (analyzer.getMaxDecibels(), 60.0f);

    const auto& plot = analyzer.getPlot();
    EXPECT_TRUE (plot.isValid());
    EXPECT_EQ (plot.getAxis().lowestFrequency, 20.0f);
    EXPECT_EQ (plot.getAxis().lowestDecibels, -60.0f);
    EXPECT_EQ (plot.getAxis().frequencySpan, 21980.0f);
    EXPECT_EQ (plot.getAxis().decibelSpan, 120.0f);
    EXPECT_EQ (plot.getPlotArea(), (PlotArea {}));
    EXPECT_EQ (plot.alternateArea, (PlotArea { 0, 0, 0, 20 }));
    EXPECT_EQ (analyzer.getAlternateAreaHeight(), 20);
    EXPECT_EQ (plot.getLabelTypeface(), typefacePlain.get());
    for (int band = 0; band < 3; ++band)
        EXPECT_TRUE (plot.getBandResponse (band).isEmpty());
    // This is 10^(15 / 40), the square root of the linear gain for +15 dB. Peaking and shelving
    // designs commonly use this form; its square, about 5.62, is the full boost.
    EXPECT_FLOAT_EQ (analyzer.getGainTables().gain[100], 2.3713737f);
}

TEST_F (SpectrumEqAnalyzer, DecibelLimitsStayOnTheirSideOfZeroAndResetTheAxis)
{
    EXPECT_EQ (plot.getAxis().lowestDecibels, -25.0f);
    EXPECT_EQ (plot.getAxis().decibelSpan, 50.0f);

    // The minimum can't rise above 0 nor the maximum fall below it, so 10 becomes 0. The span
    // follows as maximum minus minimum: 25 - 0 here, then 0 - 0.
    analyzer.setMinDecibels (10.0f);
    EXPECT_EQ (analyzer.getMinDecibels(), 0.0f);
    EXPECT_EQ (plot.getAxis().decibelSpan, 25.0f);
    analyzer.setMaxDecibels (-5.0f);
    EXPECT_EQ (analyzer.getMaxDecibels(), 0.0f);
    EXPECT_EQ (plot.getAxis().decibelSpan, 0.0f);
    EXPECT_EQ (plot.getAxis().lowestFrequency, 20.0f);
    EXPECT_EQ (plot.getAxis().frequencySpan, 21980.0f);

    // In range mode 2 the limits come from the summed curve, so the setters are ignored and both
    // limits still hold the 0 from above.
    analyzer.setRangeMode (2);
    analyzer.setMinDecibels (-40.0f);
    analyzer.setMaxDecibels (40.0f);
    EXPECT_EQ (analyzer.getMinDecibels(), 0.0f);
    EXPECT_EQ (analyzer.getMaxDecibels(), 0.0f);
}

TEST_F (SpectrumEqAnalyzer, LaysOutTheEditorsPlotArea)
{
    const auto font = plotLabelFont (typefacePlain.get(), 18.0f);
    const auto minus88 = font.getStringWidth ("-88");
    const auto twentyK = font.getStringWidth ("20 K");
    EXPECT_EQ (plot.getPlotArea(), (PlotArea { 5 + minus88, 14, 575 - minus88 - twentyK / 2, 263 }));
    EXPECT_EQ (plot.getLabelSizes().labelHeight, 18.0f);
    EXPECT_EQ (plot.getLabelSizes().labelWidth, (float) minus88);
    EXPECT_EQ (plot.getFontHeight(), 18.0f);

    // A property set alone changes nothing until the next layout.
    analyzer.setShowLabels (false);
    EXPECT_EQ (plot.getPlotArea().y, 14);
    analyzer.resized();
    // Without labels just the margin of 5 is left on each side: 580 - 10 by 300 - 10.
    EXPECT_EQ (plot.getPlotArea(), (PlotArea { 5, 5, 570, 290 }));
}

TEST_F (SpectrumEqAnalyzer, ABandsResponseHasOneValuePerColumnAtTheAxisFrequencies)
{
    analyzer.setBandFilter (1, bandParameters (1000.0f, 100.0f, 1.0f));
    const auto area = plot.getPlotArea();
    const auto& response = plot.getBandResponse (1);
    ASSERT_EQ (response.size(), area.width);

    // The expected values come from the spectrum library's own design functions, so this checks
    // which frequency, sample rate and band type belong to a column, not the filter mathematics.
    const auto design = designEqBand (eqPeaking, 1000.0f, 100.0f, 1.0f, analyzer.getGainTables());
    for (int i : { 0, 1, area.width / 2, area.width - 1 })
        EXPECT_FLOAT_EQ (response[i],
                         magnitudeDecibelsAt (design, columnFrequency (i, area.width, 20.0, 22000.0), 48000.0f))
            << i;

    // The peak is drawn where the axis has 1 kHz, where the editor puts the band's point.
    const auto peakX = (float) (area.x + argMax (response));
    // 1 kHz need not fall exactly on a column, so the highest column may be up to a pixel away,
    // and its value a hair under 15 dB.
    EXPECT_NEAR (peakX, xForFrequency (area, plot.getAxis(), 1000.0f), 1.0f);
    EXPECT_NEAR (response[argMax (response)], 15.0f, 0.01f);
}

TEST_F (SpectrumEqAnalyzer, BandsAreFiledUnderTheirOwnNumberWhateverTheOrder)
{
    // The last band goes in first. The band number also picks the filter type: 0 is the low shelf,
    // 1 the peaking filter and 2 the high shelf, so a mix-up would show in the shape.
    analyzer.setBandFilter (2, bandParameters (8000.0f, 100.0f, 0.7f));
    EXPECT_TRUE (plot.getBandResponse (0).isEmpty());
    ASSERT_FALSE (plot.getBandResponse (2).isEmpty());
    EXPECT_GT (plot.getBandResponse (2).getLast(), 10.0f); // a high shelf
    EXPECT_LT (std::abs (plot.getBandResponse (2).getFirst()), 0.1f);

    analyzer.setBandFilter (0, bandParameters (100.0f, 0.0f, 0.7f));
    EXPECT_LT (plot.getBandResponse (0).getFirst(), -10.0f); // a low shelf cut
    EXPECT_GT (plot.getBandResponse (2).getLast(), 10.0f);
}

TEST_F (SpectrumEqAnalyzer, IgnoredCallsChangeNothing)
{
    setAllBands (60.0f, 70.0f, 80.0f);
    const auto before = plot.getBandResponse (1);

    // In turn: a band number out of range, a list without its Q, a frequency that is not a number,
    // and a list holding one band instead of three. None of them may touch the stored response of
    // band 1.
    analyzer.setBandFilter (-1, bandParameters (500.0f, 0.0f, 1.0f));
    analyzer.setBandFilter (1, { 500.0f, 0.0f });
    analyzer.setBandFilter (1, bandParameters (NAN, 0.0f, 1.0f));
    analyzer.updateAllBands ({ bandParameters (500.0f, 0.0f, 1.0f) });
    EXPECT_EQ (plot.getBandResponse (1), before);

    // A Q of 0 is raised to a small positive one instead of dividing by zero.
    analyzer.setBandFilter (1, bandParameters (500.0f, 100.0f, 0.0f));
    for (auto v : plot.getBandResponse (1))
        ASSERT_TRUE (std::isfinite (v));
}

TEST_F (SpectrumEqAnalyzer, AResponseKeepsItsLengthUntilItsBandChanges)
{
    setAllBands (50.0f, 50.0f, 50.0f);
    // Taken before the resize. Resizing changes the plot area but recomputes no response, so until
    // each band is set again the bands can differ in length.
    const auto width = plot.getPlotArea().width;
    analyzer.setSize (400, 300);
    EXPECT_EQ (plot.getBandResponse (0).size(), width);
    analyzer.setBandFilter (0, bandParameters (100.0f, 60.0f, 0.7f));
    EXPECT_EQ (plot.getBandResponse (0).size(), plot.getPlotArea().width);
    EXPECT_EQ (plot.getBandResponse (1).size(), width);
}

TEST_F (SpectrumEqAnalyzer, CurvesAppearOnlyOnceAllThreeBandsHaveAResponse)
{
    analyzer.setBandFilter (0, bandParameters (100.0f, 80.0f, 0.7f));
    analyzer.setBandFilter (1, bandParameters (1000.0f, 20.0f, 1.0f));
    plot.updateCurves();
    EXPECT_EQ (plot.getPointCount(), 0);

    analyzer.setBandFilter (2, bandParameters (8000.0f, 70.0f, 0.7f));
    plot.updateCurves();
    const auto area = plot.getPlotArea();
    // Points are stored as x, y, x, y, so the count is two floats per column: column i has its x
    // at 2 * i and its y at 2 * i + 1.
    ASSERT_EQ (plot.getPointCount(), 2 * area.width);
    ASSERT_EQ (plot.getSumPoints().size(), 2 * area.width);

    // This is 5.26 pixels per dB. The plot's bottom edge, 277, stands for -25 dB, so 0 dB lies at
    // 277 - 25 * 5.26 = 145.5.
    const auto scale = 263.0f / 50.0f;
    const auto bottom = 14.0f + 263.0f;
    for (int i : { 0, 200, area.width - 1 })
    {
        float sum = 0.0f;
        for (int band = 0; band < 3; ++band)
        {
            const auto r = plot.getBandResponse (band)[i];
            // The sum stands for the filters working one after another: their gains multiply, so
            // their decibels add.
            sum += r;
            EXPECT_FLOAT_EQ (plot.getBandPoints (band)[2 * i + 1], bottom - (r + 25.0f) * scale);
        }
        EXPECT_FLOAT_EQ (plot.getSumPoints()[2 * i], (float) (area.x + i));
        EXPECT_NEAR (plot.getSumPoints()[2 * i + 1], bottom - (sum + 25.0f) * scale, 1.0e-3f);
    }
}

TEST_F (SpectrumEqAnalyzer, TheSumIsKeptInsideTheRangeButTheBandsAreNot)
{
    // Three bands boosting around 1 kHz: about 30 dB, drawn at the +25 dB top.
    // (Bands 0 and 2 are shelves: each adds about half its boost at its corner.)
    for (int band = 0; band < 3; ++band)
        analyzer.setBandFilter (band, bandParameters (1000.0f, 100.0f, 1.0f));
    plot.updateCurves();

    const auto peak = argMax (plot.getBandResponse (1));
    // 15 + 7.5 + 7.5 = 30 dB is limited to 25, which is 277 - 50 * 5.26 = 14, the plot's top edge.
    EXPECT_FLOAT_EQ (plot.getSumPoints()[2 * peak + 1], 14.0f);
    // Band 1 alone has 15 dB, 40 above the axis minimum: 277 - 40 * 5.26 = 66.6.
    EXPECT_NEAR (plot.getBandPoints (1)[2 * peak + 1], 277.0f - 40.0f * 263.0f / 50.0f, 0.05f);
}

TEST_F (SpectrumEqAnalyzer, AutomaticRangeFollowsTheSum)
{
    analyzer.setRangeMode (2);
    setAllBands (50.0f, 50.0f, 50.0f);
    plot.updateCurves();
    EXPECT_EQ (plot.getAxis().lowestDecibels, 0.0f);
    EXPECT_EQ (plot.getAxis().decibelSpan, 0.0f);
    // Step 50 is 0 dB in each band, so lowest and highest are equal and the span is 0. Dividing by
    // it would give infinite or NaN positions; the points have to land on the bottom edge instead.
    // The loop starts at 1 with a step of 2 to visit the y values.
    for (int i = 1; i < plot.getSumPoints().size(); i += 2)
        ASSERT_EQ (plot.getSumPoints()[i], 277.0f); // every point on the bottom edge

    setAllBands (50.0f, 100.0f, 0.0f);
    // In range mode 2 updateCurves() takes the limits from the sum and rounds the axis outwards to
    // whole decibels. A sum from -14.9 to 14.99 dB, for example, gets an axis from -15 with a span
    // of 30. The limits have to be read after this call.
    plot.updateCurves();
    EXPECT_NEAR (analyzer.getMaxDecibels(), 15.0f, 0.01f);
    EXPECT_LT (analyzer.getMinDecibels(), -14.0f);
    EXPECT_EQ (plot.getAxis().lowestDecibels, std::floor (analyzer.getMinDecibels()));
    EXPECT_EQ (plot.getAxis().decibelSpan,
               std::ceil (analyzer.getMaxDecibels()) + std::abs (std::floor (analyzer.getMinDecibels())));
}

TEST_F (SpectrumEqAnalyzer, UnknownColourIdsStoreNothing)
{
    // These are the nearest ids on both sides of the valid range. An unchecked index would write
    // beside the colours or into a neighbour, so no valid id may read back red.
    analyzer.setPlotColour (PelEQSpectrumAnalyzer::borderColourId + 1, juce::Colours::red);
    analyzer.setPlotColour (PelEQSpectrumAnalyzer::backgroundColourId - 1, juce::Colours::red);
    for (int id = PelEQSpectrumAnalyzer::backgroundColourId; id <= PelEQSpectrumAnalyzer::borderColourId; ++id)
        EXPECT_NE (analyzer.getPlotColour (id), juce::Colours::red) << std::hex << id;
    EXPECT_EQ (analyzer.getPlotColour (PelEQSpectrumAnalyzer::gridColourId), juce::Colour (0xff4c4c4c));
}

TEST_F (SpectrumEqAnalyzer, TheAlternateAreaIsUsedInLayoutModeTwo)
{
    analyzer.layoutAlternateArea();
    EXPECT_EQ (plot.alternateArea, (PlotArea { 0, 0, 0, 20 })); // mode 1: nothing

    analyzer.setLayoutMode (2);
    analyzer.setAlternateAreaX (10);
    analyzer.setAlternateAreaWidth (300);
    EXPECT_EQ (analyzer.getAlternateAreaX(), 10);
    analyzer.setBandFilter (1, bandParameters (1000.0f, 70.0f, 1.0f));
    // In mode 2 the number of columns comes from the alternate width of 300 set above, even before
    // layoutAlternateArea() is called again.
    EXPECT_EQ (plot.getBandResponse (1).size(), 300);

    analyzer.layoutAlternateArea();
    EXPECT_EQ (plot.alternateArea, plot.getPlotArea());
}

TEST_F (SpectrumEqAnalyzer, PaintsThePlotOverWhatLiesBehindIt)
{
    // Wide cuts, so that each band curve runs apart from the sum somewhere.
    analyzer.setBandFilter (0, bandParameters (60.0f, 0.0f, 0.2f));
    analyzer.setBandFilter (1, bandParameters (3000.0f, 0.0f, 0.4f));
    analyzer.setBandFilter (2, bandParameters (15000.0f, 0.0f, 1.0f));
    const juce::Colour behind (0xff203040);
    const auto image = render (behind);
    const auto area = plot.getPlotArea();

    EXPECT_EQ (image.getPixelAt (2, 2), behind); // no background, no border
    EXPECT_EQ (image.getPixelAt (area.x + 3, area.y + 3), juce::Colour (0xff000000));
    EXPECT_GT (countNear (image, juce::Colour (0xffd9d726)), 300); // the sum
    EXPECT_GT (countNear (image, juce::Colour (0xfff45c2a)), 100); // low shelf
    EXPECT_GT (countNear (image, juce::Colour (0xff50e3c2)), 100); // peaking
    EXPECT_GT (countNear (image, juce::Colour (0xff900ffe)), 100); // high shelf
    EXPECT_GT (countNear (image, juce::Colour (0xff4aa5c5), 2), 20); // labels

    analyzer.setFillBackground (true);
    analyzer.setDrawBorder (true);
    const auto filled = render (behind);
    // The border lies on the outermost pixels, so x = 0 shows it, while 2, 2 is already inside it
    // on the background.
    EXPECT_EQ (filled.getPixelAt (0, 150), juce::Colour (0xff000000)); // border
    EXPECT_EQ (filled.getPixelAt (2, 2), juce::Colour (0xff7f7f7f));
}

TEST_F (SpectrumEqAnalyzer, WithoutAllBandsOnlyTheGridIsDrawn)
{
    analyzer.setBandFilter (1, bandParameters (1000.0f, 100.0f, 1.0f));
    const auto image = render (juce::Colour (0xff203040));
    EXPECT_EQ (countNear (image, juce::Colour (0xffd9d726)), 0);
    EXPECT_EQ (countNear (image, juce::Colour (0xff50e3c2)), 0);
}

TEST (SpectrumEqEditor, TheEqualiserEditorDrivesItsResponsePlot)
{
    // Declared before the editor, so both fakes are destroyed after it, and the state and device
    // type are already in place when its constructor runs.
    widgettest::FakeServices services;
    widgettest::FakeModelState state;
    services.states[DEVICE_TYPE_KR58MK2] = &state;
    services.deviceType = DEVICE_TYPE_KR58MK2;
    const int values[] = { 30, 70, 20, 50, 100, 80, 70, 35, 60 };
    // Nine settings under keys 32 to 40. The 100 at key 36 is the middle band's gain step, which
    // gives the +15 dB peak looked for at the end.
    for (int i = 0; i < 9; ++i)
        state.values[(juce::uint8) (32 + i)] = (juce::uint8) values[i];

    PelParaEQComponent eq;
    const auto& analyzer = eq.getAnalyzer();
    ASSERT_EQ (eq.getNumChildComponents(), 7);
    // Child 0 is painted first, so the plot lies behind the editor's six other children.
    EXPECT_EQ (eq.getChildComponent (0), &analyzer);
    EXPECT_EQ (analyzer.getBounds(), juce::Rectangle<int> (0, 0, 580, 300));
    EXPECT_TRUE (analyzer.isVisible());
    // Both start as true, so a false can come just from the call.
    bool clicks = true, childClicks = true;
    analyzer.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (analyzer.getFillBackground());
    EXPECT_FALSE (analyzer.getDrawBorder());
    EXPECT_EQ (analyzer.getMinDecibels(), -25.0f);
    EXPECT_EQ (analyzer.getMaxDecibels(), 25.0f);
    EXPECT_EQ (analyzer.getPlotColour (PelEQSpectrumAnalyzer::gridColourId), juce::Colour (0xff4c4c4c));
    EXPECT_EQ (analyzer.getPlotColour (PelEQSpectrumAnalyzer::decibelLabelColourId), juce::Colour (0xff4aa5c5));
    EXPECT_EQ (analyzer.getPlotColour (PelEQSpectrumAnalyzer::frequencyLabelColourId), juce::Colour (0xff4aa5c5));

    // The editor places its points on the plot's own axis.
    const auto area = analyzer.getPlot().getPlotArea();
    EXPECT_EQ (eq.getAxis().left, (float) area.x);
    EXPECT_EQ (eq.getAxis().width, (float) area.width);

    // Takes the stored settings over into all three bands; each response then has one value per
    // column of the analyzer's plot.
    eq.updateFromPreset();
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ (analyzer.getPlot().getBandResponse (band).size(), area.width) << band;

    // The middle band (+15 dB) peaks at its own frequency, where its point's left edge stands.
    const auto& middle = analyzer.getPlot().getBandResponse (1);
    const auto peakX = (float) (area.x + argMax (middle));
    EXPECT_NEAR (peakX, eq.getAxis().xForFrequency (eq.getBand (1).frequency), 1.0f);
    // A component's position is a whole number, so rounding can add up to half a pixel to the one
    // pixel allowed above.
    EXPECT_NEAR (peakX, (float) eq.getPoint (1).getX(), 1.5f);
}
