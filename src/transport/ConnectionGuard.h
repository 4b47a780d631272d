#pragma once

#include <utility>

#include "transport/PEL_MIDI_IO.h"

/** The device connection a menu, dialog or file chooser was opened under.

    Their answers come later, when the device may have gone: unplugged, or replaced by
    another one (another model, or the same one plugged in again, whose state the program
    has read anew). The protocol and state objects of a model live on across all that, so an
    answer that acts on a device checks its guard first: it must neither reach a device it
    was not given for nor write the program's copies of one.

        menu.showMenuAsync (options, ConnectionGuard().bind ([] (int result) { ... }));

    Taken and checked on the message thread; a copy is as good as the original.
*/
class ConnectionGuard
{
public:
    /** Takes the connection open now (or that none is). */
    ConnectionGuard() noexcept : number (juce::PEL_MIDI_IO::getConnectionNumber()), connected (isConnectedNow()) {}

    /** True while the connection taken is still the one open; taken without one, while
        still no device has connected. An answer may act only then. */
    bool isCurrent() const noexcept { return ! isSuperseded() && connected == isConnectedNow(); }

    /** True once another connection has opened since: the program's copies of the device's
        data are no longer those of the device this was taken for. */
    bool isSuperseded() const noexcept { return number != juce::PEL_MIDI_IO::getConnectionNumber(); }

    /** The callback, called with the answer only while isCurrent(); a late answer is dropped. */
    template <typename Callback>
    auto bind (Callback callback) const
    {
        return [guard = *this, callback = std::move (callback)] (auto&&... answer) {
            if (guard.isCurrent())
                callback (std::forward<decltype (answer)> (answer)...);
        };
    }

private:
    static bool isConnectedNow() noexcept
    {
        const auto* engine = juce::PEL_MIDI_IO::getInstance();
        return engine != nullptr && engine->isConnected();
    }

    juce::uint64 number;
    bool connected;
};
