// Effect displays: amp tube, harmonist key, wah pedal, wah-light column, compressor curve
// and the toolbar volume bar.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/PelEffectDisplays.h"
#include "widgets/PelStudioCompress.h"

using widgettest::FakeModelState;
using widgettest::FakeServices;
using widgettest::mouseAt;
using widgettest::wheel;

namespace
{
// Records what the pedal itself returns at the moment of the call, not an argument, so each entry
// shows the value already stored when listeners are told.
struct WahLog : PelWahComponent::Listener
{
    void wahValueChanged (PelWahComponent* w) override { values.push_back (w->getValue()); }
    std::vector<int> values;
};
} // namespace

// A part left out of the id reads as 0, so "7" gives parameter 0 and an empty id gives module 0
// instead of failing.
TEST (WidgetControlId, ModuleAndParameterFromTheId)
{
    EXPECT_EQ (ControlId::parse ("7 2").module, 7);
    EXPECT_EQ (ControlId::parse ("7 2").parameter, 2);
    EXPECT_EQ (ControlId::parse ("7").parameter, 0);
    EXPECT_EQ (ControlId::parse ("").module, 0);
}

// A pattern with a text field or with a second integer field yields an empty name, while one with
// no field comes back unchanged. Zero padding follows the pattern: 3 under %04d becomes 0003.
TEST (WidgetFrameName, OneIntegerFieldOnly)
{
    EXPECT_EQ (formatFrameName ("AmpParts_Tube_%04d_png", 3), "AmpParts_Tube_0003_png");
    EXPECT_EQ (formatFrameName ("Wah_Clyde%04d_png", 12), "Wah_Clyde0012_png");
    EXPECT_EQ (formatFrameName ("Frame%d_png", 12), "Frame12_png");
    EXPECT_EQ (formatFrameName ("Frame_%s_png", 1), "");
    EXPECT_EQ (formatFrameName ("Frame_%d_%d_png", 1), "");
    EXPECT_EQ (formatFrameName ("Plain_png", 1), "Plain_png");
}

TEST (WidgetAmpTube, FrameFollowsTheParameterOnKr58Models)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58MK2] = &state;
    services.deviceType = DEVICE_TYPE_KR58MK2;

    PelAmpTubeComponent tube;
    EXPECT_EQ (tube.getWidth(), 41);
    tube.setComponentID ("5 1");   // module 5 parameter 1: controller 45
    tube.setImages (21, "AmpParts_Tube_%04d_png");
    EXPECT_EQ (tube.getBounds(), juce::Rectangle<int> (0, 0, 41, 61));

    // With 21 pictures the last index is 20, and the frame is value * 20 / 100 cut down to a whole
    // number: 4 gives 0.8, so 0; 99 gives 19.8, so 19. A byte above 100, such as 230, stays on
    // frame 20.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 4, 0 }, { 5, 1 }, { 99, 19 }, { 100, 20 }, { 230, 20 } };
    for (auto [value, frame] : cases)
    {
        // The state is written before the message goes out, so state and message agree whichever
        // of them the tube reads.
        state.values[45] = (juce::uint8) value;
        FakeServices::postParameterChange (45, value);
        EXPECT_EQ (tube.getCurrentFrame(), frame) << value;
    }

    // The state now holds 50, which would be frame 10. Staying at 20 shows that a message for
    // controller 46 does not make the tube read its own controller again.
    state.values[45] = 50;
    FakeServices::postParameterChange (46, 50);   // another controller: unchanged
    EXPECT_EQ (tube.getCurrentFrame(), 20);
}

TEST (WidgetAmpTube, OtherModelsNeverChangeThePicture)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR916] = &state;
    services.deviceType = DEVICE_TYPE_KR916;
    PelAmpTubeComponent tube;
    tube.setImages (21, "AmpParts_Tube_%04d_png");
    state.values[12] = 100;
    tube.updateFromPreset();
    FakeServices::postParameterChange (12, 100);
    // Neither setImages, the preset update nor the message has picked a picture, so the index is
    // still -1.
    EXPECT_EQ (tube.getCurrentFrame(), -1);
}

TEST (WidgetHarmonist, StepsSendAndStoreWithoutWrapping)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58MK2] = &state;
    services.deviceType = DEVICE_TYPE_KR58MK2;

    PelHarmonyLEDComponent led (DEVICE_TYPE_KR58MK2);
    EXPECT_EQ (led.getBounds(), juce::Rectangle<int> (0, 0, 51, 79));
    EXPECT_EQ (led.getLed().getBounds(), juce::Rectangle<int> (5, 15, 42, 32));
    led.setComponentID ("9 3");   // controller 69
    led.setKey (3);

    led.getRightButton().triggerClick();
    // triggerClick posts its click to the message queue, so nothing has happened until the queue
    // has run. Checks placed before this line would see the old key.
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_EQ (led.getKey(), 4);
    // Picture numbers start at 1 and keys at 0, so key 4 shows picture 5.
    EXPECT_EQ (led.getLed().getImage(), loadWidgetImage ("Harmonist_LED_KR58_5_png"));
    ASSERT_EQ (services.sent.size(), 1u);
    EXPECT_EQ (services.sent[0].controller, 69);
    EXPECT_EQ (services.sent[0].value, 4);
    ASSERT_EQ (state.stores.size(), 1u);
    EXPECT_EQ (state.stores[0].value, 4);

    // Key 11 is the upper end. The count staying at 1 covers two things: setKey sends nothing by
    // itself, and a click at the end neither wraps to 0 nor sends the unchanged key.
    led.setKey (11);
    led.getRightButton().triggerClick();
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_EQ (led.getKey(), 11);
    EXPECT_EQ (services.sent.size(), 1u);

    led.setKey (0);
    led.getLeftButton().triggerClick();
    ASSERT_TRUE (waits::postedMessagesRan());
    EXPECT_EQ (services.sent.size(), 1u);
}

TEST (WidgetHarmonist, KeyFromTheDeviceStaysOnTheKeys)
{
    FakeServices services;
    PelHarmonyLEDComponent led (DEVICE_TYPE_KR212);
    // Keys run from 0 to 11 and setKey clamps to that range, so 40 becomes 11 and -3 becomes 0.
    // The picture follows the clamped key, here the one for B.
    led.setKey (40);
    EXPECT_EQ (led.getKey(), 11);
    EXPECT_EQ (led.getLed().getImage(), loadWidgetImage ("Harmonist_LED_12_B_png"));
    led.setKey (-3);
    EXPECT_EQ (led.getKey(), 0);
}

TEST (WidgetHarmonist, TvbUsesTheGivenController)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_TVB550] = &state;
    services.deviceType = DEVICE_TYPE_TVB550;
    PelHarmonyLEDComponent led (DEVICE_TYPE_TVB550);
    // No component id is set in this test; the controller number given here is the one used both
    // for sending and for storing.
    led.setCCNumber (88);
    led.getRightButton().triggerClick();
    ASSERT_TRUE (waits::postedMessagesRan());
    ASSERT_EQ (services.sent.size(), 1u);
    EXPECT_EQ (services.sent[0].controller, 88);
    EXPECT_EQ (state.stores[0].controller, 88);
}

TEST (WidgetHarmonist, InactiveHidesTheLedOnly)
{
    FakeServices services;
    PelHarmonyLEDComponent led (DEVICE_TYPE_KR58);
    led.setActive (false);
    EXPECT_FALSE (led.isEnabled());
    EXPECT_FALSE (led.getLed().isVisible());
    EXPECT_TRUE (led.getLeftButton().isVisible());
    led.setActive (true);
    EXPECT_TRUE (led.getLed().isVisible());
}

TEST (WidgetWah, DragAndWheel)
{
    PelWahComponent wah;
    EXPECT_EQ (wah.getBounds(), juce::Rectangle<int> (0, 0, 51, 61));
    wah.setImages (21, "AmpParts_Tube_%04d_png");
    // Starts in the middle and before the log is attached, so this call leaves no entry in it.
    wah.setValue (50, false);
    WahLog log;
    wah.addListener (&log);

    // 50 plus a drag of 100 pixels to the right would pass the end; the value stops at 100.
    widgettest::dragThrough (wah, { 10, 10 }, { { 110, 10 } });
    EXPECT_EQ (wah.getValue(), 100);
    widgettest::dragThrough (wah, { 10, 10 }, { { 30, 30 } });   // right and down cancel
    EXPECT_EQ (wah.getValue(), 100);
    EXPECT_EQ (wah.getCurrentFrame(), 20);

    wah.mouseWheelMove (mouseAt (wah, 5, 5), wheel (0.1f));
    EXPECT_EQ (wah.getValue(), 100);
    wah.setEnabled (false);   // the wheel works while disabled, the drag does not
    wah.mouseWheelMove (mouseAt (wah, 5, 5), wheel (-0.1f));
    EXPECT_EQ (wah.getValue(), 99);
    widgettest::dragThrough (wah, { 10, 10 }, { { -200, 10 } });
    EXPECT_EQ (wah.getValue(), 99);
    // One entry per handled event, changed or not: the first drag, the cancelled drag, the wheel
    // step up at the end of the range, and the wheel step down to 99. The drag on the disabled
    // pedal adds none.
    EXPECT_EQ (log.values, (std::vector<int> { 100, 100, 100, 99 }));
}

TEST (WidgetWahLight, LevelAndModeLightTheColumn)
{
    FakeServices services;
    PelWahmmyLightComponent lights;
    EXPECT_EQ (lights.getBounds(), juce::Rectangle<int> (0, 0, 18, 189));
    lights.setLevelCCNumber (20);
    lights.setModeCCNumber (21);

    // Turns the column into text, one character per light with the topmost first, so a failure
    // shows the pattern at a glance.
    auto lit = [&]
    {
        juce::String s;
        for (auto b : lights.getLitLights())
            s << (b ? "x" : ".");
        return s;
    };

    // Level 1 still leaves the column dark and level 2 lights the middle one of the nine. Level
    // 100 lights five, the middle included, downwards as long as no mode has been set.
    lights.setLevel (1);
    EXPECT_EQ (lit(), ".........");
    lights.setLevel (2);
    EXPECT_EQ (lit(), "....x....");
    lights.setLevel (100);
    EXPECT_EQ (lit(), "....xxxxx");

    FakeServices::postParameterChange (21, 1);    // mode up
    // The number 60 appears in this message and nowhere else in the test, so the level has to come
    // from the message.
    FakeServices::postParameterChange (20, 60);   // level 60: three lights up from the middle
    EXPECT_EQ (lit(), "..xxx....");
    // Taken as a level, this 0 would darken the column; taken as a mode, it would turn the lights
    // downwards. The unchanged pattern rules out both.
    FakeServices::postParameterChange (22, 0);    // another controller: refresh only
    EXPECT_EQ (lit(), "..xxx....");
}

TEST (WidgetCompressor, CurveFollowsTheThreeControllers)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58] = &state;
    services.deviceType = DEVICE_TYPE_KR58;
    state.values[14] = 50;
    state.values[15] = 0;
    state.values[16] = 0;

    PelStudioCompressComponent comp;
    EXPECT_EQ (comp.getBounds(), juce::Rectangle<int> (0, 0, 390, 407));
    EXPECT_EQ (comp.getDrawComponent().getBounds(), juce::Rectangle<int> (70, 69, 282, 274));
    comp.updateFromPreset();

    const auto& draw = comp.getDrawComponent();
    // The sizes are asserted, not just expected, because the lines below index into the markers
    // and a short list must end the test first.
    ASSERT_EQ (draw.getCurve().size(), 64);
    ASSERT_EQ (draw.getMarkers().size(), 2);
    // Marker (-20, -20) dB on a 282 x 274 plot inset by 5.
    EXPECT_NEAR (draw.getMarkers()[0].x, 277.0f * 40.0f / 60.0f, 1.0e-3f);
    // The plot spans -60 to 0 dB, so -20 dB lies 40/60 of the way along. Pixel y grows downwards,
    // hence the 1 minus: x is about 184.67 and y about 94.67.
    EXPECT_NEAR (draw.getMarkers()[0].y, (1.0f - 40.0f / 60.0f) * 269.0f + 5.0f, 1.0e-3f);

    // Plain auto makes a copy here although getCurve is read through a reference. Holding a
    // reference instead could compare the curve with itself.
    const auto before = draw.getCurve();
    FakeServices::postParameterChange (30, 1);   // not one of the three: unchanged
    EXPECT_EQ (draw.getCurve(), before);

    state.values[16] = 100;   // gain 40 dB: the top of the curve lies on the top edge
    FakeServices::postParameterChange (16, 100);
    // 5 is what the marker formula gives for 0 dB: (1 - 60/60) * 269 + 5. Output raised above 0 dB
    // is held at that edge.
    EXPECT_FLOAT_EQ (draw.getCurve().getLast().y, 5.0f);
}

TEST (WidgetVolume, ThumbValueBubbleAndSend)
{
    FakeServices services;
    FakeModelState state;
    // The KR58 volume goes out on the controller found in this table entry, which is why 7 is
    // expected below.
    state.table[77] = 7;
    services.states[DEVICE_TYPE_KR58] = &state;
    services.deviceType = DEVICE_TYPE_KR58;

    PelVolumeComponent volume;
    EXPECT_EQ (volume.getBounds(), juce::Rectangle<int> (0, 0, 84, 33));
    EXPECT_EQ (volume.getThumb().getBounds(), juce::Rectangle<int> (0, 8, 15, 16));

    volume.setVolume (100.0f);
    // The bar is 84 wide and the thumb 15, so the thumb travels from 0 to 69. setVolume moves it
    // without sending.
    EXPECT_EQ (volume.getThumb().getX(), 69);
    EXPECT_TRUE (services.sent.empty());

    // Thumb dragged to x 34: 49, shown -0.24dB.
    widgettest::dragThrough (volume, { 75, 16 }, { { 41, 16 } });
    // The thumb centres on the mouse and does not keep the grab offset: 41 - 7 = 34, where keeping
    // the offset would give 35. The value is 34 * 100 / 69 = 49.3, cut to 49.
    EXPECT_EQ (volume.getThumb().getX(), 34);
    EXPECT_EQ (services.lastTip(), "-0.24dB");
    EXPECT_EQ (services.tips.back().placement, 2);
    EXPECT_EQ (services.sent.back().controller, 7);
    EXPECT_EQ (services.sent.back().value, 49);
    EXPECT_EQ (state.masterVolumes.back(), 49);

    // Double-click returns to 50, the 0 dB point, even away from the thumb. 50 * 69 / 100 = 34.5
    // also lands on x 34, so the position cannot tell 49 from 50; the sent value and the tip do.
    volume.mouseDoubleClick (mouseAt (volume, 2, 2));
    EXPECT_EQ (volume.getThumb().getX(), 34);
    EXPECT_EQ (services.sent.back().value, 50);
    EXPECT_EQ (services.lastTip(), "0.00dB");

    widgettest::dragThrough (volume, { 41, 16 }, { { -50, 16 } });
    EXPECT_EQ (volume.getThumb().getX(), 0);
    EXPECT_EQ (services.sent.back().value, 0);

    volume.setVolume (400.0f);   // a device value past the range stays on the track
    EXPECT_EQ (volume.getThumb().getX(), 69);
}

TEST (WidgetVolume, TvbSendsOnControllerSixtyFour)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_TVB550] = &state;
    services.deviceType = DEVICE_TYPE_TVB550;
    PelVolumeComponent volume;
    volume.setVolume (99.0f);
    // On this model the scale ends at 99, so 99 already reaches the end of the track; on a scale
    // of 100 it would stop at 68.
    EXPECT_EQ (volume.getThumb().getX(), 69);
    volume.applyVolume();
    EXPECT_EQ (services.sent.back().controller, 64);
    EXPECT_EQ (services.sent.back().value, 99);
}

TEST (WidgetVolume, EnteringTheBarResendsTheVolume)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58MK2] = &state;
    services.deviceType = DEVICE_TYPE_KR58MK2;
    PelVolumeComponent volume;
    volume.setVolume (30.0f);
    volume.mouseEnter (mouseAt (volume, 1, 1));
    // setVolume sends nothing, so the single message counted here comes from the mouse entering.
    ASSERT_EQ (services.sent.size(), 1u);
    EXPECT_EQ (services.sent[0].value, 30);
}
