#pragma once

#include <vector>

#include "app/core/UiServices.h"
#include "protocol/Bus.h"
#include "support/sim/BusRecorder.h"
#include "transport/PEL_MIDI_IO.h"

namespace sim
{
/** What the main window does when the current preset of the read-out has arrived: unless
    the device refused the version, posts 28, 25, 14, 15, 26 and 10 (connected) 1 ms later.
    The same for every model. */
inline juce::PEL_MIDI_IO::Completion mainWindowCompletion()
{
    return [] (int status, void*, unsigned int) {
        if (status != juce::PEL_MIDI_IO::completionDone || UiServices::isConnectError())
            return;

        protocolbus::later (protocolbus::handOverMs, [] {
            for (int id : { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED,
                            NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH })
                protocolbus::post (id);
            protocolbus::postByte (NOTIFY_CONNECTION_STATE, 1);
        });
    };
}

/** True once notification 10 with the byte 1 was posted. */
inline bool connectedNotification (const BusRecorder& bus)
{
    for (const auto& e : bus.entries())
        if (! e.isText && e.id == NOTIFY_CONNECTION_STATE && e.payload == std::vector<juce::uint8> { 1 })
            return true;
    return false;
}
} // namespace sim
