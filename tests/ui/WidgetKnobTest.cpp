// Rotary knobs: value snapping, filmstrip frames, drags, wheel and double click.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/PelKnob.h"

using widgettest::mouseAt;
using widgettest::wheel;

namespace
{
// Serves both knob types by writing into one vector, so values.size() is the number of change
// notifications received. The side knob's value is cast to float to share that vector.
struct Counter : PelKnob::Listener, PelSideKnob::Listener
{
    void knobValueChanged (PelKnob* k) override { values.push_back (k->getValue()); }
    void knobMouseEnter (PelKnob*) override { ++enters; }
    void sideKnobValueChanged (PelSideKnob* k) override { values.push_back ((float) k->getValue()); }
    void sideKnobMouseEnter (PelSideKnob*) override { ++enters; }

    std::vector<float> values;
    int enters = 0;
};

// The travel of 30 to 330 degrees, measured from 6 o'clock, leaves a 60 degree gap at the bottom.
// With one frame per 3 degrees this uses frames 10 to 110, which the frame and gap tests rely on.
std::unique_ptr<PelKnob> filmstripKnob()
{
    auto k = std::make_unique<PelKnob>();
    k->setSize (70, 70);
    k->setDisplayMode (PelKnob::filmstripDisplay);
    k->setStartAngle (30.0f);
    k->setEndAngle (330.0f);
    return k;
}
} // namespace

TEST (WidgetKnob, SetValueSnapsAndClampsWithoutNotifying)
{
    PelKnob knob;
    Counter c;
    knob.addListener (&c);

    // A fresh knob runs from 0 to 100 in steps of 1: 42.6 rounds to 43, while 150 and -3 stop at
    // the ends.
    const std::pair<float, float> cases[] = { { 42.6f, 43.0f }, { 150.0f, 100.0f }, { -3.0f, 0.0f } };
    for (auto [in, out] : cases)
    {
        knob.setValue (in, false);
        EXPECT_FLOAT_EQ (knob.getValue(), out) << in;
    }
    EXPECT_TRUE (c.values.empty());

    knob.setRange (0, 10, 2);
    // 3 lies exactly between the steps 2 and 4, and the tie goes up.
    knob.setValue (3.0f, false);
    EXPECT_FLOAT_EQ (knob.getValue(), 4.0f);
}

TEST (WidgetKnob, RangeWidensTheLimitsAndDefaultClampsToTheRangeInForce)
{
    PelKnob knob;
    // The clamp happens at the moment of the call, so the 150 is lost for good: widening the range
    // to 200 afterwards still leaves the default at 100.
    knob.setDefaultValue (150.0);
    EXPECT_DOUBLE_EQ (knob.getDefaultValue(), 100.0);

    knob.setRange (-20, 200, 1);
    EXPECT_DOUBLE_EQ (knob.getRangeLimits().start, -20.0);
    EXPECT_DOUBLE_EQ (knob.getRangeLimits().end, 200.0);
    EXPECT_DOUBLE_EQ (knob.getDefaultValue(), 100.0);   // not re-clamped

    // The limits are separate from the current range. Narrowing to 10..50 leaves the start limit
    // at the -20 set by the wider range before it.
    knob.setRange (10, 50, 1);
    EXPECT_DOUBLE_EQ (knob.getRangeLimits().start, -20.0);   // limits only widen
}

TEST (WidgetKnob, FilmstripFrameFollowsTheValue)
{
    auto knob = filmstripKnob();
    knob->setValue (0.0f, false);
    EXPECT_EQ (knob->getCurrentFrame(), 10);
    // Half of the 300 degree travel plus the 30 degree start is 180 degrees, and 180 / 3 is frame
    // 60.
    knob->setValue (50.0f, false);
    EXPECT_EQ (knob->getCurrentFrame(), 60);
    knob->setValue (100.0f, false);
    EXPECT_EQ (knob->getCurrentFrame(), 110);

    // At 360 degrees the division gives frame 120, one past the last frame of a 120-frame turn, so
    // it has to wrap.
    knob->setStartAngle (0.0f);
    knob->setEndAngle (360.0f);
    EXPECT_EQ (knob->getCurrentFrame(), 0);   // a full turn at the maximum is frame 0

    knob->setStartAngle (-40.0f);
    EXPECT_FLOAT_EQ (knob->getStartAngle(), 0.0f);
}

TEST (WidgetKnob, LinearDragIsRelativeToThePress)
{
    PelKnob knob;
    knob.setSize (60, 60);
    knob.setDragMode (0);
    Counter c;
    knob.addListener (&c);

    // The value at the press, here 0, is the base for the drags that follow. The later events
    // carry the press position as their second point, and moving right or up adds to the value.
    knob.mouseDown (mouseAt (knob, 0, 100));
    knob.mouseDrag (mouseAt (knob, { 100, 100 }, { 0, 100 }, true));
    EXPECT_FLOAT_EQ (knob.getValue(), 50.0f);
    // 100 pixels right plus 100 pixels up make 200, which is the full range.
    knob.mouseDrag (mouseAt (knob, { 100, 0 }, { 0, 100 }, true));
    EXPECT_FLOAT_EQ (knob.getValue(), 100.0f);
    // 50 pixels from the press give 25. Adding to the previous drag's value of 100 instead would
    // have left the knob at its maximum.
    knob.mouseDrag (mouseAt (knob, { 50, 100 }, { 0, 100 }, true));
    EXPECT_FLOAT_EQ (knob.getValue(), 25.0f);
    EXPECT_EQ (c.values.size(), 3u);
}

TEST (WidgetKnob, CircularDragNearTheCentreDoesNothing)
{
    // No drag mode is set, so this covers the circular mode a fresh knob starts in.
    PelKnob knob;
    knob.setSize (60, 60);
    knob.setValue (20.0f, false);
    Counter c;
    knob.addListener (&c);

    knob.mouseDown (mouseAt (knob, 30, 30));
    // The offset (3, 4) is exactly 5 pixels from the centre, which still counts as too close: the
    // angle there would swing wildly with a tiny movement.
    knob.mouseDrag (mouseAt (knob, { 33, 34 }, { 30, 30 }, true));
    EXPECT_TRUE (c.values.empty());
    EXPECT_FLOAT_EQ (knob.getValue(), 20.0f);

    // Straight up from the centre is half-way round a full-turn knob.
    knob.mouseDrag (mouseAt (knob, { 30, 2 }, { 30, 30 }, true));
    // The circular mode takes the value from the angle alone, so the earlier 20 plays no part in
    // the result.
    EXPECT_FLOAT_EQ (knob.getValue(), 50.0f);
    EXPECT_EQ (c.values.size(), 1u);
}

TEST (WidgetKnob, CircularDragPastTheEndKeepsTheMaximum)
{
    auto knob = filmstripKnob();
    // The new size puts the centre at (30, 30), the origin of the offsets written out below.
    knob->setSize (60, 60);
    Counter c;
    knob->addListener (&c);

    knob->mouseDown (mouseAt (*knob, 30, 30));
    // 320 degrees from 6 o'clock (just before the end), 350 (in the gap), then on across
    // 6 o'clock to 10 degrees: the knob stays at its maximum instead of jumping to 0.
    knob->mouseDrag (mouseAt (*knob, { 30 + 18, 30 + 21 }, { 30, 30 }, false));
    // The offset (18, 21) is about 319.4 degrees, and (319.4 - 30) / 300 is 0.965, so the value
    // snaps to 96.
    EXPECT_NEAR (knob->getValue(), 96.0f, 1.0f);
    knob->mouseDrag (mouseAt (*knob, { 30 + 5, 30 + 28 }, { 30, 30 }, true));
    EXPECT_FLOAT_EQ (knob->getValue(), 100.0f);
    // Taken alone, 10 degrees is nearer to the start at 30 than to the end at 330 and would give
    // 0. The knob has to remember where the drag came from to hold 100, so the order of these
    // three drags matters.
    knob->mouseDrag (mouseAt (*knob, { 30 - 5, 30 + 28 }, { 30, 30 }, true));
    EXPECT_FLOAT_EQ (knob->getValue(), 100.0f);
    // The third drag left the value at 100 and was still reported.
    EXPECT_EQ (c.values.size(), 3u);
}

TEST (WidgetKnob, WheelMovesOneUnitAndNotifiesAtTheEnd)
{
    PelKnob knob;
    knob.setSize (60, 60);
    knob.setValue (100.0f, false);
    Counter c;
    knob.addListener (&c);

    // The knob is already at its maximum: the step is clamped away, yet the listener hears about
    // it.
    knob.mouseWheelMove (mouseAt (knob, 30, 30), wheel (0.2f));
    EXPECT_FLOAT_EQ (knob.getValue(), 100.0f);
    EXPECT_EQ (c.values.size(), 1u);

    // The sign of the wheel delta gives the direction. A delta as small as 0.05 still moves a
    // whole unit instead of rounding to nothing.
    knob.mouseWheelMove (mouseAt (knob, 30, 30), wheel (-0.05f));
    EXPECT_FLOAT_EQ (knob.getValue(), 99.0f);
}

TEST (WidgetKnob, DisabledKnobResetsOnDoubleClickButIgnoresDrags)
{
    PelKnob knob;
    knob.setSize (60, 60);
    knob.setDragMode (0);
    knob.setDefaultValue (40.0);
    knob.setValue (70.0f, false);
    knob.setKnobEnabled (false);
    Counter c;
    knob.addListener (&c);

    knob.mouseDown (mouseAt (knob, 0, 0));
    // On an enabled knob in linear mode these 100 pixels would add 50 and end at 100, so a value
    // of 70 shows the drag was dropped.
    knob.mouseDrag (mouseAt (knob, { 100, 0 }, { 0, 0 }, true));
    EXPECT_FLOAT_EQ (knob.getValue(), 70.0f);

    knob.mouseDoubleClick (mouseAt (knob, 30, 30));
    EXPECT_FLOAT_EQ (knob.getValue(), 40.0f);
    // The one notification comes from the double click, so the ignored drag was silent too.
    EXPECT_EQ (c.values.size(), 1u);
}

TEST (WidgetKnob, MouseEnterIsReported)
{
    PelKnob knob;
    Counter c;
    knob.addListener (&c);
    knob.mouseEnter (mouseAt (knob, 1, 1));
    EXPECT_EQ (c.enters, 1);
}

TEST (WidgetSideKnob, StoresAnyValueButDrawsWithinTheStrip)
{
    // The side knob sets its own size on construction, unlike the other knob tests, which call
    // setSize themselves.
    PelSideKnob knob;
    EXPECT_EQ (knob.getWidth(), 50);
    EXPECT_EQ (knob.getHeight(), 75);

    knob.setValue (37, false);
    // The frame is half the value, rounded down: 37 / 2 gives 18. The last frame is 49, so 100 / 2
    // is cut from 50 to 49.
    EXPECT_EQ (knob.getCurrentFrame(), 18);
    knob.setValue (100, false);
    EXPECT_EQ (knob.getCurrentFrame(), 49);
    knob.setValue (250, false);
    EXPECT_EQ (knob.getValue(), 250);
    EXPECT_EQ (knob.getCurrentFrame(), 49);
}

TEST (WidgetSideKnob, DragWheelAndDoubleClick)
{
    PelSideKnob knob;
    // The default is clamped to 100 even though setValue accepts anything.
    knob.setDefaultValue (180.0);
    EXPECT_DOUBLE_EQ (knob.getDefaultValue(), 100.0);
    // Changing the default leaves the current value at 0; otherwise the drag below would start
    // from 30 and end at 47.
    knob.setDefaultValue (30.0);
    Counter c;
    knob.addListener (&c);

    knob.mouseDown (mouseAt (knob, 10, 10));
    knob.mouseDrag (mouseAt (knob, { 45, 10 }, { 10, 10 }, true));   // 35 px = 17.5 units
    // The fraction is dropped, not rounded: 17.5 becomes 17.
    EXPECT_EQ (knob.getValue(), 17);

    knob.mouseWheelMove (mouseAt (knob, 10, 10), wheel (0.3f));
    EXPECT_EQ (knob.getValue(), 18);

    // Disabling does not block the reset to the default.
    knob.setEnabled (false);
    knob.mouseDoubleClick (mouseAt (knob, 10, 10));
    EXPECT_EQ (knob.getValue(), 30);
    // One notification each for the drag, the wheel and the double click.
    EXPECT_EQ (c.values.size(), 3u);

    knob.mouseEnter (mouseAt (knob, 1, 1));
    EXPECT_EQ (c.enters, 1);
}
