// The cabinet pages' frequency-response display: initial state, layout, curve, level and cut
// curves, curve columns and what it paints.

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <BinaryData.h>
#include <gtest/gtest.h>

#include "app/UiConstants.h"
#include "spectrum/SpectrumCurve.h"
#include "spectrum/ui/PelSpectrumComponent.h"
#include "spectrum/ui/PlotGridPainter.h"

namespace
{
constexpr int kSamples = PelSpectrumComponent::kSampleCount;

/** The points the curve passes through: x -> y of every segment end (and the start). */
std::map<int, float> curvePoints (const juce::Path& path)
{
    // The key is the x rounded to a whole pixel, so a later point in the same column replaces an
    // earlier one. std::map keeps the columns sorted, which lets a test take begin() as the
    // leftmost point.
    std::map<int, float> points;
    juce::Path::Iterator it (path);
    while (it.next())
    {
        using E = juce::Path::Iterator::PathElementType;
        switch (it.elementType)
        {
            case E::startNewSubPath:
            case E::lineTo:
                points[juce::roundToInt (it.x1)] = it.y1;
                break;
            // Here x1, y1 is the control point, which the curve need not pass through; the end
            // point is x2, y2, and for a cubic x3, y3.
            case E::quadraticTo:
                points[juce::roundToInt (it.x2)] = it.y2;
                break;
            case E::cubicTo:
                points[juce::roundToInt (it.x3)] = it.y3;
                break;
            case E::closePath:
                break;
        }
    }
    return points;
}

/** Where a dB value lies on the display's plot. */
float yOfDecibels (const SpectrumPlot& plot, double db)
{
    // Pixels per decibel. With a 266 pixel plot at y 14 and an axis of 80 dB from -60, this is
    // 3.325, so 0 dB lies at 280 - 60 * 3.325 = 80.5; y grows downwards as the level falls.
    const auto scale = (float) ((double) plot.height / (double) plot.decibelSpan);
    return ((float) plot.height + (float) plot.y) - ((float) db - plot.minDecibels) * scale;
}

/** The cut filters' response at plot column k of a plot width columns wide. */
double cutAtColumn (bool lowCut, int row, int k, int width)
{
    // Worked out from the formula, not from the display's own curves, so it can serve as a
    // reference for them. Column 0 is 20 Hz and k = width would be 22 kHz, so the last column
    // stops just short of it.
    const auto pi = 3.14159265358979323846;
    const auto f = 20.0 * std::pow (1100.0, (double) k / (double) width);
    // Rows 0 to 100 move the corner evenly on a logarithmic scale: 20 Hz to 1 kHz for the low cut,
    // 5 kHz to 20 kHz for the high cut. Low-cut row 30, for example, is 20 * 50^0.3, about 65 Hz.
    const auto fc = lowCut ? 20.0 * std::pow (50.0, row / 100.0) : 5000.0 * std::pow (4.0, row / 100.0);
    // tan() applies the bilinear transform's frequency warping at 48 kHz, so the result is that of
    // a first-order digital filter, not of an analogue one.
    const auto w = std::tan (pi * f / 48000.0), wc = std::tan (pi * fc / 48000.0);
    const auto ratio = lowCut ? wc / w : w / wc;
    // At the corner the ratio is 1, which gives -10 * log10 (2), about -3 dB.
    return -10.0 * std::log10 (1.0 + ratio * ratio);
}

std::vector<float> unitImpulse()
{
    std::vector<float> s (kSamples, 0.0f);
    s[0] = 1.0f;
    return s;
}

/** A one-pole low-pass: 0.9^n. */
std::vector<float> lowPass()
{
    // The samples add up to about 1 / (1 - 0.9) = 10, which is +20 dB at the lowest bin, and the
    // response falls to 1 / 1.9, about -5.6 dB, towards the highest.
    std::vector<float> s (kSamples);
    for (int n = 0; n < kSamples; ++n)
        s[(size_t) n] = std::pow (0.9f, (float) n);
    return s;
}

/** A display placed as the cabinet pages place it. */
struct SpectrumDisplay : ::testing::Test
{
    // The order matters: setBounds lays out with the default label typeface, and writing
    // labelTypeface is a plain field assignment that triggers no layout. The closing resized()
    // measures the labels again, so tests can read plot positions without painting first.
    SpectrumDisplay()
    {
        display.setBounds (190, 115, 600, 305);
        display.setTextColour (juce::Colour (0xff4a4a4a));
        display.setCurveColour (juce::Colour (0xfffedd46));
        display.getPlot().labelTypeface = typefacePlain.get();
        display.setFontData (BinaryData::Bold_ttf, (size_t) BinaryData::Bold_ttfSize);
        display.resized();
    }

    juce::Image render()
    {
        juce::Image image (juce::Image::ARGB, display.getWidth(), display.getHeight(), true);
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        return image;
    }

    PelSpectrumComponent display;
};
} // namespace

TEST (SpectrumComponent, StartsSilentWithItsDefaultColoursAndAxes)
{
    PelSpectrumComponent display;
    const auto& plot = display.getPlot();

    EXPECT_EQ (display.getCurveColour(), juce::Colour (0xff44db97));
    EXPECT_EQ (plot.labelColour, juce::Colour (0xffffffff));
    EXPECT_EQ (display.getLevel(), 0);
    EXPECT_EQ (display.getLowCutIndex(), 0);
    EXPECT_EQ (display.getHighCutIndex(), 0);
    for (int i = 0; i < kSamples; ++i)
        ASSERT_EQ (display.getIRSamples()[i], 0.0f) << i;

    EXPECT_TRUE (plot.valid);
    EXPECT_EQ (plot.owner, &display);
    EXPECT_EQ (plot.minFrequency, 20.0f);
    EXPECT_EQ (plot.frequencySpan, 21980.0f);
    EXPECT_EQ (plot.minDecibels, -60.0f);
    EXPECT_EQ (plot.decibelSpan, 80.0f); // no peak: -60 .. 20 dB
    EXPECT_EQ (plot.binCount, 8192);
    EXPECT_EQ (plot.nyquist, 24000.0f);
    EXPECT_EQ (plot.margin, 5.0f);
    EXPECT_EQ (plot.gridSpacing, 20.0f);
    EXPECT_TRUE (display.getLowCutCurve().isEmpty()); // nothing to hold before a size
    EXPECT_EQ (display.getLabelFont().getTypefaceName(), typefacePlain.get()->getName());

    // Every column of the silent response reads -99999 dB: the curve lies far below the plot.
    display.setBounds (0, 0, 600, 305);
    // The top of the path's bounds is its loudest point; if that lies below the plot's bottom
    // edge, the whole curve does.
    const auto path = display.getPlot().buildCurvePath();
    EXPECT_GT (path.getBounds().getY(), (float) (plot.y + plot.height));
}

TEST_F (SpectrumDisplay, LaysOutAsTheCabinetPagesNeedIt)
{
    // 600 is the width the fixture already has, so setSize changes nothing and the constructor's
    // layout is checked; 500 causes a fresh layout.
    for (int width : { 600, 500 })
    {
        display.setSize (width, 305);
        const auto& plot = display.getPlot();
        const auto font = plotLabelFont (typefacePlain.get(), 19.0f);
        const auto minus88 = font.getStringWidth ("-88");
        const auto twentyK = font.getStringWidth ("20 K");

        EXPECT_EQ (plot.labelHeight, 19.0f);
        EXPECT_EQ (plot.fontHeight, 19.0f);
        EXPECT_EQ (plot.labelWidth, (float) minus88);
        EXPECT_EQ (plot.x, 5 + minus88);
        EXPECT_EQ (plot.y, 14);
        // Half the width of the "20 K" label stays free to the right of the plot, by integer
        // division: a 33 pixel label would take 16.
        EXPECT_EQ (plot.width, width - 5 - minus88 - twentyK / 2);
        EXPECT_EQ (plot.height, 266);
        // The division is on integers: 266 / 8 is 33, not 33.25.
        EXPECT_EQ (display.getLabelFont().getHeight(), (float) (266 / 8));
        EXPECT_EQ (display.getLowCutCurve().size(), plot.width);
        EXPECT_EQ (display.getHighCutCurve().size(), plot.width);
    }
    EXPECT_TRUE (display.getLabelFont().getTypefaceStyle().containsIgnoreCase ("Bold"));
}

TEST (SpectrumComponent, ALabelTypefaceGivenAfterPlacingIsMeasuredBeforeItDraws)
{
    PelSpectrumComponent display;
    display.setBounds (240, 140, 500, 305); // measured with the system typeface
    // Assigning the field notifies nobody, so the layout from setBounds is now stale. Painting has
    // to measure again, or the labels would be drawn in a space sized for another typeface.
    display.getPlot().labelTypeface = typefacePlain.get();

    juce::Image image (juce::Image::ARGB, 500, 305, true);
    juce::Graphics g (image);
    display.paintEntireComponent (g, true);

    const auto minus88 = plotLabelFont (typefacePlain.get(), 19.0f).getStringWidth ("-88");
    EXPECT_EQ (display.getPlot().x, 5 + minus88);
    EXPECT_EQ (display.getPlot().labelWidth, (float) minus88);
}

TEST_F (SpectrumDisplay, AResetImpulseAtLevelFiftyLiesOnTheZeroDecibelLine)
{
    display.resetToImpulse();
    EXPECT_EQ (display.getIRSamples()[0], 1.0f);
    EXPECT_EQ (display.getIRSamples()[1], 0.0f);
    const auto& plot = display.getPlot();
    EXPECT_EQ (plot.decibelSpan, 80.0f);
    for (int bin : { 0, 1, 1000, 8191 })
        EXPECT_NEAR (plot.decibels[bin], 0.0f, 1.0e-5f) << bin;

    // Level 50 adds 0 dB, and rows 0 and 100 put the corners at 20 Hz and 20 kHz, as far out as
    // they go.
    display.setLevelAndCuts (50, 0, 100);
    const auto points = curvePoints (display.getPlot().buildCurvePath());
    const auto column = 300;
    const auto cuts = display.getLowCutCurve()[column] + display.getHighCutCurve()[column];
    ASSERT_TRUE (points.count (plot.x + column));
    EXPECT_NEAR (points.at (plot.x + column), yOfDecibels (plot, cuts), 1.0e-3f);
    // 0.05 pixel is about 0.015 dB at 3.325 pixels per dB, so the two cuts together may take away
    // no more than that at this column.
    EXPECT_NEAR (points.at (plot.x + column), yOfDecibels (plot, 0.0), 0.05f); // the cuts are far away
}

TEST_F (SpectrumDisplay, LevelMovesTheWholeCurveByTwelveDecibelsEachWay)
{
    display.resetToImpulse();
    const auto& plot = display.getPlot();
    const auto yAt = [this, &plot] (int level)
    {
        display.setLevelAndCuts (level, 0, 100);
        return curvePoints (display.getPlot().buildCurvePath()).at (plot.x + 300);
    };

    const auto scale = (float) plot.height / plot.decibelSpan;
    const auto flat = yAt (50);
    // 12 dB is 12 * 3.325 = 39.9 pixels. y grows downwards, so level 0 gives the larger y.
    EXPECT_NEAR (yAt (0) - flat, 12.0f * scale, 1.0e-3f);
    EXPECT_NEAR (yAt (100) - flat, -12.0f * scale, 1.0e-3f);
    EXPECT_NEAR (yAt (255) - flat, -12.0f * scale, 1.0e-3f);
    EXPECT_EQ (display.getLevel(), 100);
}

TEST_F (SpectrumDisplay, LowCutHundredLowersTheLeftEndByAboutThirtyFourDecibels)
{
    display.resetToImpulse();
    const auto& plot = display.getPlot();
    display.setLevelAndCuts (50, 100, 100);
    const auto points = curvePoints (display.getPlot().buildCurvePath());
    ASSERT_FALSE (points.empty());
    const auto left = points.begin();
    EXPECT_EQ (left->first, plot.x); // column 0, 20 Hz
    const auto db = display.getLowCutCurve()[0] + display.getHighCutCurve()[0];
    // Low-cut row 100 has its corner at 1 kHz, 50 times the 20 Hz of column 0: -10 * log10 (1 + 50
    // * 50) is about -34 dB. The 20 kHz high cut adds practically nothing there.
    EXPECT_NEAR (db, -34.0f, 0.05f);
    EXPECT_NEAR (left->second, yOfDecibels (plot, db), 1.0e-3f);
}

TEST_F (SpectrumDisplay, CutCurvesAlwaysHoldTheStoredRows)
{
    // The first call with the rows the display starts with, and any call after a resize,
    // still bends the curve: a 5 kHz high cut is about -26 dB at the last column.
    display.setLevelAndCuts (50, 0, 0);
    auto width = display.getPlot().width;
    ASSERT_EQ (display.getHighCutCurve().size(), width);
    for (int k : { 0, 100, 400, width - 1 })
    {
        EXPECT_NEAR (display.getHighCutCurve()[k], cutAtColumn (false, 0, k, width), 0.05) << k;
        EXPECT_NEAR (display.getLowCutCurve()[k], cutAtColumn (true, 0, k, width), 0.05) << k;
    }
    EXPECT_LT (display.getHighCutCurve().getLast(), -25.0f);

    display.setLevelAndCuts (50, 30, 70);
    display.setSize (500, 305);
    width = display.getPlot().width;
    ASSERT_EQ (display.getLowCutCurve().size(), width);
    for (int k : { 0, 5, 300, width - 1 })
    {
        EXPECT_NEAR (display.getLowCutCurve()[k], cutAtColumn (true, 30, k, width), 0.05) << k;
        EXPECT_NEAR (display.getHighCutCurve()[k], cutAtColumn (false, 70, k, width), 0.05) << k;
    }

    const auto before = display.getHighCutCurve();
    display.setLevelAndCuts (50, 30, 70); // the same again keeps them
    EXPECT_EQ (display.getHighCutCurve(), before);
}

TEST_F (SpectrumDisplay, ValuesOutsideTheTablesAreKeptAtTheirEnds)
{
    display.setLevelAndCuts (300, 200, 255);
    EXPECT_EQ (display.getLevel(), 100);
    EXPECT_EQ (display.getLowCutIndex(), 100);
    EXPECT_EQ (display.getHighCutIndex(), 100);
    // Column 0 is 20 Hz at any plot width, so the curve's first value can be compared exactly with
    // the table's first entry, with no tolerance for resampling.
    EXPECT_EQ (display.getLowCutCurve()[0], spectrum::lowCutResponseRow (100)[0]);

    display.setLevelAndCuts (-5, -1, -1);
    EXPECT_EQ (display.getLevel(), 0);
    EXPECT_EQ (display.getLowCutIndex(), 0);
}

TEST_F (SpectrumDisplay, APlotWiderThanTheTablesStillGetsTheCutsAtItsFrequencies)
{
    display.setSize (800, 305);
    display.setLevelAndCuts (50, 0, 0);
    const auto width = display.getPlot().width;
    // Makes sure the plot really has more columns than a table row. Indexing the row directly
    // would then run past its end at width - 1.
    ASSERT_GT (width, spectrum::kCutTableColumns);
    ASSERT_EQ (display.getHighCutCurve().size(), width);
    for (int k : { 599, 600, width - 1 })
        EXPECT_NEAR (display.getHighCutCurve()[k], cutAtColumn (false, 0, k, width), 0.05) << k;
    display.resetToImpulse();
    EXPECT_FALSE (display.getPlot().buildCurvePath().isEmpty());
}

TEST_F (SpectrumDisplay, SamplesComeBackAsTheyWereGiven)
{
    juce::Random random (7);
    std::vector<float> samples (kSamples);
    for (auto& s : samples)
        s = random.nextFloat() * 2.0f - 1.0f;
    display.setIRSamples (samples.data());
    EXPECT_EQ (std::vector<float> (display.getIRSamples(), display.getIRSamples() + kSamples), samples);
}

TEST_F (SpectrumDisplay, CurveColumnsComeFromTheResponseAloneAtAnyOrigin)
{
    // A unit impulse, whether it lands on the transform's first sample (exactly 0 dB in every
    // bin) or, as resetToImpulse puts it, on its last (0 dB up to float rounding), is flat.
    auto& plot = display.getPlot();
    for (int at : { kSamples - 1, 0 })
    {
        std::vector<float> impulse (kSamples, 0.0f);
        impulse[(size_t) at] = 1.0f;
        display.setIRSamples (impulse.data());
        display.setLevelAndCuts (0, 100, 0); // level and cuts play no part
        // The low-pass below shows that the quietest and loudest columns are stretched to 0 and to
        // the full height. For a flat response that would blow rounding of about 1e-5 dB up to 305
        // steps, so it has to give zeros instead.
        const auto flat = plot.getCurveColumns (plot.x, plot.y, 600, 305);
        ASSERT_EQ (flat.size(), 600);
        for (auto v : flat)
            ASSERT_EQ (v, 0) << at;
    }

    // A low-pass: loudest at the left end (305), quietest at the right (0), never rising.
    const auto samples = lowPass();
    display.setIRSamples (samples.data());
    const auto curve = plot.getCurveColumns (plot.x, plot.y, 600, 305);
    ASSERT_EQ (curve.size(), 600);
    EXPECT_EQ (curve.getFirst(), 305);
    EXPECT_EQ (curve.getLast(), 0);
    for (int j = 1; j < 600; ++j)
        ASSERT_LE (curve[j], curve[j - 1]) << j;
    EXPECT_EQ (plot.getCurveColumns (0, 0, 600, 305), curve);
    EXPECT_EQ (plot.decibelSpan, 80.0f); // 0.9^n peaks at +20 dB: the top stays at 20
}

TEST_F (SpectrumDisplay, ALouderResponseRaisesTheAxisTopInTenDecibelSteps)
{
    std::vector<float> samples (kSamples, 0.0f);
    samples[kSamples - 1] = 10.0f; // the transform's first sample: exactly +20 dB everywhere
    display.setIRSamples (samples.data());
    EXPECT_EQ (display.getPlot().decibelSpan, 80.0f);
    samples[kSamples - 1] = 10.6f; // +20.5 dB
    display.setIRSamples (samples.data());
    // 20 * log10 (10.6) is about 20.5, so the top goes one step up to 30, and -60 .. 30 dB spans
    // 90.
    EXPECT_EQ (display.getPlot().decibelSpan, 90.0f);
}

TEST_F (SpectrumDisplay, BrokenSamplesNeitherHangNorBreakThePaint)
{
    auto samples = unitImpulse();
    samples[3] = std::numeric_limits<float>::infinity();
    display.setIRSamples (samples.data());
    // An infinite peak can't be reached by raising the top in 10 dB steps, so a search for a high
    // enough top would never end; the axis has to keep its default instead.
    EXPECT_EQ (display.getPlot().decibelSpan, 80.0f);
    render();

    samples[3] = std::numeric_limits<float>::quiet_NaN();
    display.setIRSamples (samples.data());
    render();
    const auto& plot = display.getPlot();
    // Converting a NaN to an int is undefined behaviour, so the values have to be brought into 0
    // .. 305 before they become columns.
    for (auto v : plot.getCurveColumns (plot.x, plot.y, 600, 305))
        ASSERT_TRUE (v >= 0 && v <= 305);
}

TEST_F (SpectrumDisplay, PaintsGridAndCurveOnATransparentBackground)
{
    display.resetToImpulse();
    display.setLevelAndCuts (50, 0, 100);
    const auto image = render();
    const auto& plot = display.getPlot();

    // Outside the plot only labels: a corner stays transparent.
    EXPECT_EQ (image.getPixelAt (2, display.getHeight() - 2).getAlpha(), 0);
    // Inside, between grid lines, the plot area colour.
    EXPECT_EQ (image.getPixelAt (plot.x + 4, plot.y + 20), juce::Colour (0xff333333));
    // The 2-pixel curve covers the 0 dB row (80.5 lies in the middle of it) in its colour.
    const auto zeroRow = (int) std::floor (yOfDecibels (plot, 0.0));
    // The stroke runs from about 79.5 to 81.5 and so covers row 80 completely; rows 79 and 81 are
    // half covered and would show a blended colour.
    EXPECT_EQ (image.getPixelAt (plot.x + 300, zeroRow), juce::Colour (0xfffedd46));

    // The labels are drawn in the label colour left of and below the plot.
    int labelPixels = 0;
    for (int y = 0; y < display.getHeight(); ++y)
        for (int x = 0; x < plot.x - 2; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 200)
                ++labelPixels;
    EXPECT_GT (labelPixels, 50);
    bool belowLabel = false;
    // Looks for a fully opaque pixel at least 6 rows below the plot, because partly covered ones
    // need not hold the exact colour. break leaves just the inner loop; belowLabel ends the outer
    // one.
    for (int x = plot.x; x < plot.x + plot.width && ! belowLabel; ++x)
        for (int y = plot.y + plot.height + 6; y < display.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() == 255)
            {
                EXPECT_EQ (image.getPixelAt (x, y).withAlpha (1.0f), juce::Colour (0xff4a4a4a));
                belowLabel = true;
                break;
            }
    EXPECT_TRUE (belowLabel);
}
