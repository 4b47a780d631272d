#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class PelMidiTransmissionBase;

/** How the cabinet pages learn that the device took an upload: once the upload's requests
    are queued, the slot's entry is read back; the device answers it only after every
    request before it, and its answer names what it now holds. */
namespace cabinettransfers
{
/** Reads entry slot (a collection slot or a preset) back; done runs once on the message
    thread: true when the device reports a response named name, false on another entry,
    a time-out, or no connected device. */
void confirmEntry (bool collection, uint8_t slot, const juce::String& name, std::function<void (bool)> done);

/** Asks the device to load collection slot into its current preset; done runs once on the
    message thread: true on the device's acknowledgement, false when it never comes or no
    device is connected. The acknowledgement is all the device promises: a later read of the
    preset's entry need not carry the slot's name. */
void applySlot (PelMidiTransmissionBase& protocol, uint8_t slot, std::function<void (bool)> done);
} // namespace cabinettransfers
