/*
 * Turns the calls arriving through PFileUtility's callback slots into CallbackEvent values in one
 * mutex-guarded list. The static callbacks copy the data behind their pointers at once, then add
 * stamps the calling thread, appends the event and wakes waiters. A test clears the log, calls
 * registerAll, starts a load, waits for it and then checks a snapshot. registerNone detaches the
 * slots again.
 */
#pragma once

// Records what the loading module's callbacks receive, from whichever thread calls them.

#include "models/ModelInfoRecord.h"
#include "models/PFileUtility.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace modeltest
{
/** One callback call. */
struct CallbackEvent
{
    enum Kind
    {
        NamInfo,
        NamEnd,
        NamFailed,
        ImageInfo,
        ImageEnd,
        DeepInfo,
        DeepEnd
    };

    Kind kind;
    std::string threadName;   ///< "" when not on a juce::Thread
    bool onMessageThread;
    ModelInfoRecord record;   ///< info calls
    // Own copies of kToneImageLength values each, so they stay valid after the callback's buffers
    // are reused or freed.
    std::vector<float> first; ///< end calls
    std::vector<float> second;
    float gain = 0.0f;
    bool gainGiven = false;
    std::string reason;       ///< failure calls
};

/** The process-wide log (the callbacks are plain function pointers). */
class CallbackLog
{
public:
    // The local static is built once, on first use, even if two threads arrive together.
    static CallbackLog& get()
    {
        static CallbackLog log;
        return log;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        events.clear();
    }

    // Returns a copy taken under the lock, so a test can walk it while another thread is still
    // adding events.
    std::vector<CallbackEvent> snapshot()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return events;
    }

    /** Waits until an event of the kind has been logged; false after the timeout. */
    bool waitFor (CallbackEvent::Kind kind, int timeoutMs = 120000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        // The condition is tested before the first wait and after each wake, so an event logged
        // earlier counts at once and one of another kind keeps the wait going. Clear the log
        // first, or an old event of the same kind satisfies it.
        return changed.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] {
            for (const auto& e : events)
                if (e.kind == kind)
                    return true;
            return false;
        });
    }

    void add (CallbackEvent event)
    {
        // This must run on the thread that made the callback, since both thread fields describe
        // the current thread.
        if (auto* thread = juce::Thread::getCurrentThread())
            event.threadName = thread->getThreadName().toStdString();
        event.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        {
            // The inner scope releases the mutex before notify_all, so a woken waiter can take it
            // straight away.
            const std::lock_guard<std::mutex> lock (mutex);
            events.push_back (std::move (event));
        }
        changed.notify_all();
    }

    /** Registers every callback of the module. */
    static void registerAll()
    {
        PFileUtility::setNamInfoCallBack (&onInfo<CallbackEvent::NamInfo>);
        PFileUtility::setLoadNamEndCallBack (&onToneEnd<CallbackEvent::NamEnd>);
        PFileUtility::setNamRenderFailedCallBack (&onFailed);
        PFileUtility::setLoadImageInfoCallBack (&onInfo<CallbackEvent::ImageInfo>);
        PFileUtility::setLoadImageEndCallBack (&onToneEnd<CallbackEvent::ImageEnd>);
        PFileUtility::setLoadDeepImageInfoCallBack (&onInfo<CallbackEvent::DeepInfo>);
        PFileUtility::setLoadDeepImageEndCallBack (&onDeepEnd);
    }

    /** Clears every callback slot. */
    static void registerNone()
    {
        PFileUtility::setNamInfoCallBack (nullptr);
        PFileUtility::setLoadNamEndCallBack (nullptr);
        PFileUtility::setNamRenderFailedCallBack (nullptr);
        PFileUtility::setLoadImageInfoCallBack (nullptr);
        PFileUtility::setLoadImageEndCallBack (nullptr);
        PFileUtility::setLoadDeepImageInfoCallBack (nullptr);
        PFileUtility::setLoadDeepImageEndCallBack (nullptr);
    }

    // The slots take plain function pointers with no user data, so the kind is a template argument
    // and each slot gets its own function.
    template <CallbackEvent::Kind kind>
    static void onInfo (const ModelInfoRecord* info)
    {
        // The record is copied by value; info must not be null.
        CallbackEvent event { kind, {}, false, *info, {}, {} };
        get().add (std::move (event));
    }

    template <CallbackEvent::Kind kind>
    static void onToneEnd (const float* first, const float* second, const float* gain)
    {
        CallbackEvent event { kind, {}, false, {}, std::vector<float> (first, first + kToneImageLength),
                              std::vector<float> (second, second + kToneImageLength) };
        // The gain comes as a pointer and is read during the call; gainGiven tells a delivered 0
        // from an absent gain.
        event.gain = *gain;
        event.gainGiven = true;
        get().add (std::move (event));
    }

    static void onDeepEnd (const float* first, const float* second)
    {
        // This callback has no gain argument, so gainGiven stays false.
        CallbackEvent event { CallbackEvent::DeepEnd, {}, false, {}, std::vector<float> (first, first + kToneImageLength),
                              std::vector<float> (second, second + kToneImageLength) };
        get().add (std::move (event));
    }

    static void onFailed (const ModelInfoRecord* info, const char* reason)
    {
        CallbackEvent event { CallbackEvent::NamFailed, {}, false, *info, {}, {} };
        // Copies the text; reason must not be null, because std::string cannot be built from a
        // null pointer.
        event.reason = reason;
        get().add (std::move (event));
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CallbackEvent> events;
};

/** Kinds of the logged events in order. */
inline std::vector<CallbackEvent::Kind> kinds (const std::vector<CallbackEvent>& events)
{
    std::vector<CallbackEvent::Kind> result;
    for (const auto& e : events)
        result.push_back (e.kind);
    return result;
}
} // namespace modeltest
