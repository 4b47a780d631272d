// The one listener rule every widget follows: last added first, no duplicates, and safe
// when a listener removes others or deletes the widget.

#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "widgets/PelKnob.h"

namespace
{
// Several recorders share one log by reference, so the ids in it give the order of calls across
// listeners. The log has to outlive them.
struct Recorder : PelKnob::Listener
{
    Recorder (std::vector<int>& log, int id) : log (log), id (id) {}

    void knobValueChanged (PelKnob* k) override
    {
        // The id is logged before the callback runs, because the callback may delete the knob.
        // After it returns, k may dangle and is not used again.
        log.push_back (id);
        if (onChange)
            onChange (k);
    }
    void knobMouseEnter (PelKnob*) override {}

    std::vector<int>& log;
    int id;
    // Left empty by default. The check before the call matters, since calling an empty
    // std::function throws.
    std::function<void (PelKnob*)> onChange;
};
} // namespace

TEST (WidgetListeners, LastAddedIsCalledFirst)
{
    PelKnob knob;
    std::vector<int> log;
    Recorder a (log, 1), b (log, 2), c (log, 3);
    knob.addListener (&a);
    knob.addListener (&b);
    knob.addListener (&c);

    // Listeners run inside setValue, so the log can be checked as soon as it returns.
    knob.setValue (10.0f, true);
    EXPECT_EQ (log, (std::vector<int> { 3, 2, 1 }));
}

TEST (WidgetListeners, DuplicateAndNullRegistrationsAreIgnored)
{
    PelKnob knob;
    std::vector<int> log;
    Recorder a (log, 1);
    knob.addListener (&a);
    knob.addListener (&a);
    knob.addListener (nullptr);

    knob.setValue (10.0f, true);
    EXPECT_EQ (log, (std::vector<int> { 1 }));

    // One removal is enough after two registrations, which shows the duplicate was not stored.
    knob.removeListener (&a);
    knob.removeListener (&a);   // not there any more: nothing happens
    // A different value than before, so the silence cannot be put down to an unchanged value.
    knob.setValue (11.0f, true);
    EXPECT_EQ (log.size(), 1u);
}

TEST (WidgetListeners, ARemovedListenerIsNotCalledLaterInThePassAndNoneTwice)
{
    PelKnob knob;
    std::vector<int> log;
    Recorder a (log, 1), b (log, 2), c (log, 3);
    knob.addListener (&a);
    knob.addListener (&b);
    knob.addListener (&c);
    // c runs first and removes b, the next in line. The list shrinks from a, b, c to a, c, so an
    // index that simply counts down from 2 to 1 would land on c again. The pass has to check its
    // position against the new size.
    c.onChange = [&] (PelKnob* k) { k->removeListener (&b); };

    knob.setValue (10.0f, true);
    EXPECT_EQ (log, (std::vector<int> { 3, 1 }));
}

TEST (WidgetListeners, ListenersRemovingThemselvesStillLetThePassReachTheFirst)
{
    PelKnob knob;
    std::vector<int> log;
    Recorder a (log, 1), b (log, 2), c (log, 3);
    knob.addListener (&a);
    knob.addListener (&b);
    knob.addListener (&c);
    // The list drops from three entries to none during the first callback. The next position, 1,
    // no longer exists, so the size must be read again before the next access.
    c.onChange = [&] (PelKnob* k) { k->removeListener (&c); k->removeListener (&b); k->removeListener (&a); };

    knob.setValue (10.0f, true);
    EXPECT_EQ (log, (std::vector<int> { 3 }));   // the list is empty: the pass ends
}

TEST (WidgetListeners, AListenerAddedDuringAPassWaitsForTheNext)
{
    PelKnob knob;
    std::vector<int> log;
    Recorder a (log, 1), late (log, 9);
    knob.addListener (&a);
    // The pass runs from the newest listener to the oldest, so one appended during it lies behind
    // the current position. In the second pass late runs first, then a adds it again, which is
    // ignored as a duplicate.
    a.onChange = [&] (PelKnob* k) { k->addListener (&late); };

    knob.setValue (10.0f, true);
    EXPECT_EQ (log, (std::vector<int> { 1 }));
    knob.setValue (11.0f, true);
    EXPECT_EQ (log, (std::vector<int> { 1, 9, 1 }));
}

TEST (WidgetListeners, DeletingTheWidgetInACallbackStopsThePass)
{
    auto knob = std::make_unique<PelKnob>();
    std::vector<int> log;
    Recorder a (log, 1), b (log, 2);
    knob->addListener (&a);
    knob->addListener (&b);
    // b was added last and runs first, so the knob is gone before a's turn. setValue is still on
    // the stack at that point and has to notice the deletion without reading its own members.
    b.onChange = [&] (PelKnob*) { knob.reset(); };

    knob->setValue (10.0f, true);   // must not touch the deleted knob (ASan would report it)
    EXPECT_EQ (log, (std::vector<int> { 2 }));
    EXPECT_EQ (knob, nullptr);
}

TEST (WidgetListeners, DeletingTheWidgetDuringADragIsSafe)
{
    auto knob = std::make_unique<PelKnob>();
    knob->setSize (50, 50);
    knob->setDragMode (0);
    std::vector<int> log;
    Recorder a (log, 1);
    knob->addListener (&a);
    a.onChange = [&] (PelKnob*) { knob.reset(); };

    // A plain reference is needed because the callback empties the unique_ptr in the middle of
    // mouseDrag. Once that call returns, k dangles and must not be used.
    auto& k = *knob;
    k.mouseDown (widgettest::mouseAt (k, 10, 10));
    // 20 pixels to the right change the value by 10 units, which triggers the callback. Both the
    // notification and the drag handler around it have to stop there.
    k.mouseDrag (widgettest::mouseAt (k, { 30, 10 }, { 10, 10 }, true));
    EXPECT_EQ (knob, nullptr);
    EXPECT_EQ (log.size(), 1u);
}

TEST (WidgetListeners, AWidgetWithoutListenersStillWorks)
{
    PelKnob knob;
    // Asking for a notification with an empty list must still snap and store the value.
    knob.setValue (42.6f, true);
    EXPECT_FLOAT_EQ (knob.getValue(), 43.0f);
}
