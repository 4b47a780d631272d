// Patch level and send/return panels: shown values, bubbles, what they store and send.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/XErrors.h"
#include "widgets/PelPatchLevel.h"
#include "widgets/PelSendReturn.h"

using widgettest::FakeModelState;
using widgettest::FakeServices;
using widgettest::mouseAt;

namespace
{
// Drives the patch level and send/return panels through their setters and mouse handlers, then
// checks thumb positions, bubble texts, stored values and control changes. Where a test needs the
// program's services, a FakeServices object installs itself and records bubbles and sends, while a
// FakeModelState registered under a device type supplies controller numbers and records stores.
// The fakes are declared before the panel, so they are in place when it is built and still there
// when it is destroyed. LevelLog collects what PelPatchLevelComponent tells its listeners.
struct LevelLog : PelPatchLevelComponent::Listener
{
    void patchLevelChanged (PelPatchLevelComponent* p) override { values.push_back (p->getValue()); }
    std::vector<float> values;
};

// Presses the centre of a thumb and drags so that its left (or top) edge lands at target.
void dragThumbTo (juce::Component& panel, const juce::Component& thumb, int targetX, int targetY)
{
    // The grab offset cancels out because both ends halve the size in whole pixels: a thumb 61
    // high is pressed 30 below its top, and the pointer ends 30 below targetY. A target outside
    // the travel is allowed; the panel then stops the thumb at its end. One call makes one drag
    // event, so tests can count stores and sends per call.
    const auto c = thumb.getBounds().getCentre().toFloat();
    widgettest::dragThrough (panel, c,
                             { { (float) (targetX + thumb.getWidth() / 2), (float) (targetY + thumb.getHeight() / 2) } });
}
} // namespace

TEST (WidgetPatchLevelTvb, NotifiesOnlyOnWholeStepsAndKeepsTheExactValue)
{
    PelPatchLevelComponent panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 484, 280));
    panel.setValue (50.0f, false);
    EXPECT_EQ (panel.getThumb().getX(), 211);
    LevelLog log;
    panel.addListener (&log);

    const auto& t = panel.getThumb();
    const auto y = (float) t.getBounds().getCentreY();
    // The press lies 29 pixels right of the thumb's left edge at 211, so a pointer at x + 29 puts
    // that edge at x. Edges 212 to 214 give about 50.30, 50.61 and 50.91, all with the whole part
    // 50, so the listener hears nothing.
    panel.mouseDown (mouseAt (panel, { 240, y }, { 240, y }));
    for (int x : { 212, 213, 214 })
        panel.mouseDrag (mouseAt (panel, { (float) (x + 29), y }, { 240, y }, true));
    EXPECT_TRUE (log.values.empty());

    panel.mouseDrag (mouseAt (panel, { 215.0f + 29.0f, y }, { 240, y }, true));
    ASSERT_EQ (log.values.size(), 1u);
    // Four pixels from 211 at 3.28 pixels a unit give 50 + 4 / 3.28 = 51.2195. Reaching 51
    // triggers the call, but the value read is not rounded.
    EXPECT_NEAR (log.values[0], 51.2195f, 1.0e-3f);
    panel.mouseUp (mouseAt (panel, { 244, y }, { 240, y }, true));
}

TEST (WidgetPatchLevelTvb, DoubleClickAnywhereResetsToFifty)
{
    PelPatchLevelComponent panel;
    panel.setValue (150.0f, false);
    // On the scale of 3.28 pixels a unit, 375 is the place of 100 (211 + 50 x 3.28). The thumb
    // stops there while getValue still returns the 150 that was set.
    EXPECT_EQ (panel.getThumb().getX(), 375);
    EXPECT_FLOAT_EQ (panel.getValue(), 150.0f);

    LevelLog log;
    panel.addListener (&log);
    panel.mouseDoubleClick (mouseAt (panel, 5, 5));
    EXPECT_EQ (panel.getThumb().getX(), 211);
    EXPECT_EQ (log.values, (std::vector<float> { 50.0f }));
}

TEST (WidgetPatchLevel, SettersPlaceThumbsAndShowTheBubbleWithoutSending)
{
    FakeServices services;
    FakeModelState state;
    // With a model registered, the empty lists below show that the setters left it alone, not that
    // there was nothing to store into.
    services.states[DEVICE_TYPE_KR58] = &state;

    PelPatchLevelComponentKR58 panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 500, 247));
    EXPECT_EQ (panel.getMinThumb().getBounds(), juce::Rectangle<int> (104, 63, 30, 30));
    EXPECT_EQ (panel.getMaxThumb().getBounds(), juce::Rectangle<int> (104, 155, 30, 30));
    EXPECT_EQ (panel.getLevelThumb(), nullptr);

    // The travel runs from 63 to 395, which is 332 pixels for raw 0 to 100. The MIN bubble shows
    // half the raw value, so 100 reads 50.00.
    panel.setMinValue (100);
    EXPECT_EQ (panel.getMinThumb().getX(), 395);
    EXPECT_EQ (services.lastTip(), "50.00");
    // The MAX bubble starts at 51.00 for raw 0. Its thumb reaches the left end although MIN was
    // just set to the right end, so one does not block the other.
    panel.setMaxValue (0);
    EXPECT_EQ (panel.getMaxThumb().getX(), 63);
    EXPECT_EQ (services.lastTip(), "51.00");
    EXPECT_EQ (services.tips.back().owner, &panel.getMaxThumb());
    EXPECT_EQ (services.tips.back().placement, 2);
    EXPECT_TRUE (services.sent.empty());
    EXPECT_TRUE (state.stores.empty());

    panel.setMinValue (180);   // a device value past the range stays on the travel
    EXPECT_EQ (panel.getMinThumb().getX(), 395);
}

TEST (WidgetPatchLevel, DragStoresSendsAndShowsEveryStep)
{
    FakeServices services;
    FakeModelState state;
    // The fake table holds each index as its own value, so 21 in entry 75 tells a table lookup
    // from a fixed controller 75.
    state.table[75] = 21;   // the device reassigned the MIN controller
    services.states[DEVICE_TYPE_KR58MK2] = &state;

    PelPatchLevelComponentKR58MK2 panel;
    panel.setMinValue (0);
    // Edge 229 is 166 pixels from 63, half of the 332 pixel travel, hence raw 50 and the bubble
    // 25.00.
    dragThumbTo (panel, panel.getMinThumb(), 229, 63);
    ASSERT_EQ (state.stores.size(), 1u);
    EXPECT_EQ (state.stores[0].controller, 21);
    EXPECT_EQ (state.stores[0].value, 50);
    ASSERT_EQ (services.sent.size(), 1u);
    const auto& cc = services.sent[0];
    EXPECT_EQ (cc.channel, 1);
    EXPECT_EQ (cc.controller, 21);
    EXPECT_EQ (cc.value, 50);
    EXPECT_FALSE (cc.wake);
    EXPECT_EQ (cc.holdMs, 5);
    EXPECT_TRUE (cc.coalesce);
    EXPECT_EQ (services.lastTip(), "25.00");

    // Past the right end: the thumb stops and 100 goes out on every further step.
    const auto y = (float) panel.getMinThumb().getBounds().getCentreY();
    // The thumb now spans 229 to 259, so 244 is its centre. The two drags ask for edges 685 and
    // 705, both past 395. The second changes neither position nor value and is still sent, which
    // takes the count from 1 to 3.
    panel.mouseDown (mouseAt (panel, { 244, y }, { 244, y }));
    panel.mouseDrag (mouseAt (panel, { 700, y }, { 244, y }, true));
    panel.mouseDrag (mouseAt (panel, { 720, y }, { 244, y }, true));
    EXPECT_EQ (panel.getMinThumb().getX(), 395);
    EXPECT_EQ (services.sent.back().value, 100);
    EXPECT_EQ (services.sent.size(), 3u);
}

TEST (WidgetPatchLevel, PressBetweenThumbsMovesNothing)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58] = &state;
    PelPatchLevelComponentKR58 panel;

    // The MIN thumb ends at y 93 and MAX starts at 155, so a press at 120 grabs neither. A panel
    // that made a thumb jump to the pointer would fail here.
    widgettest::dragThrough (panel, { 150, 120 }, { { 300, 120 } });
    EXPECT_TRUE (services.sent.empty());
    EXPECT_EQ (panel.getMinThumb().getX(), 104);
}

TEST (WidgetPatchLevel, LevelSliderShowsDecibels)
{
    FakeServices services;
    PelPatchLevelComponentKR212 panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 569, 394));
    ASSERT_NE (panel.getLevelThumb(), nullptr);
    EXPECT_EQ (panel.getLevelThumb()->getBounds(), juce::Rectangle<int> (104, 234, 30, 30));

    // No model state is registered in this test; placing the thumb and showing the bubble work
    // without one. Raw 50 is the 0 dB middle, and the 50 steps below it cover 12 dB.
    panel.setLevelValue (50);
    EXPECT_EQ (services.lastTip(), "0.00");
    panel.setLevelValue (0);
    EXPECT_EQ (services.lastTip(), "-12.00");
    EXPECT_EQ (panel.getLevelThumb()->getX(), 93);

    PelPatchLevelComponentKR580MK2 kr580;
    EXPECT_EQ (kr580.getBounds(), juce::Rectangle<int> (0, 0, 569, 305));
    PelPatchLevelComponentKR916 kr916;
    EXPECT_EQ (kr916.getBounds(), juce::Rectangle<int> (0, 0, 569, 305));
    EXPECT_EQ (kr916.getPositionToggle(), nullptr);
}

TEST (WidgetPatchLevel, PositionSwitchSendsPostAsZero)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR212] = &state;
    PelPatchLevelComponentKR212 panel;

    auto* toggle = const_cast<PelToggleLanguage*> (panel.getPositionToggle());
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getBounds(), juce::Rectangle<int> (130, 328, 300, 30));

    // The switch is inverted: value 1 leaves it off, and switching it on sends 0.
    panel.setPositionValue (1);
    EXPECT_FALSE (toggle->getToggleState());
    EXPECT_TRUE (services.sent.empty());

    // triggerClick only posts a message, so the click takes effect once the message loop has run.
    // Without the wait below, nothing would have been sent yet.
    toggle->triggerClick();
    ASSERT_TRUE (waits::postedMessagesRan());
    ASSERT_EQ (services.sent.size(), 1u);
    EXPECT_EQ (services.sent[0].controller, 77);
    EXPECT_EQ (services.sent[0].value, 0);
    EXPECT_EQ (state.stores.back().value, 0);
    EXPECT_TRUE (services.tips.empty());
}

TEST (WidgetPatchLevel, PanelDeletedByTheStoreIsNotTouchedAgain)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58] = &state;
    auto panel = std::make_unique<PelPatchLevelComponentKR58>();
    // The panel dies in the store call, inside its own mouseDrag. The send and the bubble must
    // therefore come after the store and be skipped once the panel is gone.
    state.onStore = [&] (int, int) { panel.reset(); };   // a listener of notification 32 rebuilds the editor

    auto& p = *panel;
    const auto c = p.getMinThumb().getBounds().getCentre().toFloat();
    p.mouseDown (mouseAt (p, c, c));
    // The reference dangles after this call, so no mouseUp may follow. That rules out dragThumbTo
    // here, as it ends with a release.
    p.mouseDrag (mouseAt (p, c.translated (40, 0), c, true));
    EXPECT_EQ (panel, nullptr);
    EXPECT_TRUE (services.sent.empty());
    EXPECT_TRUE (services.tips.empty());
}

namespace
{
/** The picture a thumb of the panel shows. */
juce::Image shownPicture (const juce::Component* thumb)
{
    // juce::Image compares by shared pixel data, not by pixels, so the test asks whether the thumb
    // holds the very same picture again. Two null images are equal, so a thumb of another type
    // fails the "lit" checks instead of slipping through.
    auto* image = dynamic_cast<const juce::ImageComponent*> (thumb);
    return image != nullptr ? image->getImage() : juce::Image();
}
} // namespace

// Hover, press and release with a real pointer: once the pointer leaves the panel, no thumb
// stays lit.
TEST (WidgetPatchLevel, ThumbLosesItsLitLookWhenThePointerLeavesThePanel)
{
    testsupport::ignoreXErrorsLikeTheApplication();
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58] = &state;
    services.states[DEVICE_TYPE_KR916] = &state;

    PelPatchLevelComponentKR58 kr58;
    PelPatchLevelComponentKR916 kr916;
    for (PelPatchLevelPanel* panel : std::initializer_list<PelPatchLevelPanel*> { &kr58, &kr916 })
    {
        SCOPED_TRACE (panel->getName());
        juce::Component window;
        window.setBounds (0, 0, panel->getWidth() + 200, panel->getHeight() + 200);
        // The window does not own the panel, which outlives it. The margin of 100 pixels keeps the
        // point (20, 20) outside the panel.
        window.addAndMakeVisible (*panel);
        panel->setTopLeftPosition (100, 100);
        window.addToDesktop (0);
        window.setVisible (true);

        for (const auto* thumb : { &panel->getMinThumb(), &panel->getMaxThumb(), panel->getLevelThumb() })
        {
            if (thumb == nullptr)
                continue;
            const auto plain = shownPicture (thumb);
            // Thumb bounds are relative to the panel, but the pointer position is given in the
            // window: the KR58 MIN centre (119, 78) becomes (219, 178).
            const auto onThumb = thumb->getBounds().getCentre() + panel->getPosition();

            testsupport::peerMouse (window, { 20, 20 }, false, 1000);
            testsupport::peerMouse (window, onThumb, false);
            EXPECT_NE (shownPicture (thumb), plain) << "lit under the pointer";
            testsupport::peerMouse (window, onThumb, true);
            testsupport::peerMouse (window, onThumb, false);
            EXPECT_NE (shownPicture (thumb), plain) << "lit after the click";

            testsupport::peerMouse (window, { 20, 20 }, false);
            EXPECT_EQ (shownPicture (thumb), plain) << "the pointer left the panel";
        }
        window.removeFromDesktop();
        window.removeChildComponent (panel);
    }
    EXPECT_TRUE (services.sent.empty()) << "clicks without a drag send nothing";
}

TEST (WidgetSendReturn, SettersPlaceThumbsWithoutBubbles)
{
    FakeServices services;
    PelSendReturnComponentKR58 panel;
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 426, 355));
    EXPECT_EQ (panel.getSendThumb().getBounds(), juce::Rectangle<int> (107, 33, 30, 61));
    EXPECT_EQ (panel.getReturnThumb().getX(), 220);

    // The scale is upside down: 212 pixels from 245 (raw 0) up to 33 (raw 100), so 50 gives 245 -
    // 106 = 139. The order matters: 130 follows 50 and -4 follows 130, so a value that was ignored
    // instead of limited would leave the thumb at the previous place.
    const std::pair<int, int> cases[] = { { 100, 33 }, { 0, 245 }, { 50, 139 }, { 130, 33 }, { -4, 245 } };
    for (auto [raw, y] : cases)
    {
        panel.setSendValue (raw);
        EXPECT_EQ (panel.getSendThumb().getY(), y) << raw;
    }
    EXPECT_TRUE (services.tips.empty());
    EXPECT_TRUE (services.sent.empty());

    PelSendReturnComponent shared;
    EXPECT_EQ (shared.getBounds(), juce::Rectangle<int> (0, 0, 377, 355));
    EXPECT_EQ (shared.getSendThumb().getX(), 117);
    EXPECT_EQ (shared.getReturnThumb().getX(), 258);
    EXPECT_EQ (shared.getModeToggle(), nullptr);
}

TEST (WidgetSendReturn, DragSendsRawValueAndShowsDecibelsLeft)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58MK2] = &state;
    PelSendReturnComponentKR58MK2 panel;
    panel.setReturnValue (0);

    const auto& thumb = panel.getReturnThumb();
    dragThumbTo (panel, thumb, thumb.getX(), 0);
    EXPECT_EQ (thumb.getY(), 33);
    EXPECT_EQ (services.sent.back().controller, 73);
    EXPECT_EQ (services.sent.back().value, 100);
    EXPECT_EQ (services.lastTip(), "15.00dB");
    EXPECT_EQ (services.tips.back().placement, 4);

    // Edge 34 is 211 of 212 pixels up, or 99.53, and goes out as 99. The bubble shows 211 / 212 x
    // 30 - 15 = 14.86 dB, whereas 99 whole steps would read 14.70, so the text follows the
    // position and not the sent value.
    dragThumbTo (panel, thumb, thumb.getX(), 34);
    EXPECT_EQ (services.sent.back().value, 99);
    EXPECT_EQ (services.lastTip(), "14.86dB");

    dragThumbTo (panel, thumb, thumb.getX(), 139);
    EXPECT_EQ (services.sent.back().value, 50);
    EXPECT_EQ (services.lastTip(), "0.00dB");

    dragThumbTo (panel, thumb, thumb.getX(), 400);
    EXPECT_EQ (thumb.getY(), 245);
    EXPECT_EQ (services.sent.back().value, 0);
    EXPECT_EQ (services.lastTip(), "-15.00dB");
    EXPECT_EQ (state.stores.back().controller, 73);
}

TEST (WidgetSendReturn, DoubleClickOnAThumbResetsToTheMiddle)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58] = &state;
    PelSendReturnComponentKR58 panel;
    panel.setSendValue (100);

    panel.mouseDoubleClick (mouseAt (panel, 5, 5));   // not on a thumb
    EXPECT_TRUE (services.sent.empty());

    const auto c = panel.getSendThumb().getBounds().getCentre().toFloat();
    // Only a double click on a thumb resets it here, unlike PelPatchLevelComponent, which resets
    // from anywhere. The reset also stores nothing silently: it sends 50 once and shows the
    // bubble.
    panel.mouseDoubleClick (mouseAt (panel, c.x, c.y));
    EXPECT_EQ (panel.getSendThumb().getY(), 139);
    ASSERT_EQ (services.sent.size(), 1u);
    EXPECT_EQ (services.sent[0].controller, 72);
    EXPECT_EQ (services.sent[0].value, 50);
    EXPECT_EQ (services.lastTip(), "0.00dB");
}

TEST (WidgetSendReturn, SwitchSendsBranchAsOne)
{
    FakeServices services;
    FakeModelState state;
    services.states[DEVICE_TYPE_KR58] = &state;
    PelSendReturnComponentKR58 panel;
    auto* toggle = const_cast<PelToggle*> (panel.getModeToggle());
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getBounds(), juce::Rectangle<int> (318, 160, 60, 60));

    panel.setBranchMode (0);
    EXPECT_FALSE (toggle->getToggleState());
    EXPECT_TRUE (services.sent.empty());

    // On is sent as 1 here, the opposite of the position switch on the patch level panel.
    toggle->triggerClick();
    ASSERT_TRUE (waits::postedMessagesRan());
    ASSERT_EQ (services.sent.size(), 1u);
    EXPECT_EQ (services.sent[0].controller, 74);
    EXPECT_EQ (services.sent[0].value, 1);
    EXPECT_TRUE (services.tips.empty());
}

TEST (WidgetSendReturn, SharedPanelStoresIntoTheConnectedModelOnly)
{
    FakeServices services;
    FakeModelState kr916, kr580;
    // Different table entries show whose table was used: 40 for one model, 41 for the other, 72
    // for a fixed number.
    kr916.table[72] = 40;
    kr580.table[72] = 41;
    services.states[DEVICE_TYPE_KR916] = &kr916;
    services.states[DEVICE_TYPE_KR580MK2] = &kr580;
    PelSendReturnComponent panel;

    // The type changes after the panel was built, so the panel has to look up the connected model
    // when the drag happens.
    services.deviceType = DEVICE_TYPE_KR916;
    dragThumbTo (panel, panel.getSendThumb(), 117, 139);
    ASSERT_EQ (services.sent.size(), 1u);
    EXPECT_EQ (services.sent[0].controller, 40);
    EXPECT_EQ (kr916.stores.size(), 1u);

    // An unknown model gets nothing stored and nothing sent: device and state stay in step.
    services.deviceType = DEVICE_TYPE_KR58;
    dragThumbTo (panel, panel.getSendThumb(), 117, 100);
    EXPECT_EQ (services.sent.size(), 1u);
    EXPECT_TRUE (kr580.stores.empty());
}
