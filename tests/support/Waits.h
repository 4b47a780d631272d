#pragma once

/*  The waits of the tests. Tests run on the message thread, so a wait keeps its loop turning
    until what it waits for has happened; each gives up after one common deadline, long enough
    for a loaded machine, and returns whether it happened (check it: ASSERT_TRUE names the wait
    that failed). Message thread only.

    waits::until (done)              a condition the test states: a reply, a call, a value.
    waits::postedMessagesRan()       the messages posted so far (callAsync, a button's
                                     triggerClick, the bus's notifications) were handled.
    waits::messagesRanInTurn (n)     n messages posted one after another were handled: the
                                     message thread answers.
    waits::untilWithoutMessages (done)
                                     a condition another thread reaches by itself, while what
                                     is posted meanwhile stays queued.
    waits::handOversRan (delayMs)    the program's hand-overs (protocolbus::later) due within
                                     delayMs from now ran: a reply's 1 ms hand-over by default,
                                     or a step the program takes a named period later.
    waits::deviceMessagesTakenIn (device, n)
                                     the program's input returned from n messages of a
                                     simulated device (what it hands over is queued).
    waits::timersRan (periodMs)      the framework timers due within periodMs from now ran: a
                                     page's gathering timer, an editor's deferred refresh.
    waits::delayedCallsRan (delayMs) the program's calls delayed by at least delayMs from now
                                     ran: a page's step, the progress panel's end.
    waits::sentAndAnswered (engine, ports)
                                     the engine's queue drained and what the replies handed
                                     over ran, twice in a row with nothing sent in between
                                     (the simulated ports tell what was sent).
    waits::gatheredSentAndAnswered (engine, ports, periodMs)
                                     what a page gathers for periodMs went out, then as above.
    waits::runFor (ms)               a span a scenario lets pass (polls, a hold), never a wait
                                     for an effect.
    waits::check (happened, what)    for harnesses that cannot return a wait's result (a
                                     destructor, a maker): a wait that ran out fails the test.

    TestEngine::sentAndAnswered and the harnesses' sentAndAnswered / gatheredSentAndAnswered
    pass their engine and ports on.

    A check that nothing happens first waits until the period that would bring it has run
    (handOversRan or timersRan with the program's own period), then looks. Periods are read
    from the program (PelMidiTransmissionBase::exportStepMs, KrSettingsPage::pendingTimerMs,
    PedalValuePanel::valueSendMs, the TVB-550's loadAckStepDelayMs), never copied.
*/

#include <juce_events/juce_events.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "demo/SimDevice.h"
#include "protocol/Bus.h"
#include "transport/PEL_MIDI_IO.h"

namespace waits
{
/** The deadline of every wait: far beyond what the effects take on an idle machine (a few
    milliseconds to a second) and beyond a full read-out on two cores shared with busy loops and
    other tests, so only something that never comes reaches it. */
inline constexpr int deadlineMs = 60000;

/** Step of the message loop while waiting. */
inline constexpr int stepMs = 2;

/** Runs the message loop until `done` is true; returns `done()` when the deadline passes first. */
[[nodiscard]] inline bool until (const std::function<bool()>& done, int timeoutMs = deadlineMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (stepMs);
    }

    return true;
}

/** Waits for `done` without handling any message: what is posted meanwhile stays queued (a
    state another thread reaches by itself, before the message thread comes to what it posted). */
[[nodiscard]] inline bool untilWithoutMessages (const std::function<bool()>& done, int timeoutMs = deadlineMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return done();
        juce::Thread::sleep (stepMs);
    }
    return true;
}

/** Messages are handled in the order they were posted: once one posted now has run, every
    message posted before it has. */
[[nodiscard]] inline bool postedMessagesRan (int timeoutMs = deadlineMs)
{
    auto ran = std::make_shared<bool> (false);   // shared: after a time-out the message still runs
    juce::MessageManager::callAsync ([ran] { *ran = true; });
    return until ([ran] { return *ran; }, timeoutMs);
}

/** `count` messages, each posted once the one before it ran, were handled: a message thread
    that answers (while work elsewhere is held, say). */
[[nodiscard]] inline bool messagesRanInTurn (int count)
{
    for (int i = 0; i < count; ++i)
        if (! postedMessagesRan())
            return false;
    return true;
}

/** The program's input returned from `count` messages `device` sent since its logs were last
    cleared: what it handed on from them is queued (followed by sentAndAnswered, what they
    bring has happened). */
[[nodiscard]] inline bool deviceMessagesTakenIn (const sim::SimDevice& device, size_t count, int timeoutMs = deadlineMs)
{
    return until ([&device, count] { return (size_t) device.handledCount() >= count; }, timeoutMs);
}

/** Hand-overs run in the order they fall due, so once one due `delayMs` from now has run,
    everything due before it has. A hand-over left waiting when the process ends keeps its
    framework timer, which the sanitizer build reports as a leak: tests end with this. */
[[nodiscard]] inline bool handOversRan (int delayMs = protocolbus::handOverMs, int timeoutMs = deadlineMs)
{
    auto ran = std::make_shared<bool> (false);
    protocolbus::later (delayMs, [ran] { *ran = true; });
    return until ([ran] { return *ran; }, delayMs + timeoutMs);
}

/** Framework timers run in the order they fall due, so a timer started now with `periodMs`
    runs after every timer due before it, however late the loop gets to them. */
[[nodiscard]] inline bool timersRan (int periodMs, int timeoutMs = deadlineMs)
{
    auto ran = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (periodMs, [ran] { *ran = true; });
    return until ([ran] { return *ran; }, periodMs + timeoutMs);
}

/** The program's calls delayed by at least `delayMs` from now ran (callAfterAtLeast: a page's
    step, the progress panel's end, a banner's time). Such a call re-arms its framework timer
    until its time is really over, so a timer started now with the same period may run first:
    this waits out the time itself, then for the timers due within `delayMs` after that, which
    includes any the call has still armed (each is armed for no longer than the time left). */
[[nodiscard]] inline bool delayedCallsRan (int delayMs, int timeoutMs = deadlineMs)
{
    const auto due = juce::Time::getMillisecondCounterHiRes() + delayMs;
    return until ([due] { return juce::Time::getMillisecondCounterHiRes() >= due; }, delayMs + timeoutMs)
           && timersRan (delayMs + 1, timeoutMs);
}

namespace detail
{
/** Rounds of: the queue drains, the replies' hand-overs and the deferred refreshes they start
    run; done after two rounds in a row that left the queue empty and (when `sent` is given)
    sent nothing: an answer's hand-over may send, or hand over again. */
[[nodiscard]] inline bool quietRounds (juce::PEL_MIDI_IO& engine, const std::function<int()>& sent, int firstTimersMs,
                                       int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    const auto left = [end] { return juce::jmax (1, (int) (end - juce::Time::getMillisecondCounterHiRes())); };
    const auto queueEmpty = [&engine] { return engine.getQueueLength() == 0; };

    int timersMs = firstTimersMs;
    for (int quiet = 0; quiet < 2;)
    {
        const int before = sent ? sent() : 0;
        if ((timersMs > 0 && ! timersRan (timersMs, left())) || ! until (queueEmpty, left())
            || ! handOversRan (protocolbus::handOverMs, left()) || ! timersRan (protocolbus::handOverMs, left()))
            return false;
        timersMs = 0;

        if (queueEmpty() && (sent ? sent() : 0) == before)
            ++quiet;
        else if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        else
            quiet = 0;
    }
    return true;
}
} // namespace detail

/** The engine sent everything queued, the answers came, and what they handed to the message
    thread ran, with what that queued in turn. */
[[nodiscard]] inline bool sentAndAnswered (juce::PEL_MIDI_IO& engine, int timeoutMs = deadlineMs)
{
    return detail::quietRounds (engine, {}, 0, timeoutMs);
}

/** As above, also counting what reached the simulated devices, so a message sent and done
    within one round is not missed. */
[[nodiscard]] inline bool sentAndAnswered (juce::PEL_MIDI_IO& engine, sim::SimPortLayer& ports,
                                           int timeoutMs = deadlineMs)
{
    return detail::quietRounds (engine, [&ports] { return ports.receivedCount(); }, 0, timeoutMs);
}

/** What a page gathers for `periodMs` (the program's period, such as
    KrSettingsPage::pendingTimerMs) went out, then everything was sent and answered. */
[[nodiscard]] inline bool gatheredSentAndAnswered (juce::PEL_MIDI_IO& engine, sim::SimPortLayer& ports, int periodMs,
                                                   int timeoutMs = deadlineMs)
{
    return detail::quietRounds (engine, [&ports] { return ports.receivedCount(); }, periodMs, timeoutMs);
}

/** What a wait that ran out does where its caller cannot return the result: the test
    programs' main makes it fail the running test; elsewhere (the benchmarks) it is printed. */
inline std::function<void (const char*)>& failureReport()
{
    static std::function<void (const char*)> report = [] (const char* what)
    { std::fprintf (stderr, "Wait ran out: %s\n", what); };
    return report;
}

/** Reports `what` did not happen when `happened` is false; returns `happened`. */
inline bool check (bool happened, const char* what)
{
    if (! happened)
        failureReport() (what);
    return happened;
}

/** Runs the message loop for `ms`: a span the scenario needs (several polls, a hold the
    device sees), never a wait for an effect. */
inline void runFor (int ms)
{
    (void) until ([] { return false; }, ms);
}
} // namespace waits
