#pragma once

// Records every bus notification with a copy of its payload, for assertions.

#include <juce_core/juce_core.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "support/Waits.h"
#include "transport/PelMessageManager.h"

namespace sim
{
/** One recorded notification. */
struct BusEntry
{
    bool isText = false;           ///< text notification (else integer id)
    int id = 0;                    ///< integer id (0 for text notifications)
    juce::String text;             ///< message of a text notification
    std::vector<juce::uint8> payload;   ///< copy of the `size` bytes at `data` (empty for null)
    int size = 0;                  ///< the size argument as posted
    juce::String stringPayload;    ///< for NOTIFY_DEVICE_IDENTIFIED: the posted juce::String
    double timeMs = 0.0;           ///< Time::getMillisecondCounterHiRes at the post

    /** The payload read as a 32-bit int (0 when it is not 4 bytes). */
    int intPayload() const
    {
        int v = 0;
        if (payload.size() == sizeof (int))
            std::memcpy (&v, payload.data(), sizeof (int));
        return v;
    }
};

/** A bus listener that records everything posted while it exists. Registers on the
    process-wide bus in its constructor and leaves in its destructor (message thread). */
class BusRecorder final : public juce::PelMessageManagerListener
{
public:
    BusRecorder() { juce::PelMessageManager::getInstance()->addListener (this); }

    ~BusRecorder() override
    {
        if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
            bus->removeListener (this);
    }

    void handleNotification (int id, void* data, int size) override
    {
        BusEntry e;
        e.id = id;
        e.size = size;
        e.timeMs = juce::Time::getMillisecondCounterHiRes();

        if (id == NOTIFY_DEVICE_IDENTIFIED && data != nullptr)
            e.stringPayload = *static_cast<const juce::String*> (data);
        else if (data != nullptr && size > 0)
            e.payload.assign (static_cast<const juce::uint8*> (data), static_cast<const juce::uint8*> (data) + size);

        add (std::move (e));
    }

    void handleNotification (juce::String message, void* data, int size) override
    {
        BusEntry e;
        e.isText = true;
        e.text = message;
        e.size = size;
        e.timeMs = juce::Time::getMillisecondCounterHiRes();
        if (data != nullptr && size > 0)
            e.payload.assign (static_cast<const juce::uint8*> (data), static_cast<const juce::uint8*> (data) + size);
        add (std::move (e));
    }

    /** Everything recorded so far, in posting order. */
    std::vector<BusEntry> entries() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return log;
    }

    /** Integer ids in posting order. */
    std::vector<int> ids() const
    {
        std::vector<int> result;
        for (const auto& e : entries())
            if (! e.isText)
                result.push_back (e.id);
        return result;
    }

    /** How often an integer id was posted. */
    int count (int id) const
    {
        int n = 0;
        for (const auto& e : entries())
            n += (! e.isText && e.id == id) ? 1 : 0;
        return n;
    }

    /** How often a text was posted. */
    int count (const juce::String& text) const
    {
        int n = 0;
        for (const auto& e : entries())
            n += (e.isText && e.text == text) ? 1 : 0;
        return n;
    }

    /** Payloads of every "MIDI Device Change", in order ({1, 1}, {0, 0}, ...). */
    std::vector<std::vector<juce::uint8>> deviceChanges() const
    {
        std::vector<std::vector<juce::uint8>> result;
        for (const auto& e : entries())
            if (e.isText && e.text == NotificationText::midiDeviceChange)
                result.push_back (e.payload);
        return result;
    }

    /** Forgets everything recorded. */
    void clear()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        log.clear();
    }

    /** Waits until the predicate holds; message thread. */
    [[nodiscard]] bool waitFor (const std::function<bool (const BusRecorder&)>& done, int timeoutMs = waits::deadlineMs) const
    {
        return waits::until ([&] { return done (*this); }, timeoutMs);
    }

    /** Waits until an integer id has been posted `times` times in all. */
    [[nodiscard]] bool waitPosted (int id, int times = 1) const
    {
        return waitFor ([=] (const BusRecorder& r) { return r.count (id) >= times; });
    }

    /** Waits until a text has been posted `times` times in all. */
    [[nodiscard]] bool waitPosted (const juce::String& text, int times = 1) const
    {
        return waitFor ([=] (const BusRecorder& r) { return r.count (text) >= times; });
    }

private:
    void add (BusEntry&& e)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        log.push_back (std::move (e));
    }

    mutable std::mutex mutex;
    std::vector<BusEntry> log;
};
} // namespace sim
