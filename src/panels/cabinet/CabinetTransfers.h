#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

#include "protocol/IREntry.h"

class PelMidiTransmissionBase;

/** How the cabinet pages learn that the device took an upload: once the upload's requests
    are queued, the slot's entry is read back; the device answers it only after every
    request before it, and its answer names what it now holds. */
namespace cabinettransfers
{
/** Whether a device is connected: without one every request is dropped. */
bool deviceConnected();

/** Reads entry slot (a collection slot or a preset) back; done runs once on the message
    thread with the entry the device reports, or with nothing on a time-out or without a
    connected device. */
void readEntry (bool collection, uint8_t slot, std::function<void (std::optional<IREntry>)> done);

/** Whether a reported entry holds a response named name. */
bool confirms (const std::optional<IREntry>& reported, const juce::String& name);

/** After an upload the device did not confirm, the slot takes back its previous entry
    (presence word included). When the upload was sent (a device was connected) the device
    may hold the new samples under whatever entry it kept, so the slot also loses its
    record, then takes the entry the device reports (reported, or read again when there is
    none) and, when that holds a response, the device's samples are downloaded as its new
    record. done runs on the message thread once that is over, or once nothing more could
    be read. */
void restoreAfterFailedUpload (PelMidiTransmissionBase& protocol, bool collection, uint8_t slot, const IREntry& previous,
                               bool sent, const std::optional<IREntry>& reported, std::function<void()> done);

/** Asks the device to load collection slot into its current preset; done runs once on the
    message thread: true on the device's acknowledgement, false when it never comes or no
    device is connected. The acknowledgement is all the device promises: a later read of the
    preset's entry need not carry the slot's name. */
void applySlot (PelMidiTransmissionBase& protocol, uint8_t slot, std::function<void (bool)> done);
} // namespace cabinettransfers
