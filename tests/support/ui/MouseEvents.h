#pragma once

// Mouse events for driving components as a user would, in the component's own coordinates
// (the components under test are not on screen).

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>

#include "support/Waits.h"

namespace testsupport
{
/** An event on c at pos, pressed at down. */
inline juce::MouseEvent mouse (juce::Component& c, juce::Point<int> pos, juce::Point<int> down, bool dragged = false,
                               juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, pos.toFloat(), mods, juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &c, &c, now,
                             down.toFloat(), now, 1, dragged);
}

/** A press and a release at the same point (a click). */
inline void click (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = {})
{
    c.mouseDown (mouse (c, p, p, false, mods));
    c.mouseUp (mouse (c, p, p, false, mods));
}

/** Clicks a button as a shortcut key would: the click is a posted message, so this waits until
    it has been handled, then until the work the click handed to the message thread has run. */
inline void triggerClickAndWait (juce::Button& b)
{
    b.triggerClick();
    EXPECT_TRUE (waits::postedMessagesRan()) << "the click was not handled";
    EXPECT_TRUE (waits::handOversRan()) << "what the click handed over did not run";
}

/** A press at from, drags through the points, a release at the last. */
inline void drag (juce::Component& c, juce::Point<int> from, std::initializer_list<juce::Point<int>> path)
{
    c.mouseDown (mouse (c, from, from));
    auto last = from;
    for (auto p : path)
    {
        c.mouseDrag (mouse (c, p, from, true));
        last = p;
    }
    c.mouseUp (mouse (c, last, from, true));
}

/** The centre of a child in its parent's coordinates. */
inline juce::Point<int> centreOf (const juce::Component* c)
{
    return c->getBounds().getCentre();
}

/** The pointer at p with the left button down or up, delivered to the window's peer, so the
    framework finds the component under the pointer and sends it what a user's mouse makes
    it receive (enter, exit, move, press, drag, release). */
inline void peerMouse (juce::Component& top, juce::Point<int> p, bool leftDown, juce::int64 msLater = 10)
{
    auto* peer = top.getPeer();
    ASSERT_NE (peer, nullptr);
    static juce::int64 time = juce::Time::currentTimeMillis();
    time += msLater;
    const juce::ModifierKeys buttons (leftDown ? juce::ModifierKeys::leftButtonModifier : 0);
    juce::ModifierKeys::currentModifiers = buttons;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), buttons,
                            juce::MouseInputSource::defaultPressure, 0.0f, time);
}

/** A left click delivered to the window's peer, so the framework picks the component under
    the pointer as it does for a user's click. */
inline void peerClick (juce::Component& top, juce::Point<int> p)
{
    peerMouse (top, p, false, 1000); // never a double click
    peerMouse (top, p, true);
    peerMouse (top, p, false);
}
} // namespace testsupport
