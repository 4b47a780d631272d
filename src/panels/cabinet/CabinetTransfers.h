#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <optional>

#include "protocol/IREntry.h"
#include "protocol/PelMidiTransmissionBase.h"

struct CabinetImport;
struct CabinetModel;

/** How the cabinet pages learn that the device took an upload: once the upload's requests
    are queued, the slot's entry is read back; the device answers it only after every
    request before it, and its answer names what it now holds. */
namespace cabinettransfers
{
using IRTarget = PelMidiTransmissionBase::IRTarget;

/** A preset's own slot or a collection slot. */
struct IRSlot
{
    IRTarget target;
    uint8_t index;
};

/** Whether an upload left the computer: only then may the device hold its samples. */
enum class Upload
{
    notSent, ///< no device was connected
    sent
};

/** Whether a device is connected: without one every request is dropped. */
bool deviceConnected();

/** Whether a reported entry holds a response named name. */
bool confirms (const std::optional<IREntry>& reported, const juce::String& name);

/** After an upload the device did not confirm, the slot takes back its previous entry
    (presence word included). When the upload was sent the device may hold the new samples
    under whatever entry it kept, so the slot also loses its record, then takes the entry the
    device reports (reported, or read again when there is none) and, when that holds a
    response, the device's samples are downloaded as its new record. done runs on the
    message thread once that is over, or once nothing more could be read. */
void restoreAfterFailedUpload (PelMidiTransmissionBase& protocol, IRSlot slot, const IREntry& previous, Upload upload,
                               const std::optional<IREntry>& reported, std::function<void()> done);

/** What the device's answer to an import means to the page that started it. Message thread. */
struct ImportAnswer
{
    /** True while the import is still its slot's latest (a later import into the same slot
        takes over, and this answer is dropped); the page forgets the import then. Called
        first, once. */
    std::function<bool()> claim;
    /** True when the page still shows the slot: only then is the user told the outcome. */
    std::function<bool()> shown;
    /** Runs once a confirmed import is stored. */
    std::function<void()> stored;
    /** Runs once an unconfirmed import's slot shows its previous entry, and again when the
        device's response has been read back. */
    std::function<void()> restored;
};

/** The transfer an import's upload goes in (samples, entry and curve). The page reads the
    slot back and tells the user the outcome itself, so the upload's end, even an unplug in
    the middle of it, adds no message of its own. */
juce::PEL_MIDI_IO::TransferPtr importUpload();

/** Reads the slot back after an import's upload was queued and settles the slot on the
    answer: the import's record and the reported entry when the device confirms it, else the
    slot restored as the device holds it. Stored or restored whether or not the page still
    exists; only a page that still shows the slot tells the user. */
void settleImport (const CabinetModel& model, std::shared_ptr<const CabinetImport> import, IRTarget target, Upload upload,
                   ImportAnswer answer);

/** Asks the device to load collection slot into its current preset; done runs once on the
    message thread: true on the device's acknowledgement, false when it never comes or no
    device is connected. The acknowledgement is all the device promises: a later read of the
    preset's entry need not carry the slot's name. */
void applySlot (PelMidiTransmissionBase& protocol, uint8_t slot, std::function<void (bool)> done);
} // namespace cabinettransfers
