// Renders the two spectrum displays in their typical states to PNG sheets under the build tree
// (snapshots/spectrum-cabinet.png, snapshots/spectrum-eq.png) for a look by eye.

#include <cmath>
#include <functional>
#include <vector>

#include <BinaryData.h>
#include <gtest/gtest.h>

#include "app/UiConstants.h"
#include "spectrum/ui/PelEQSpectrumAnalyzer.h"
#include "spectrum/ui/PelSpectrumComponent.h"
#include "support/ui/SnapshotSheet.h"

namespace
{
using testsupport::sheetWidth;

/** Snapshots laid out in rows with a caption under each, written as one PNG. */
class Sheet
{
public:
    // The name goes into both the title and the file name: "eq" gives "Spectrum: eq" and
    // spectrum-eq.png, so two sheets with the same name would write to the same file.
    explicit Sheet (juce::String sheetName)
        : name (std::move (sheetName))
    {
    }

    /** c painted over backdrop (what lies behind it on its page). */
    void add (const juce::String& caption, juce::Component& c,
              const std::function<void (juce::Graphics&, juce::Rectangle<int>)>& backdrop)
    {
        // The picture takes the component's size at this moment, so the size must be set before
        // add is called. The image starts out transparent.
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        {
            // The inner scope ends the drawing context before the image is stored.
            juce::Graphics g (image);
            // The backdrop goes first, because a display that doesn't fill its own background lets
            // it show through.
            backdrop (g, c.getLocalBounds());
            c.paintEntireComponent (g, true);
        }
        // Copying a juce::Image shares its pixels. That does no harm here, since each call makes a
        // new image and nothing draws on it afterwards.
        cells.push_back ({ caption, image });
    }

    /** Writes snapshots/spectrum-<name>.png; returns the file. */
    juce::File write() { return testsupport::writeSnapshotSheet ("Spectrum: " + name, "spectrum-" + name + ".png", cells); }

private:
    juce::String name;
    std::vector<testsupport::SheetCell> cells;
};

/** The white card the cabinet pages put their display on. */
void whiteCard (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colours::white);
    g.fillRect (area);
}

/** The dark effect panel the equaliser editor sits on. */
void effectPanel (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d232a), 0.0f, (float) area.getY(),
                                             juce::Colour (0xff12161b), 0.0f, (float) area.getBottom(), false));
    g.fillRect (area);
}

/** A direct-form biquad in double precision, for making test responses. */
struct Biquad
{
    double b0, b1, b2, a1, a2;
    // The filter's memory of earlier samples. The braces in make leave both at zero, so a new
    // filter starts from silence.
    double z1 = 0.0, z2 = 0.0;

    // Divides by a0 so that process can leave it out; a0 must not be zero. The makers below keep
    // it above 1 for a positive q and a frequency between 0 and 24000 Hz.
    static Biquad make (double b0, double b1, double b2, double a0, double a1, double a2)
    {
        return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
    }

    // The sample rate is fixed at 48000 Hz. At 0 Hz both the b and the a coefficients add up to 2
    // - 2c before the division, so the gain there is exactly 1.
    static Biquad lowPass (double f, double q)
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * f / 48000.0, c = std::cos (w),
                   alpha = std::sin (w) / (2.0 * q);
        return make ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    // The b coefficients add up to zero, (1 + c) / 2 twice less (1 + c), so a constant input is
    // removed entirely.
    static Biquad highPass (double f, double q)
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * f / 48000.0, c = std::cos (w),
                   alpha = std::sin (w) / (2.0 * q);
        return make ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }

    // Dividing by 40 rather than 20 makes a the square root of the gain, as the gain at f is a *
    // a: for 6 dB, a is about 1.41 and the gain about 2. A negative db gives a dip, and 0 dB makes
    // both halves equal, which leaves the signal unchanged.
    static Biquad peak (double f, double q, double db)
    {
        const auto a = std::pow (10.0, db / 40.0);
        const auto w = 2.0 * juce::MathConstants<double>::pi * f / 48000.0, c = std::cos (w),
                   alpha = std::sin (w) / (2.0 * q);
        return make (1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
    }

    // Takes one sample at a time, in order. y needs the old z1, and the new z1 needs the old z2,
    // so these lines can't be reordered.
    double process (double x)
    {
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

/** A guitar-cabinet-like impulse response: low resonance, mid dip, presence peak, steep top
    roll-off and one early reflection; in the pages' buffer order (last sample first). */
std::vector<float> cabinetResponse()
{
    std::vector<Biquad> chain { Biquad::highPass (75.0, 0.9),     Biquad::peak (115.0, 1.4, 6.0),
                                Biquad::peak (550.0, 1.0, -5.0),  Biquad::peak (2600.0, 1.6, 6.5),
                                Biquad::peak (4200.0, 3.0, -4.0), Biquad::lowPass (5200.0, 0.8),
                                Biquad::lowPass (6500.0, 0.7) };
    // 48 samples are 1 ms at the filters' rate of 48000 Hz.
    constexpr int reflectionDelay = 48;
    std::vector<double> time (PelSpectrumComponent::kSampleCount);
    for (size_t n = 0; n < time.size(); ++n)
    {
        // The input is a unit impulse and a second one of 0.35 at sample 48. Both run through the
        // same chain, so the reflection is a weaker, delayed copy of the whole response.
        auto x = n == 0 ? 1.0 : (n == reflectionDelay ? 0.35 : 0.0);
        for (auto& b : chain)
            x = b.process (x);
        time[n] = x * 0.5;
    }

    // Turns the response round: sample 0, where the impulse arrives, goes to the last place of the
    // buffer, and the end of the tail to the first.
    std::vector<float> buffer (time.size());
    for (size_t n = 0; n < time.size(); ++n)
        buffer[time.size() - 1 - n] = (float) time[n];
    return buffer;
}

/** A display as the cabinet pages set it up. */
void setUpAsPage (PelSpectrumComponent& display, int width)
{
    // Sets the size too, so a display is ready for Sheet::add after this call.
    display.setSize (width, 305);
    display.setTextColour (juce::Colour (0xff4a4a4a));
    display.setCurveColour (juce::Colour (0xfffedd46));
    display.getPlot().labelTypeface = typefacePlain.get();
    display.setFontData (BinaryData::Bold_ttf, (size_t) BinaryData::Bold_ttfSize);
}

/** An analyzer as the equaliser editor sets it up. */
void setUpAsEditor (PelEQSpectrumAnalyzer& analyzer)
{
    analyzer.setSize (580, 300);
    // With no background of its own, the analyzer shows the panel that Sheet::add paints behind
    // it.
    analyzer.setFillBackground (false);
    analyzer.setDrawBorder (false);
    analyzer.setMinDecibels (-25.0f);
    analyzer.setMaxDecibels (25.0f);
    analyzer.setPlotColour (PelEQSpectrumAnalyzer::decibelLabelColourId, juce::Colour (0xff4aa5c5));
    analyzer.setPlotColour (PelEQSpectrumAnalyzer::frequencyLabelColourId, juce::Colour (0xff4aa5c5));
    analyzer.setPlotColour (PelEQSpectrumAnalyzer::gridColourId, juce::Colour (0xff4c4c4c));
}

// The position in the list is the band's number, starting at 0. Each array holds frequency, level
// and Q; by the captions, level 50 is flat and each step is 0.3 dB, so 70 is +6 dB, 30 is -6 dB
// and 100 is +15 dB.
void setBands (PelEQSpectrumAnalyzer& analyzer, std::initializer_list<juce::Array<float>> bands)
{
    int band = 0;
    for (const auto& b : bands)
        analyzer.setBandFilter (band++, b);
}

// Checks that a sheet of plausible size was written, not what it shows; that is left to the eye.
void expectWritten (const juce::File& file)
{
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    // A file that can't be decoded gives an invalid image of width 0, which fails the width check
    // below.
    const auto image = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (image.getWidth(), sheetWidth);
    EXPECT_GT (image.getHeight(), 300);
}
} // namespace

// Every display is a fresh component, so no setting carries over from one picture to the next, and
// add captures it as it stands at that call.
TEST (SpectrumSheets, CabinetDisplays)
{
    Sheet sheet ("cabinet");
    const auto cabinet = cabinetResponse();

    PelSpectrumComponent collection;
    setUpAsPage (collection, 600);
    // The pointer carries no length; cabinetResponse makes exactly kSampleCount samples.
    collection.setIRSamples (cabinet.data());
    collection.setLevelAndCuts (50, 0, 100);
    sheet.add ("collection page 600 x 305: a cabinet, level 50, cuts 0 / 100", collection, whiteCard);

    PelSpectrumComponent parameters;
    setUpAsPage (parameters, 500);
    parameters.setIRSamples (cabinet.data());
    parameters.setLevelAndCuts (80, 45, 20);
    sheet.add ("parameter page 500 x 305: level 80, low cut 45, high cut 20", parameters, whiteCard);

    PelSpectrumComponent impulse;
    setUpAsPage (impulse, 600);
    impulse.resetToImpulse();
    impulse.setLevelAndCuts (50, 0, 100);
    sheet.add ("unit impulse, level 50, cuts 0 / 100", impulse, whiteCard);

    PelSpectrumComponent deleted;
    setUpAsPage (deleted, 500);
    deleted.resetToImpulse();
    deleted.setLevelAndCuts (0, 0, 0);
    sheet.add ("no user response: unit impulse, level 0, cuts 0 / 0", deleted, whiteCard);

    PelSpectrumComponent empty;
    // No samples and no levels are given, so this shows a display as it is when newly made.
    setUpAsPage (empty, 600);
    sheet.add ("empty slot (silent response): grid only", empty, whiteCard);

    PelSpectrumComponent loud;
    setUpAsPage (loud, 500);
    // A copy, because the unscaled response is needed again for the last display. A factor of 8 is
    // about +18 dB.
    auto louder = cabinet;
    for (auto& s : louder)
        s *= 8.0f;
    loud.setIRSamples (louder.data());
    loud.setLevelAndCuts (50, 0, 100);
    sheet.add ("a loud response raises the top to 30 dB", loud, whiteCard);

    PelSpectrumComponent defaults;
    // Sets the size alone in place of setUpAsPage, so colours and typeface stay the component's
    // own. The dark panel keeps the white labels readable.
    defaults.setSize (600, 305);
    defaults.setIRSamples (cabinet.data());
    defaults.setLevelAndCuts (50, 0, 100);
    sheet.add ("own defaults (system typeface, white labels, green curve)", defaults, effectPanel);

    expectWritten (sheet.write());
}

TEST (SpectrumSheets, EqualiserDisplays)
{
    Sheet sheet ("eq");

    PelEQSpectrumAnalyzer typical { juce::String() };
    setUpAsEditor (typical);
    setBands (typical, { { 120.0f, 70.0f, 0.8f }, { 900.0f, 30.0f, 1.2f }, { 6000.0f, 75.0f, 0.7f } });
    sheet.add ("editor settings: low +6 dB, mid -6 dB, high +7.5 dB", typical, effectPanel);

    PelEQSpectrumAnalyzer extremes { juce::String() };
    setUpAsEditor (extremes);
    // The outer bands are swapped, the low one at 5000 Hz and the high one at 80 Hz, so that their
    // boosts overlap in the middle. Three times +15 dB could reach +45 dB, well past the +25 dB
    // limit of the scale.
    setBands (extremes, { { 5000.0f, 100.0f, 0.7f }, { 600.0f, 100.0f, 0.5f }, { 80.0f, 100.0f, 0.7f } });
    sheet.add ("all bands +15 dB over the middle: the sum held at +25 dB", extremes, effectPanel);

    PelEQSpectrumAnalyzer resonant { juce::String() };
    setUpAsEditor (resonant);
    setBands (resonant, { { 300.0f, 100.0f, 2.0f }, { 700.0f, 100.0f, 2.0f }, { 1500.0f, 100.0f, 2.0f } });
    sheet.add ("all bands +15 dB at Q 2 (the shelves overshoot)", resonant, effectPanel);

    PelEQSpectrumAnalyzer cuts { juce::String() };
    setUpAsEditor (cuts);
    setBands (cuts, { { 60.0f, 0.0f, 0.2f }, { 3000.0f, 0.0f, 0.4f }, { 15000.0f, 0.0f, 1.0f } });
    sheet.add ("all bands -15 dB, wide", cuts, effectPanel);

    PelEQSpectrumAnalyzer flat { juce::String() };
    setUpAsEditor (flat);
    setBands (flat, { { 120.0f, 50.0f, 1.0f }, { 1000.0f, 50.0f, 1.0f }, { 8000.0f, 50.0f, 1.0f } });
    sheet.add ("flat", flat, effectPanel);

    PelEQSpectrumAnalyzer defaults ("defaults");
    // Leaves out setUpAsEditor, so background, border and range keep their defaults. The bands are
    // those of the first picture, for comparison.
    defaults.setSize (580, 300);
    setBands (defaults, { { 120.0f, 70.0f, 0.8f }, { 900.0f, 30.0f, 1.2f }, { 6000.0f, 75.0f, 0.7f } });
    sheet.add ("own defaults: background, border, -60 .. +60 dB", defaults, effectPanel);

    PelEQSpectrumAnalyzer automatic { juce::String() };
    setUpAsEditor (automatic);
    automatic.setRangeMode (2);
    setBands (automatic, { { 120.0f, 70.0f, 0.8f }, { 900.0f, 30.0f, 1.2f }, { 6000.0f, 75.0f, 0.7f } });
    sheet.add ("automatic range", automatic, effectPanel);

    PelEQSpectrumAnalyzer bare { juce::String() };
    setUpAsEditor (bare);
    bare.setShowLabels (false);
    // The size was set while the labels were still on, and setting the same size again wouldn't
    // call resized(), so it is called by hand to lay out the plot without them.
    bare.resized();
    setBands (bare, { { 120.0f, 70.0f, 0.8f }, { 900.0f, 30.0f, 1.2f }, { 6000.0f, 75.0f, 0.7f } });
    sheet.add ("labels off", bare, effectPanel);

    PelEQSpectrumAnalyzer waiting { juce::String() };
    setUpAsEditor (waiting);
    // Sets band 0 and leaves bands 1 and 2 unset, which is why setBands isn't used here.
    waiting.setBandFilter (0, { 120.0f, 70.0f, 0.8f });
    sheet.add ("before all three bands are known: grid only", waiting, effectPanel);

    expectWritten (sheet.write());
}
