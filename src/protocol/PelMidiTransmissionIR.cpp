// Impulse responses of the preset slots and of the collection: entries, sample and curve
// transfers, WAV import with levelling, WAV export, delete, paste and apply.

#include "protocol/PelMidiTransmissionBase.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/core/FirstOutcome.h"
#include "app/core/UiServices.h"
#include "protocol/Bus.h"
#include "protocol/ReplyChecks.h"
#include "protocol/TransferReports.h"
#include "spectrum/FFTHelper.h"
#include "spectrum/IRNormalizer.h"
#include "transport/NotificationId.h"
#include "transport/AudioSamplesView.h"
#include "transport/WavConverter.h"

using namespace sysex;
using namespace replychecks;

namespace
{
// A block carries 32 samples or 64 curve values after its 4 address bytes, and offsets count
// values, not bytes. The samples therefore travel in 64 blocks at offsets 0, 32 and so on up to
// 2016.
constexpr int samplesPerBlock = 32;
constexpr int curvePerBlock = 64;
constexpr int lastSampleOffset = irdata::sampleCount - samplesPerBlock; // 2016
// Curve blocks start at 0, 64 and so on up to 576, ten in total. The last holds only the 24 values
// 576 to 599. The checker takes this offset as the end of a curve download, so it has to stay the
// last one queueCurveRequests asks for.
constexpr int lastCurveOffset = 576;
constexpr int blockAddressBytes = 4;
constexpr int blockWire = wordsWireLength (blockSize);
constexpr int blockAddressWire = wordsWireLength (blockAddressBytes);
constexpr int entryWireLength = wordsWireLength (IREntry::size);

// The converter is asked for this rate, and readIRWav then compares the reader's rate with
// requiredSampleRate exactly, so the two constants must stay equal.
constexpr float importSampleRate = 48000.0f;
constexpr double requiredSampleRate = 48000.0;
constexpr int importBits = 24;
constexpr int importChannels = 1;

const char* const formatError = "file format error";
const char* const sampleRateError = "sample rate error";
const char* const exportDialogTitle = "Save As IR File";
const char* const exportPattern = "*.wav";
const char* const exportExtension = ".wav";
// Shown as the name of a slot once the device has confirmed its deletion; the entry's presence
// word is set to 0 along with it.
const char* const deletedName = "--------";

/** The 6 address septets {slot, offset} of block requests and replies start at byte 6. */
constexpr int blockAddressAt = 6;

/** F0 43 58 70 cmd 00, the address {slot (u16), offset (u16)} pair-coded, 00 00, F7. */
Bytes blockRequest (uint8_t command, uint16_t slot, int offset)
{
    // Both numbers go low byte first. Slot 5 at offset 2016 (0x07E0) gives the bytes 05 00 E0 07,
    // which are then coded into six septets.
    const uint8_t address[blockAddressBytes] = { static_cast<uint8_t> (slot & 0xFF), static_cast<uint8_t> (slot >> 8),
                                                 static_cast<uint8_t> (offset & 0xFF), static_cast<uint8_t> (offset >> 8) };
    uint8_t wire[blockAddressWire];
    wordsTo7Bit (address, wire, blockAddressBytes);
    return buildFixedRequest (command, SUB_GET, { wire[0], wire[1], wire[2], wire[3], wire[4], wire[5] });
}

// Reads the offset from a decoded block, the counterpart of the address built in blockRequest:
// bytes E0 07 give 0xE0 + 0x0700 = 2016. Bytes 0 and 1 hold the slot and are not looked at here.
int blockOffset (const uint8_t* block) noexcept
{
    return block[2] | (block[3] << 8);
}

// The presence word in bytes 0 to 3 is left out of the comparison, so two entries can match here
// although only one of them has a response. irNeedsDownload tests the presence separately for that
// reason.
bool sameNames (const IREntry& a, const IREntry& b) noexcept
{
    // Names compared as stored: the bytes up to the first zero, at most 32.
    const auto* na = a.bytes + 4;
    const auto* nb = b.bytes + 4;
    for (int i = 0; i < IREntry::nameSize; ++i)
    {
        if (na[i] != nb[i])
            return false;
        // Both names end at this same position. Whatever bytes follow the zero are leftovers and
        // must not make equal names differ.
        if (na[i] == 0)
            return true;
    }
    // A name of full length has no terminating zero; it matches when its 32 bytes do.
    return true;
}
} // namespace

//==============================================================================
/** One download of a slot's samples and (optionally) curve, with its own buffers. The
    request members create it on their thread; after that only the checkers (MIDI input
    thread, one at a time) touch it. */
struct PelMidiTransmissionBase::IRDownload
{
    IRTarget target = IRTarget::preset;
    uint8_t slot = 0;
    // The last sample block hands the samples to the save dialog. For a preset slot this also
    // keeps the cached record from being written at that point.
    bool exportAfter = false;
    bool recordAtSamples = false;   ///< the last sample block stores the record (no curve read)
    bool samplesFromLast = false;   ///< a curve-only download: the record takes the last samples
    // Taken out with std::exchange by whichever comes first, the last sample block or the
    // transfer's failure, so the waiting export is told once.
    ExportDone onExported;
    // Runs after the record has been handed to the user data for writing, so it may read the
    // slot's record back.
    std::function<void()> onStored;
    std::vector<float> samples = std::vector<float> (static_cast<size_t> (irdata::sampleCount), 0.0f);
    std::vector<int16_t> curve = std::vector<int16_t> (static_cast<size_t> (irdata::curveCount), 0);
};

// Decides from the name whether the cached record still stands for the device's response. The
// samples themselves are not compared, so a response with an unchanged name counts as held.
bool PelMidiTransmissionBase::irNeedsDownload (const IREntry& entry, const IRFileRecord& cached) const
{
    // A record without a response holds no samples, whatever name it has.
    return ! cached.getEntry().hasResponse() || ! sameNames (entry, cached.getEntry());
}

// Queues the block requests of one download and returns at once; the checkers do the rest as
// replies arrive. The shared download object is captured by each checker and by the failure
// handler, and so lives as long as one of them may still run.
void PelMidiTransmissionBase::startIRDownload (IRTarget target, uint8_t slot, bool withCurve, bool exportAfter,
                                               ExportDone onExported, std::function<void()> onStored)
{
    auto d = std::make_shared<IRDownload>();
    d->target = target;
    d->slot = slot;
    d->exportAfter = exportAfter;
    d->onExported = std::move (onExported);
    d->onStored = std::move (onStored);
    // This follows the model, not withCurve. On a model with curve download, a samples-only
    // request such as getIR stores no record: its samples stay in irSamples until getIRCurve
    // fetches the curve and stores both. On a model without it, no curve block will come, so the
    // last sample block has to write the record.
    d->recordAtSamples = ! (target == IRTarget::preset ? model.hasIRCurveDownload : model.hasCollectionCurveDownload);

    // A download that fails stores nothing (the record is written after its last block)
    // and tells a waiting export.
    const TransferScope scope (transferFor ("Impulse response download", [d] (PelMidiTransmissionBase&) {
        if (auto done = std::exchange (d->onExported, nullptr))
            done (FileStatus::transferFailed);
    }));
    // Samples are queued ahead of the curve because the last curve block writes the record from
    // d->samples, which must be complete by then.
    queueSampleRequests (d);
    if (withCurve)
        queueCurveRequests (d);
}

// Fetches the curve alone and joins it to the samples of the latest completed sample download. The
// download of the same slot's samples must therefore have finished before the last curve block
// arrives.
void PelMidiTransmissionBase::startCurveDownload (IRTarget target, uint8_t slot)
{
    auto d = std::make_shared<IRDownload>();
    d->target = target;
    d->slot = slot;
    d->samplesFromLast = true;
    // No failure handler is needed here: nobody waits for an export, and the record is written
    // only at the last block, so a broken download leaves the cache as it was.
    const TransferScope scope (transferFor ("Impulse response download"));
    queueCurveRequests (d);
}

void PelMidiTransmissionBase::queueSampleRequests (const std::shared_ptr<IRDownload>& d)
{
    const auto command = d->target == IRTarget::preset ? CMD_IR_SAMPLES : CMD_COLLECTION_SAMPLES;
    // One request per block, 64 in ascending order. The order matters, since sampleBlockCheck
    // takes the block at 2016 as the sign that the others are in.
    for (int offset = 0; offset <= lastSampleOffset; offset += samplesPerBlock)
        send (blockRequest (command, d->slot, offset),
              [this, d] (const juce::MidiMessage& reply, const SendData* request) { return sampleBlockCheck (reply, request, d); });
}

void PelMidiTransmissionBase::queueCurveRequests (const std::shared_ptr<IRDownload>& d)
{
    const auto command = d->target == IRTarget::preset ? CMD_IR_CURVE : CMD_COLLECTION_CURVE;
    for (int offset = 0; offset < irdata::curveCount; offset += curvePerBlock)
        send (blockRequest (command, d->slot, offset),
              [this, d] (const juce::MidiMessage& reply, const SendData* request) { return curveBlockCheck (reply, request, d); });
}

// Returns -1 for a reply that does not answer this request and 0 once the block is taken.
// Comparing the six address septets with the request's keeps a block of another slot or offset
// from being accepted.
int PelMidiTransmissionBase::sampleBlockCheck (const juce::MidiMessage& reply, const SendData* request,
                                               const std::shared_ptr<IRDownload>& d)
{
    const auto command = d->target == IRTarget::preset ? CMD_IR_SAMPLES : CMD_COLLECTION_SAMPLES;
    if (! isReply (reply, command, SUB_DATA, lengthFor (b6 + blockWire - 1))
        || ! sameIndexRange (reply, request, blockAddressAt, blockAddressWire))
        return -1;

    uint8_t block[blockSize];
    wordsFrom7Bit (bytesOf (reply) + b6, block, blockSize);
    // The offset comes from the reply, so the range is tested before writing into the buffer: 2016
    // + 32 = 2048 just fits, while a block starting at 2017 would be left out.
    const int offset = blockOffset (block);
    if (offset + samplesPerBlock <= irdata::sampleCount)
        irdata::readFloats (block + blockAddressBytes, d->samples.data() + offset, samplesPerBlock);

    if (offset != lastSampleOffset)
        return 0;

    {
        // Samples, slot and target change under one lock, so exportIRWavFile never pairs the
        // samples of one download with the name of another. The lock is released before the record
        // is written or the export starts.
        const juce::ScopedLock sl (irLock);
        irSamples = d->samples;
        irSlot = d->slot;
        irTarget = d->target;
    }

    // An export download of a preset slot leaves its record alone.
    if (d->recordAtSamples && (! d->exportAfter || d->target == IRTarget::collection))
        storeDownloadedRecord (*d, d->samples.data(), nullptr);

    if (d->exportAfter)
    {
        auto& state = getUserData();
        // The name is looked up when the download ends, not when it was requested, so a change
        // made in between shows in the suggested file name.
        const auto name = d->target == IRTarget::preset ? state.getPresetIRName (d->slot) : state.getCollectionIRName (d->slot);
        exportSamples (d->samples, name, std::exchange (d->onExported, nullptr));
    }
    return 0;
}

int PelMidiTransmissionBase::curveBlockCheck (const juce::MidiMessage& reply, const SendData* request,
                                              const std::shared_ptr<IRDownload>& d)
{
    const auto command = d->target == IRTarget::preset ? CMD_IR_CURVE : CMD_COLLECTION_CURVE;
    if (! isReply (reply, command, SUB_DATA, lengthFor (b6 + blockWire - 1))
        || ! sameIndexRange (reply, request, blockAddressAt, blockAddressWire))
        return -1;

    uint8_t block[blockSize];
    wordsFrom7Bit (bytesOf (reply) + b6, block, blockSize);
    const int offset = blockOffset (block);
    // The second condition stops the last block after 24 values, at index 599; the rest of its
    // content is ignored. Each value is two bytes, low byte first, joined as unsigned and then
    // taken as signed: FE FF becomes 0xFFFE, which is -2.
    for (int i = 0; i < curvePerBlock && offset + i < irdata::curveCount; ++i)
        d->curve[static_cast<size_t> (offset + i)] = static_cast<int16_t> (
            static_cast<uint16_t> (block[blockAddressBytes + 2 * i] | (block[blockAddressBytes + 2 * i + 1] << 8)));

    // Requests go out in ascending order, so the block at 576 completes the curve. Until then
    // blocks only fill the buffer.
    if (offset != lastCurveOffset)
        return 0;

    {
        const juce::ScopedLock sl (irLock);
        irCurve = d->curve;
    }

    // getIRSamples returns a copy made under the lock, so another download finishing meanwhile
    // cannot change the samples while the record is built.
    const auto samples = d->samplesFromLast ? getIRSamples() : d->samples;
    storeDownloadedRecord (*d, samples.data(), d->curve.data());
    return 0;
}

// Builds the slot's cache record from the entry the program holds now plus the downloaded data. A
// null curve means the model offers no curve download, and the record's curve part is then left as
// constructed.
void PelMidiTransmissionBase::storeDownloadedRecord (const IRDownload& d, const float* samples, const int16_t* curve)
{
    auto& state = getUserData();
    auto entry = d.target == IRTarget::preset ? state.getPresetIREntryCopy (d.slot) : state.getCollectionIREntryCopy (d.slot);
    // Samples have just arrived, so the record is marked as holding a response whatever the
    // program's entry says. Only this copy changes; the entry in the user data stays as it is.
    entry.setCrc (1);

    IRFileRecord record;
    record.setSlot (d.slot);
    record.setEntry (entry);
    irdata::fillWavHeader (record.header());
    record.setSamples (samples);
    if (curve != nullptr)
        record.setCurve (curve);

    if (d.target == IRTarget::preset)
        state.writePresetIRFile (&record);
    else
        state.writeCollectionIRFile (&record);

    if (d.onStored)
        d.onStored();
}

// Returns a copy, so the caller can work on the samples without holding irLock while the MIDI
// input thread replaces them.
std::vector<float> PelMidiTransmissionBase::getIRSamples() const
{
    const juce::ScopedLock sl (irLock);
    return irSamples;
}

int PelMidiTransmissionBase::getIRSlot() const
{
    const juce::ScopedLock sl (irLock);
    return irSlot;
}

//==============================================================================
void PelMidiTransmissionBase::sendIREntry (uint8_t command, uint8_t slot, const IREntry& entry, const Checker& checker)
{
    // The slot goes first as a plain byte and the coded entry follows. The device's reply to an
    // entry request has the same layout, read back in readIREntry at b6 and b7.
    uint8_t payload[1 + wordsWireLength (IREntry::size)];
    payload[0] = slot;
    wordsTo7Bit (entry.bytes, payload + 1, IREntry::size);
    send (buildPayloadMessage (command, SUB_SET, payload, sizeof (payload)), checker);
}

// Picks the transfer that upload blocks belong to, so that blocks of one response fail together.
// The order of choice is the open scope, then the last upload if it still runs, then a new
// transfer.
PelMidiTransmissionBase::TransferPtr PelMidiTransmissionBase::uploadTransfer (std::weak_ptr<juce::PEL_MIDI_IO::Transfer>& last,
                                                                            const juce::String& operation)
{
    // Within an import the scope is already open, so samples and curve join the import's transfer
    // and a lost block ends the whole import.
    if (auto open = TransferScope::current())
        return open;

    // The weak pointer does not keep a finished upload alive: once its transfer is released,
    // lock() gives null and a new one is started. A transfer that has failed is not joined either.
    if (auto running = last.lock())
        if (! running->hasFailed())
            return running;

    auto transfer = newTransfer (operation);
    last = transfer;
    return transfer;
}

void PelMidiTransmissionBase::uploadSamples (uint8_t command, uint8_t slot, const float* samples, const Checker& checker)
{
    // A null pointer sends nothing and opens no transfer, so there is no acknowledgement to wait
    // for.
    if (samples == nullptr)
        return;

    const TransferScope scope (uploadTransfer (lastIRUpload, "Impulse response upload"));

    for (int offset = 0; offset <= lastSampleOffset; offset += samplesPerBlock)
    {
        // Clearing the block also sets byte 1, the slot's high byte, to 0; an 8-bit slot never
        // needs it. Offset 288 (0x0120) goes into bytes 2 and 3 as 20 01.
        uint8_t block[blockSize] {};
        block[0] = slot;
        block[2] = static_cast<uint8_t> (offset & 0xFF);
        block[3] = static_cast<uint8_t> (offset >> 8);
        irdata::writeFloats (samples + offset, block + blockAddressBytes, samplesPerBlock);
        send (buildBlockMessage (command, block), checker);
    }
}

void PelMidiTransmissionBase::uploadCurve (uint8_t command, uint8_t slot, const int16_t* curve, const Checker& checker)
{
    if (curve == nullptr)
        return;

    // The curve of an upload still running goes with its samples: after a lost sample block
    // it is not sent.
    const TransferScope scope (uploadTransfer (lastIRUpload, "Impulse response upload"));
    for (int offset = 0; offset < irdata::curveCount; offset += curvePerBlock)
    {
        // The last block fills only 24 of its 64 value places, so the block must start cleared for
        // the remainder to go out as zeros.
        uint8_t block[blockSize] {};
        block[0] = slot;
        block[2] = static_cast<uint8_t> (offset & 0xFF);
        block[3] = static_cast<uint8_t> (offset >> 8);
        // The last block carries values 576 to 599, then zeros.
        irdata::writeInt16s (curve + offset, block + blockAddressBytes, std::min (curvePerBlock, irdata::curveCount - offset));
        send (buildBlockMessage (command, block), checker);
    }
}

//==============================================================================
void PelMidiTransmissionBase::setIRCrcAndName (uint8_t n, const juce::String& name)
{
    IREntry entry;
    entry.setName (name);
    sendIREntry (CMD_IR_ENTRY, n, entry, bindChecker (&PelMidiTransmissionBase::setIRCrcAndNameCheck));
    // The notice is timed from the moment the entry is queued, not from the device's
    // acknowledgement. Listeners should not read it as proof that the device took the name.
    postAfter (protocolbus::handOverMs, { NOTIFY_IR_NAME_CHANGED });
}

int PelMidiTransmissionBase::setIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_IR_ENTRY, SUB_ACK, 0) ? 0 : -1;
}

// Only asks the device. The program's entry and cached record stay until deleteIRCheck sees the
// confirmation, so an unanswered request changes nothing here.
void PelMidiTransmissionBase::deleteIR (uint8_t n)
{
    send (buildFixedRequest (CMD_DELETE_IR, SUB_SET, { n }), bindChecker (&PelMidiTransmissionBase::deleteIRCheck));
}

int PelMidiTransmissionBase::deleteIRCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, CMD_DELETE_IR, SUB_DATA, lengthFor (b6)) || ! sameIndexes (reply, request, { b6 }))
        return -1;

    const uint8_t n = bytesOf (reply)[b6];
    if (n >= model.presetCount)
        return 0; // not a slot of this model: nothing changes

    // The entry and the cached record go together: a record left behind would still offer samples
    // for a slot the device has emptied.
    IREntry entry;
    entry.setName (deletedName);
    entry.setCrc (0);
    auto& state = getUserData();
    state.setPresetIREntry (n, &entry);
    state.deletePresetIRFile (n);
    postAfter (protocolbus::handOverMs, { NOTIFY_IR_NAME_CHANGED, NOTIFY_USER_IR_DELETED, NOTIFY_CABINET_REFRESH });
    return 0;
}

// The device copies the response itself; no samples travel. pasteToIRCheck repeats the copy in the
// program's own data once the device has answered with the same pair of slots.
void PelMidiTransmissionBase::pasteToIR (uint8_t src, uint8_t dst)
{
    const TransferScope scope (transferFor ("Impulse response paste"));
    send (buildFixedRequest (CMD_PASTE_IR, SUB_SET, { src, dst }), bindChecker (&PelMidiTransmissionBase::pasteToIRCheck));
}

int PelMidiTransmissionBase::pasteToIRCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, CMD_PASTE_IR, SUB_DATA, lengthFor (b7)) || ! sameIndexes (reply, request, { b6, b7 }))
        return -1;

    const auto* m = bytesOf (reply);
    const uint8_t src = m[b6];
    const uint8_t dst = m[b7];
    if (src >= model.presetCount || dst >= model.presetCount)
        return 0;

    auto& state = getUserData();
    // Stays false both when the source has no usable record and when writing the copy fails.
    // Either way the destination is then read from the device.
    bool copied = false;
    {
        // Entry and record of the destination change under one hold of the lock, so no other
        // holder sees the new name beside the old samples.
        const juce::ScopedLock sl (state.getLock());
        const auto entry = state.getPresetIREntryCopy (src);
        state.setPresetIREntry (dst, &entry);

        if (state.holdsPresetIR (src))
        {
            auto record = state.readPresetIRFile (src);
            // writePresetIRFile gets no slot of its own, only the record. Without this line the
            // copy would still name the source slot.
            record.setSlot (dst);
            copied = state.writePresetIRFile (&record);
        }
        else
            state.deletePresetIRFile (dst);
    }

    // The device pasted samples the program does not hold (or holds under another name): dst
    // takes what the device now reports for it, never an empty record.
    if (! copied)
        getIRCrcAndName (dst);

    // The slots are captured by value because the checker has long returned when the notice goes
    // out. The payload is source first, then destination.
    later (protocolbus::handOverMs, [src, dst] (PelMidiTransmissionBase&) {
        const uint8_t pair[] = { src, dst };
        protocolbus::post (NOTIFY_IR_PASTED, pair, static_cast<int> (sizeof (pair)));
    });
    return 0;
}

// Sends the samples only. Entry, curve and cached record are left to the caller, as importRecord
// shows by handling each of them itself.
void PelMidiTransmissionBase::loadIR (uint8_t n, const float* samples)
{
    uploadSamples (CMD_IR_SAMPLES, n, samples, bindChecker (&PelMidiTransmissionBase::loadIR_Check));
}

int PelMidiTransmissionBase::loadIR_Check (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_IR_SAMPLES, SUB_ACK, 0) ? 0 : -1;
}

// Silent uploads use a checker that posts no upload notice. The preset import asks for this, since
// it writes many slots in a row and follows its own progress.
void PelMidiTransmissionBase::loadIRCurve (uint8_t n, const int16_t* curve, bool silent)
{
    uploadCurve (CMD_IR_CURVE, n, curve,
                 bindChecker (silent ? &PelMidiTransmissionBase::loadIRCurveSilent_Check
                                     : &PelMidiTransmissionBase::loadIRCurve_Check));
}

int PelMidiTransmissionBase::loadIRCurve_Check (const juce::MidiMessage& reply, const SendData*)
{
    constexpr uint8_t uploadComplete = 3;
    if (! isReply (reply, CMD_IR_CURVE, SUB_ACK, lengthFor (b6)))
        return -1;

    // An acknowledgement with another value is accepted too but posts nothing, so listeners hear
    // of the upload once the device reports this state rather than after each of the ten blocks.
    if (bytesOf (reply)[b6] == uploadComplete)
        postAfter (protocolbus::handOverMs, { NOTIFY_IR_UPLOADED });
    return 0;
}

int PelMidiTransmissionBase::loadIRCurveSilent_Check (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_IR_CURVE, SUB_ACK, 0) ? 0 : -1;
}

// Reads one entry without changing the user data and answers through done: with the entry, or with
// nullopt when there is no device, the request times out or its transfer fails. Several of these
// can happen for one read, so the first outcome wins and the later ones are dropped.
void PelMidiTransmissionBase::readIREntry (IRTarget target, uint8_t slot, EntryRead done)
{
    auto once = std::make_shared<FirstOutcome<std::optional<IREntry>>> (std::move (done));

    // Without a device the request is dropped and no answer would ever come.
    if (! deviceConnected())
    {
        once->finish (std::nullopt);
        return;
    }

    const uint8_t command = target == IRTarget::collection ? CMD_COLLECTION_ENTRY : CMD_IR_ENTRY;
    // A read of its own: its time-out ends only this read, never a transfer it was queued
    // beside. An unplug drops it without its completion: its transfer's failure answers then.
    const TransferScope scope (transferreports::exchangeOfItsOwn ([once] { once->finish (std::nullopt); }));
    send (buildFixedRequest (command, SUB_GET, { slot }),
          [once, command, slot] (const juce::MidiMessage& reply, const SendData*) {
              // The length is tested first, so the slot byte is read only from a reply long enough
              // to hold it. A reply for another slot is left for the request it belongs to.
              if (! isReply (reply, command, SUB_DATA, lengthFor (b7 + entryWireLength - 1)) || bytesOf (reply)[b6] != slot)
                  return (int) juce::PEL_MIDI_IO::replyNotMine;

              IREntry entry;
              wordsFrom7Bit (bytesOf (reply) + b7, entry.bytes, IREntry::size);
              once->finish (entry);
              return (int) juce::PEL_MIDI_IO::replyAccepted;
          },
          [once] (int status, void*, unsigned int) {
              // Only the time-out is handled here. An accepted reply has already delivered its
              // entry in the checker above.
              if (status == juce::PEL_MIDI_IO::completionTimedOut)
                  once->finish (std::nullopt);
          });
}

void PelMidiTransmissionBase::getIR (uint16_t n, bool exportAfter, ExportDone onExported)
{
    startIRDownload (IRTarget::preset, static_cast<uint8_t> (n), false, exportAfter, std::move (onExported));
}

void PelMidiTransmissionBase::getIRCurve (uint16_t n)
{
    startCurveDownload (IRTarget::preset, static_cast<uint8_t> (n));
}

//==============================================================================
int PelMidiTransmissionBase::readIRWav (const void* data, size_t size, juce::AudioFormatManager& formats, float* out)
{
    // Success returns the sample count, so both failures are negative and distinct. importResponse
    // tells them apart by value: -1 gives the sample rate message, other negatives the format
    // message.
    constexpr int notRead = -2;
    constexpr int wrongRate = -1;

    if (data == nullptr || size == 0 || out == nullptr)
        return notRead;

    // The readers see only the file's format and samples, none of its metadata.
    auto opened = AudioSamplesView::open (std::make_unique<juce::MemoryInputStream> (data, size, false));
    if (opened.stream == nullptr)
        return notRead;

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (opened.stream)));
    if (reader == nullptr)
        return notRead;

    // Nothing is resampled here; a file at 44100 Hz is refused. The import path converts to 48000
    // Hz beforehand.
    if (reader->sampleRate != requiredSampleRate)
        return wrongRate;

    // A shorter file leaves zeros after its end; a longer one is cut.
    juce::AudioBuffer<float> buffer (1, irdata::sampleCount);
    // The buffer must hold silence before the read, for files shorter than 2048 samples. The last
    // two arguments of read select the left channel only.
    buffer.clear();
    reader->read (&buffer, 0, irdata::sampleCount, 0, true, false);

    std::fill_n (out, irdata::sampleCount, 0.0f);
    // The response is stored back to front: the file's first sample goes to index 2047 and its
    // sample 2047 to index 0. A file of 300 samples thus fills 1748 to 2047, with its silence in
    // front.
    for (int i = 0; i < irdata::sampleCount; ++i)
        out[irdata::sampleCount - 1 - i] = buffer.getSample (0, i);
    return irdata::sampleCount;
}

bool PelMidiTransmissionBase::normalizeIR (float* samples, int count)
{
    return samples != nullptr && normalizeImpulseResponse (*irFft, samples, count);
}

// Converts the file to a temporary 48 kHz, 24-bit mono WAV, reads it reversed into samples and
// levels it. An empty string means success; otherwise the text is the error to show, and the
// content of samples is not to be used.
juce::String PelMidiTransmissionBase::importResponse (const juce::File& file, float* samples)
{
    WavConverter converter;
    converter.setMaxOutputSamples (irdata::sampleCount);
    const auto converted = converter.convertToTemporaryFile (file.getFullPathName(), importSampleRate, importBits, importChannels);

    juce::MemoryBlock data;
    // When the conversion fails, data stays empty and readIRWav reports it as unreadable, so no
    // separate check is needed. The temporary file is removed right after loading, before a later
    // step can return early.
    if (converted != juce::File())
    {
        converted.loadFileAsData (data);
        converted.deleteFile();
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const int result = readIRWav (data.getData(), data.getSize(), formats, samples);
    if (result == -1)
        return sampleRateError;
    if (result < 0)
        return formatError;

    // A silent or band-empty response has no level to bring to the common one.
    if (! normalizeIR (samples, result))
        return formatError;
    return {};
}

// An empty result means the file was read and its upload queued, not that the device has
// acknowledged it. A bad file returns before anything is posted or sent, so the slot keeps its
// response.
juce::String PelMidiTransmissionBase::importIR (uint8_t n, const juce::File& wavFile)
{
    std::vector<float> samples (static_cast<size_t> (irdata::sampleCount), 0.0f);
    const auto error = importResponse (wavFile, samples.data());
    if (error.isNotEmpty())
        return error;

    protocolbus::post (NOTIFY_IR_IMPORTED, samples.data(), irdata::sampleBytes);
    loadIR (n, samples.data());
    return {};
}

//==============================================================================
void PelMidiTransmissionBase::exportIRWavFile (ExportDone onExported)
{
    std::vector<float> samples;
    int slot;
    IRTarget target;
    {
        // The three values belong to one download and are copied under a single lock; the lock is
        // not held while the user data is asked for the name.
        const juce::ScopedLock sl (irLock);
        samples = irSamples;
        slot = irSlot;
        target = irTarget;
    }

    auto& state = getUserData();
    // A negative slot, as before a first download, is read as slot 0 so that the conversion to an
    // unsigned byte does not turn it into a high slot number.
    const auto n = static_cast<uint8_t> (std::max (slot, 0));
    exportSamples (std::move (samples), target == IRTarget::preset ? state.getPresetIRName (n) : state.getCollectionIRName (n),
                   std::move (onExported));
}

void PelMidiTransmissionBase::exportSamples (std::vector<float> samples, const juce::String& name, ExportDone onExported)
{
    // Any thread: the dialog and the file belong to the message thread.
    protocolbus::later (protocolbus::handOverMs, [samples = std::move (samples), name, onExported = std::move (onExported)] {
        auto folder = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
        if (! folder.isDirectory())
            folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

        auto initial = fileio::legalChildFile (folder, name.trimEnd() + exportExtension);   // names are padded with spaces
        // If the response's name gives no legal file name, the dialog opens on the folder and the
        // user types one.
        if (initial == juce::File())
            initial = folder;

        // The dialog's answer may come after this function has ended, so the callback owns copies
        // of the samples and of onExported.
        UiServices::get().chooseFileToSave (exportDialogTitle, initial, exportPattern,
                                            [samples, onExported] (const juce::File& chosen) {
                                                const auto finish = [&onExported] (FileStatus status) {
                                                    if (onExported)
                                                        onExported (status);
                                                };

                                                // An empty file means the dialog was cancelled. The
                                                // cabinet view is refreshed on this path too, and
                                                // the caller hears of it, so no export is left
                                                // waiting.
                                                if (chosen == juce::File())
                                                {
                                                    protocolbus::post (NOTIFY_CABINET_REFRESH);
                                                    finish (FileStatus::cancelled);
                                                    return;
                                                }

                                                // Any case of ".wav" is taken as typed; a name without it gets it.
                                                const auto target = chosen.hasFileExtension (exportExtension)
                                                                        ? chosen
                                                                        : chosen.getSiblingFile (chosen.getFileName() + exportExtension);
                                                const auto wav = irdata::makeWavFile (samples.data());
                                                // The extension is appended rather than replacing
                                                // what follows the last dot: "Cab.v2" is written as
                                                // "Cab.v2.wav".
                                                const bool written = fileio::replaceFile (target, wav.getData(), wav.getSize());
                                                protocolbus::post (NOTIFY_CABINET_REFRESH);
                                                finish (written ? FileStatus::ok : FileStatus::unwritable);
                                            });
    });
}

//==============================================================================
void PelMidiTransmissionBase::setCollectionIRCrcAndName (uint8_t s, const juce::String& name)
{
    // Unlike setIRCrcAndName this posts no name notice; a caller that shows collection names has
    // to refresh them itself.
    IREntry entry;
    entry.setName (name);
    sendIREntry (CMD_COLLECTION_ENTRY, s, entry, bindChecker (&PelMidiTransmissionBase::setCollectionIRCrcAndNameCheck));
}

int PelMidiTransmissionBase::setCollectionIRCrcAndNameCheck (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_COLLECTION_ENTRY, SUB_ACK, 0) ? 0 : -1;
}

void PelMidiTransmissionBase::loadCollectionIR (uint8_t s, const float* samples)
{
    uploadSamples (CMD_COLLECTION_SAMPLES, s, samples, bindChecker (&PelMidiTransmissionBase::loadCollectionIR_Check));
}

int PelMidiTransmissionBase::loadCollectionIR_Check (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_COLLECTION_SAMPLES, SUB_ACK, 0) ? 0 : -1;
}

// There is no silent variant here, because the collection's acknowledgement posts nothing in the
// first place.
void PelMidiTransmissionBase::loadCollectionIRCurve (uint8_t s, const int16_t* curve)
{
    uploadCurve (CMD_COLLECTION_CURVE, s, curve, bindChecker (&PelMidiTransmissionBase::loadCollectionIRCurve_Check));
}

int PelMidiTransmissionBase::loadCollectionIRCurve_Check (const juce::MidiMessage& reply, const SendData*)
{
    return isReply (reply, CMD_COLLECTION_CURVE, SUB_ACK, 0) ? 0 : -1;
}

void PelMidiTransmissionBase::getCollectionIR (uint16_t s, bool exportAfter, ExportDone onExported)
{
    startIRDownload (IRTarget::collection, static_cast<uint8_t> (s), false, exportAfter, std::move (onExported));
}

void PelMidiTransmissionBase::getCollectionIRCurve (uint16_t s)
{
    startCurveDownload (IRTarget::collection, static_cast<uint8_t> (s));
}

// Passing the model's own flag as withCurve makes exactly one block store the record: the last
// curve block where the model has curve download, otherwise the last sample block.
void PelMidiTransmissionBase::downloadIR (bool collection, uint8_t slot)
{
    if (collection)
        startIRDownload (IRTarget::collection, slot, model.hasCollectionCurveDownload, false, {});
    else
        startIRDownload (IRTarget::preset, slot, model.hasIRCurveDownload, false, {});
}

void PelMidiTransmissionBase::deleteCollectionIR (uint8_t s)
{
    send (buildFixedRequest (CMD_DELETE_COLLECTION, SUB_SET, { s }),
          bindChecker (&PelMidiTransmissionBase::deleteCollectionIRCheck));
}

int PelMidiTransmissionBase::deleteCollectionIRCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, CMD_DELETE_COLLECTION, SUB_DATA, lengthFor (b6)) || ! sameIndexes (reply, request, { b6 }))
        return -1;

    const uint8_t s = bytesOf (reply)[b6];
    // A slot outside the collection is still an answer to this request, so it is accepted, but the
    // user data is not touched.
    if (s >= model.collectionSlots)
        return 0;

    IREntry entry;
    entry.setName (deletedName);
    entry.setCrc (0);
    auto& state = getUserData();
    state.setCollectionIREntry (s, &entry);
    state.deleteCollectionIRFile (s);

    // Captures only the slot number, so the notice needs nothing of this object when it runs.
    protocolbus::later (protocolbus::handOverMs, [s] { protocolbus::postByte (NOTIFY_COLLECTION_IR_DELETED, s); });
    return 0;
}

// The completion travels with the request, and the checker calls it from there when the device
// answers. The program's entries and records are not changed by an apply.
void PelMidiTransmissionBase::applyCollectionIR (uint8_t s, const Completion& completion)
{
    send (buildFixedRequest (CMD_APPLY_COLLECTION, SUB_SET, { s }),
          bindChecker (&PelMidiTransmissionBase::applyCollectionIRCheck), completion);
}

int PelMidiTransmissionBase::applyCollectionIRCheck (const juce::MidiMessage& reply, const SendData* request)
{
    if (! isReply (reply, CMD_APPLY_COLLECTION, SUB_DATA, 0))
        return -1;
    // Both the request and its completion may be absent; the reply is accepted all the same.
    if (request != nullptr && request->completion)
        request->completion (statusDone, nullptr, 0);
    return 0;
}

// Follows importIR step by step for a collection slot, with its own notice. Only the samples are
// sent; the slot's name and curve need their own calls.
juce::String PelMidiTransmissionBase::importCollectionIR (uint8_t s, const juce::File& wavFile)
{
    std::vector<float> samples (static_cast<size_t> (irdata::sampleCount), 0.0f);
    const auto error = importResponse (wavFile, samples.data());
    if (error.isNotEmpty())
        return error;

    protocolbus::post (NOTIFY_COLLECTION_IR_IMPORTED, samples.data(), irdata::sampleBytes);
    loadCollectionIR (s, samples.data());
    return {};
}
