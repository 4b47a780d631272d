// Parametric EQ editor: point placement from the preset, drags, Q brackets, what it sends.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/PelParaEQComponent.h"

using widgettest::FakeModelState;
using widgettest::FakeServices;
using widgettest::mouseAt;
using widgettest::wheel;

namespace
{
// Checks the parametric EQ editor against a fake KR58MK2 whose preset values the tests set by
// controller number. readBack makes the editor place its points from those values; mouse and wheel
// calls then go the other way, and the fakes record what is sent and stored. Stores also land in
// the same value map, so a later readBack returns what a drag has written.
struct WidgetParaEQ : ::testing::Test
{
    WidgetParaEQ()
    {
        services.states[DEVICE_TYPE_KR58MK2] = &state;
        services.deviceType = DEVICE_TYPE_KR58MK2;
        // Each band takes three controllers in the order frequency, gain, Q: low from 32, middle
        // from 35, high from 38. The fake returns 0 for a controller without a value, so without
        // this loop the gains would start at the bottom instead of the middle.
        for (int entry = 32; entry <= 40; ++entry)
            state.values[(juce::uint8) entry] = 50;
    }

    void readBack() { eq.updateFromPreset(); }

    // Keep the editor last: members are built in this order and destroyed in reverse, so the
    // services are installed before it exists and until it is gone.
    FakeServices services;
    FakeModelState state;
    PelParaEQComponent eq;
};

juce::Point<float> centreOf (const juce::Component& c) { return c.getBounds().getCentre().toFloat(); }
} // namespace

TEST_F (WidgetParaEQ, PointsArePlacedFromThePreset)
{
    EXPECT_EQ (eq.getBounds(), juce::Rectangle<int> (0, 0, 580, 300));

    state.values[35] = 0;     // middle frequency value 0
    state.values[36] = 100;   // middle gain +15 dB
    state.values[33] = 0;     // low gain -15 dB
    readBack();
    // The middle band travels from x 252 to about 466. Gain runs upside down from y 220 at value 0
    // to 61 at value 100, so the untouched high band at 50 sits at 140.
    EXPECT_EQ (eq.getPoint (PelParaEQComponent::middleBand).getX(), 252);
    EXPECT_EQ (eq.getPoint (PelParaEQComponent::middleBand).getY(), 61);
    EXPECT_EQ (eq.getPoint (PelParaEQComponent::lowBand).getY(), 220);
    EXPECT_EQ (eq.getPoint (PelParaEQComponent::highBand).getY(), 140);
    EXPECT_EQ (eq.getSelectedBand(), PelParaEQComponent::noBand);
    EXPECT_TRUE (services.sent.empty());

    state.values[35] = 100;
    readBack();
    EXPECT_NEAR (eq.getPoint (PelParaEQComponent::middleBand).getX(), 466, 1);

    // A device value past 100 stays on the band's range.
    state.values[35] = 200;
    readBack();
    EXPECT_NEAR (eq.getPoint (PelParaEQComponent::middleBand).getX(), 466, 1);
}

TEST_F (WidgetParaEQ, ReadingOneBandSelectsIt)
{
    // Reading a single controller selects its band, whereas reading the whole preset left noBand
    // selected. A controller outside the EQ keeps the selection as it was.
    eq.updateBandFromPreset (37, false);   // middle Q controller
    EXPECT_EQ (eq.getSelectedBand(), PelParaEQComponent::middleBand);
    eq.updateBandFromPreset (60, false);   // not an EQ controller
    EXPECT_EQ (eq.getSelectedBand(), PelParaEQComponent::middleBand);
}

TEST_F (WidgetParaEQ, EveryDragEventSendsFrequencyGainAndQThenStores)
{
    readBack();
    const auto& low = eq.getPoint (PelParaEQComponent::lowBand);
    const auto from = centreOf (low);
    eq.mouseDown (mouseAt (eq, from, from));
    EXPECT_EQ (eq.getSelectedBand(), PelParaEQComponent::lowBand);

    eq.mouseDrag (mouseAt (eq, from.translated (10, -20), from, true));
    ASSERT_EQ (services.sent.size(), 3u);
    EXPECT_EQ (services.sent[0].controller, 32);
    EXPECT_EQ (services.sent[1].controller, 33);
    EXPECT_EQ (services.sent[2].controller, 34);
    for (const auto& cc : services.sent)
    {
        EXPECT_EQ (cc.channel, 1);
        EXPECT_EQ (cc.holdMs, 5);
        EXPECT_TRUE (cc.coalesce);
    }
    ASSERT_EQ (state.stores.size(), 3u);
    EXPECT_EQ (state.stores[0].controller, 32);
    EXPECT_EQ (state.stores[2].controller, 34);

    // Only x differs from the previous drag, yet all three controllers go out again, taking the
    // count from 3 to 6.
    eq.mouseDrag (mouseAt (eq, from.translated (12, -20), from, true));
    EXPECT_EQ (services.sent.size(), 6u);
    eq.mouseUp (mouseAt (eq, from.translated (12, -20), from, true));
}

TEST_F (WidgetParaEQ, DragsStopAtTheBandEdges)
{
    readBack();
    const auto& low = eq.getPoint (PelParaEQComponent::lowBand);
    const auto from = centreOf (low);
    widgettest::dragThrough (eq, from, { { 900.0f, 0.0f } });
    EXPECT_EQ (low.getX(), 283);
    EXPECT_EQ (low.getY(), 61);
    // Each drag event ends with frequency, gain and Q in that order, so counting back from the end
    // gives frequency at 3, gain at 2 and Q at 1.
    EXPECT_EQ (services.sent[services.sent.size() - 3].value, 100);   // frequency
    EXPECT_EQ (services.sent[services.sent.size() - 2].value, 100);   // gain

    widgettest::dragThrough (eq, centreOf (low), { { -900.0f, 900.0f } });
    EXPECT_EQ (services.sent[services.sent.size() - 3].value, 0);   // the low end is reachable
    EXPECT_EQ (services.sent[services.sent.size() - 2].value, 0);
}

TEST_F (WidgetParaEQ, ADroppedPointComesBackWhereItWasDropped)
{
    readBack();
    for (auto band : { PelParaEQComponent::lowBand, PelParaEQComponent::middleBand, PelParaEQComponent::highBand })
    {
        const auto& point = eq.getPoint (band);
        // The drag stores whole values from 0 to 100, which are coarser than pixels: a gain step
        // is 159 / 100 = 1.59 pixels, a middle frequency step about 2.14. The point may therefore
        // come back slightly off, hence the tolerances below.
        widgettest::dragThrough (eq, centreOf (point), { centreOf (point).translated (23, 17) });
        const auto dropped = point.getPosition();

        readBack();   // the device echoes the stored values
        EXPECT_NEAR (point.getX(), dropped.x, 2) << band;
        EXPECT_NEAR (point.getY(), dropped.y, 1) << band;
    }
}

TEST_F (WidgetParaEQ, BracketsShowAndSetTheQ)
{
    state.values[34] = 0;   // low Q 0.2
    readBack();
    const auto& low = eq.getPoint (PelParaEQComponent::lowBand);
    // Pressing the point selects the low band, so the brackets and the wheel below act on its Q.
    eq.mouseDown (mouseAt (eq, centreOf (low), centreOf (low)));
    eq.mouseUp (mouseAt (eq, centreOf (low), centreOf (low)));

    const auto cx = (float) low.getX() + 5.0f;
    // At Q 0.2 the left line stands 33 pixels from the centre. The right one mirrors it, less 3
    // pixels, which puts its left edge at cx + 30.
    EXPECT_EQ (eq.getLeftBracket().getX(), (int) (cx - 33.0f));
    EXPECT_EQ (eq.getRightBracket().getX(), (int) (2.0f * cx - (cx - 33.0f) - 3.0f));

    // Drag the left line up to the point: Q 2.0, ten pixels from the centre.
    const auto line = centreOf (eq.getLeftBracket());
    // The pointer goes right to the centre, but the line stops 10 pixels short, where Q has
    // reached its upper end of 2.0, sent as 100.
    widgettest::dragThrough (eq, line, { { cx, line.y } });
    EXPECT_FLOAT_EQ (eq.getBand (PelParaEQComponent::lowBand).q, 2.0f);
    EXPECT_EQ (eq.getLeftBracket().getX(), (int) (cx - 10.0f));
    EXPECT_EQ (services.sent.back().controller, 34);
    EXPECT_EQ (services.sent.back().value, 100);

    // The wheel moves the left line one pixel outwards: lower Q.
    eq.mouseWheelMove (mouseAt (eq, 5, 5), wheel (-0.2f));
    EXPECT_EQ (eq.getLeftBracket().getX(), (int) (cx - 11.0f));
    EXPECT_LT (eq.getBand (PelParaEQComponent::lowBand).q, 2.0f);
}

TEST_F (WidgetParaEQ, WheelWithoutASelectedBandAndPressOnEmptySpace)
{
    readBack();
    eq.mouseWheelMove (mouseAt (eq, 5, 5), wheel (1.0f));
    EXPECT_TRUE (services.sent.empty());

    const auto& high = eq.getPoint (PelParaEQComponent::highBand);
    eq.mouseDown (mouseAt (eq, centreOf (high), centreOf (high)));
    EXPECT_EQ (eq.getSelectedBand(), PelParaEQComponent::highBand);
    eq.mouseUp (mouseAt (eq, centreOf (high), centreOf (high)));
    // The position is inside the 580 x 300 editor but on no point, so the press clears the
    // selection.
    eq.mouseDown (mouseAt (eq, 570, 290));
    EXPECT_EQ (eq.getSelectedBand(), PelParaEQComponent::noBand);
}

TEST_F (WidgetParaEQ, OtherModelsMovePointsButSendNothing)
{
    // The fixture registers a state for KR58MK2 only. The point still follows the mouse, since its
    // position does not depend on a store or a send.
    services.deviceType = DEVICE_TYPE_KR916;
    eq.updateFromPreset();
    const auto& mid = eq.getPoint (PelParaEQComponent::middleBand);
    const auto before = mid.getPosition();
    widgettest::dragThrough (eq, centreOf (mid), { centreOf (mid).translated (30, 30) });
    EXPECT_NE (mid.getPosition(), before);
    EXPECT_TRUE (services.sent.empty());
    EXPECT_TRUE (state.stores.empty());
    EXPECT_EQ (eq.getBandParameters (PelParaEQComponent::middleBand).size(), 3);
}
