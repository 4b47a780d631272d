// Faders: the vertical picture fader and the two horizontal bars.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/PelFaders.h"

using widgettest::mouseAt;
using widgettest::wheel;

namespace
{
// One listener serves all three fader types, with their values in a single list of floats. The
// vertical fader logs its exact value, so unsnapped positions stay visible; the bars report whole
// numbers.
struct FaderLog : PelFaderComponent::Listener, PelIRFaderComponent::Listener, PelSettingVolumeComponent::Listener
{
    void faderValueChanged (PelFaderComponent* f) override { values.push_back (f->getExactValue()); }
    void faderMouseEnter (PelFaderComponent*) override { ++enters; }
    void irFaderValueChanged (PelIRFaderComponent* f) override { values.push_back ((float) f->getValue()); }
    void settingVolumeChanged (PelSettingVolumeComponent* f) override { values.push_back ((float) f->getValue()); }

    std::vector<float> values;
    int enters = 0;
};

// A fader as the editors set it up: thumb pictures 70 x 32 shown at 35 x 16.
std::unique_ptr<PelFaderComponent> editorFader()
{
    auto f = std::make_unique<PelFaderComponent>();
    // The thumb is 16 high on a 120 high fader, which leaves a travel of 104 pixels. The expected
    // positions below rest on that number.
    f->setFaderImages (35, 120, widgettest::solidImage (70, 32, juce::Colours::white),
                       widgettest::solidImage (70, 32, juce::Colours::grey));
    f->setRange (0, 100, 1);
    return f;
}
} // namespace

TEST (WidgetFader, StartsAsThirtyFiveByOneTwentyWithTheBuiltInThumb)
{
    PelFaderComponent fader;
    EXPECT_EQ (fader.getBounds(), juce::Rectangle<int> (0, 0, 35, 120));
    EXPECT_EQ (fader.getThumb().getBounds(), juce::Rectangle<int> (0, 0, 35, 16));
    // The built-in range ends at 99, not 100, which is why editorFader sets its own.
    EXPECT_EQ (fader.getRange().end, 99.0f);
}

TEST (WidgetFader, ThumbPositionForValues)
{
    auto fader = editorFader();
    FaderLog log;
    fader->addListener (&log);

    // The maximum is at the top: y = 104 - value * 104 / 100, so 50 gives 52. Values outside the
    // range put the thumb at the nearer end.
    const std::pair<float, int> cases[] = { { 100.0f, 0 }, { 0.0f, 104 }, { 50.0f, 52 }, { 250.0f, 0 }, { -9.0f, 104 } };
    for (auto [value, y] : cases)
    {
        fader->setValue (value, true, false);
        EXPECT_EQ (fader->getThumb().getY(), y) << value;
    }
    EXPECT_TRUE (log.values.empty());
    // Just the thumb position is clamped. Code that reads the value back must be ready for one
    // outside the range.
    EXPECT_FLOAT_EQ (fader->getExactValue(), -9.0f);   // stored as given
}

TEST (WidgetFader, DragNeedsAPressOnTheThumbAndIsNotSnapped)
{
    auto fader = editorFader();
    fader->setValue (0.0f, true, false);   // thumb at y 104..120
    FaderLog log;
    fader->addListener (&log);

    widgettest::dragThrough (*fader, { 10, 50 }, { { 10, 0 } });   // pressed beside the thumb
    EXPECT_TRUE (log.values.empty());

    // Each drag has to begin where the one before left the thumb. This one finds it at 104 to 120
    // and moves it to the top, so the next is pressed at y 5 and the last at 110 again.
    widgettest::dragThrough (*fader, { 10, 110 }, { { 10, 0 } });
    EXPECT_FLOAT_EQ (log.values.back(), 100.0f);
    widgettest::dragThrough (*fader, { 10, 5 }, { { 10, 300 } });
    EXPECT_FLOAT_EQ (log.values.back(), 0.0f);

    // An intermediate position gives an unsnapped value, read back truncated.
    widgettest::dragThrough (*fader, { 10, 110 }, { { 10, 62 } });   // thumb top 54
    // The thumb centres on the mouse, 62 - 8 = 54, whatever part of it was pressed. That gives
    // about 48.08, which getValue cuts to 48.
    EXPECT_NEAR (fader->getExactValue(), 100.0f - 100.0f * 54.0f / 104.0f, 1.0e-4);
    EXPECT_EQ (fader->getValue(), 48);
}

TEST (WidgetFader, WheelActsOnlyOverTheThumbColumn)
{
    auto fader = editorFader();
    fader->setValue (100.0f, true, false);
    FaderLog log;
    fader->addListener (&log);

    // The thumb covers y 0 to 16 here, so y 60 shows that the wheel works along the whole column,
    // not just on the thumb.
    fader->mouseWheelMove (mouseAt (*fader, 10, 60), wheel (0.5f));
    EXPECT_EQ (fader->getValue(), 100);
    EXPECT_EQ (log.values.size(), 1u);   // told even at the end

    fader->mouseWheelMove (mouseAt (*fader, 36, 60), wheel (-0.5f));   // outside the column
    EXPECT_EQ (log.values.size(), 1u);

    fader->mouseWheelMove (mouseAt (*fader, 3, 60), wheel (-0.5f));
    // A wheel movement of -0.5 changes the value by one whole step, not by half a step.
    EXPECT_EQ (fader->getValue(), 99);
}

TEST (WidgetFader, DisabledFaderOnlyChangesItsPicture)
{
    auto fader = editorFader();
    fader->setDefaultValue (30.0);
    fader->setFaderEnabled (false);
    FaderLog log;
    fader->addListener (&log);

    fader->mouseDoubleClick (mouseAt (*fader, 10, 10));
    EXPECT_EQ (fader->getValue(), 30);
    // 104 - 30 * 104 / 100 = 72.8, drawn at 72. The next drag is pressed at y 80 because the thumb
    // then covers 72 to 88.
    EXPECT_EQ (fader->getThumb().getY(), 72);
    widgettest::dragThrough (*fader, { 10, 80 }, { { 10, 8 } });
    // With the mouse at y 8 the thumb top is 0, which is the maximum. The drag works although the
    // fader is shown as disabled.
    EXPECT_EQ (fader->getValue(), 100);

    fader->mouseEnter (mouseAt (*fader, 1, 1));
    EXPECT_EQ (log.enters, 1);
}

TEST (WidgetFader, DefaultIsClampedToTheRange)
{
    auto fader = editorFader();
    fader->setDefaultValue (400.0);
    // Unlike setValue, which stores what it is given, setDefaultValue limits its argument to the
    // range.
    EXPECT_DOUBLE_EQ (fader->getDefaultValue(), 100.0);
}

TEST (WidgetIRFader, PositionsAndWholeValueSteps)
{
    PelIRFaderComponent bar;
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 280, 18));
    EXPECT_EQ (bar.getThumb().getBounds(), juce::Rectangle<int> (0, 0, 20, 18));
    FaderLog log;
    bar.addListener (&log);

    bar.setValue (20, false);
    // The thumb travels 280 - 20 = 260 pixels for the values 0 to 40, so one step is 6.5 pixels
    // and 20 sits at 130.
    EXPECT_EQ (bar.getThumb().getX(), 130);
    EXPECT_TRUE (log.values.empty());

    // Raw thumb x 134 (mouse at 144): value 20, thumb stays at 130.
    widgettest::dragThrough (bar, { 140, 9 }, { { 144, 9 } });
    // 134 / 6.5 is about 20.6, cut to 20. The thumb is then placed from the whole value and so
    // jumps back to 130.
    EXPECT_EQ (bar.getValue(), 20);
    EXPECT_EQ (bar.getThumb().getX(), 130);
    // One entry for one drag point: the press alone does not notify.
    EXPECT_EQ (log.values.size(), 1u);

    widgettest::dragThrough (bar, { 140, 9 }, { { 400, 9 }, { 401, 9 } });
    EXPECT_EQ (bar.getValue(), 40);
    EXPECT_EQ (bar.getThumb().getX(), 260);
    EXPECT_EQ (log.values.size(), 3u);   // every drag event, changed or not

    bar.setValue (99, true);   // a device value past the range keeps the thumb on the bar
    EXPECT_EQ (bar.getThumb().getX(), 260);
}

TEST (WidgetIRFader, NotEditableIgnoresTheMouseButFollowsSetValue)
{
    PelIRFaderComponent bar;
    bar.setEditable (false);
    FaderLog log;
    bar.addListener (&log);

    // The press at x 5 is on the thumb, so it is the editable flag, and not a missed thumb, that
    // stops this drag.
    widgettest::dragThrough (bar, { 5, 9 }, { { 200, 9 } });
    EXPECT_EQ (bar.getValue(), 0);
    EXPECT_TRUE (log.values.empty());

    bar.setValue (10, true);
    EXPECT_EQ (bar.getThumb().getX(), 65);
    EXPECT_EQ (log.values.size(), 1u);
}

TEST (WidgetIRFader, ResizingMovesTheTravelEnd)
{
    PelIRFaderComponent bar;
    bar.setFaderSize (200, 18);
    // The travel end is the new width less the 20 pixel thumb, and the positions scale with it.
    EXPECT_FLOAT_EQ (bar.getTravelEnd(), 180.0f);
    bar.setValue (40, false);
    EXPECT_EQ (bar.getThumb().getX(), 180);
}

TEST (WidgetSettingVolume, HalfRangeSitsAtOneThirty)
{
    PelSettingVolumeComponent bar;
    EXPECT_EQ (bar.getThumb().getWidth(), 19);
    EXPECT_FLOAT_EQ (bar.getTravelEnd(), 261.0f);
    bar.setValue (12, false);
    // The range ends at 24, so 12 gives 12 * 261 / 24 = 130.5, cut to 130.
    EXPECT_EQ (bar.getThumb().getX(), 130);

    FaderLog log;
    bar.addListener (&log);
    widgettest::dragThrough (bar, { 135, 9 }, { { 10, 9 } });
    // The thumb centres on the mouse at x 10, about one pixel from the left end. That is far less
    // than one step of nearly 11 pixels, so the value is 0.
    EXPECT_EQ (bar.getValue(), 0);
    EXPECT_EQ (log.values.size(), 1u);
}

TEST (WidgetPelFader, RangeAndDefault)
{
    PelFader fader ("f");
    // Setting the default also moves the value to it.
    fader.setDefaultValue (30.0);
    EXPECT_DOUBLE_EQ (fader.getValue(), 30.0);
    // Narrowing the range pulls both the default and the current value down from 30 to the new
    // end. The double-click below therefore returns to 20, not to 30.
    fader.setFaderRange (0, 20, 1);
    EXPECT_DOUBLE_EQ (fader.getDefaultValue(), 20.0);
    EXPECT_DOUBLE_EQ (fader.getValue(), 20.0);
    fader.setValue (5.0);
    fader.mouseDoubleClick (mouseAt (fader, 1, 1));
    EXPECT_DOUBLE_EQ (fader.getValue(), 20.0);
}
