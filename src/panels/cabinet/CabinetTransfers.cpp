#include "panels/cabinet/CabinetTransfers.h"

#include <atomic>
#include <memory>

#include "protocol/IREntry.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/ReplyChecks.h"
#include "protocol/SysexCodec.h"
#include "protocol/UserDataBase.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"

namespace cabinettransfers
{
namespace
{
/** Runs done on the message thread for the first outcome only (a reply and a time-out may
    both come, on different threads). */
template <typename Outcome>
struct Once
{
    std::atomic<bool> fired { false };
    std::function<void (Outcome)> done;

    void finish (Outcome outcome)
    {
        if (! fired.exchange (true))
            juce::MessageManager::callAsync ([d = done, outcome] { d (outcome); });
    }
};
} // namespace

bool deviceConnected()
{
    auto* hub = PelMidi::getInstanceWithoutCreating();
    return hub != nullptr && hub->engine != nullptr && hub->engine->isConnected();
}

void applySlot (PelMidiTransmissionBase& protocol, uint8_t slot, std::function<void (bool)> done)
{
    auto once = std::make_shared<Once<bool>>();
    once->done = std::move (done);

    // Without a device the request is dropped and no answer would ever come.
    if (! deviceConnected())
    {
        once->finish (false);
        return;
    }

    protocol.applyCollectionIR (slot, [once] (int status, void*, unsigned int) {
        once->finish (status == PelMidiTransmissionBase::statusDone);
    });
}

void readEntry (bool collection, uint8_t slot, std::function<void (std::optional<IREntry>)> done)
{
    using namespace replychecks;

    auto once = std::make_shared<Once<std::optional<IREntry>>>();
    once->done = std::move (done);

    if (! deviceConnected())
    {
        once->finish (std::nullopt);
        return;
    }
    auto* hub = PelMidi::getInstanceWithoutCreating();

    const uint8_t command = collection ? sysex::CMD_COLLECTION_ENTRY : sysex::CMD_IR_ENTRY;
    const auto request = sysex::buildFixedRequest (command, sysex::SUB_GET, { slot });
    constexpr int entryWire = sysex::wordsWireLength (IREntry::size);

    hub->engine->sendSysEx (
        request.data(), (int) request.size(),
        [once, command, slot] (const juce::MidiMessage& reply, const juce::PEL_MIDI_IO::SendData*) {
            if (! isReply (reply, command, sysex::SUB_DATA, lengthFor (b7 + entryWire - 1)) || bytesOf (reply)[b6] != slot)
                return (int) juce::PEL_MIDI_IO::replyNotMine;

            IREntry entry;
            sysex::wordsFrom7Bit (bytesOf (reply) + b7, entry.bytes, IREntry::size);
            once->finish (entry);
            return (int) juce::PEL_MIDI_IO::replyAccepted;
        },
        [once] (int status, void*, unsigned int) {
            if (status == juce::PEL_MIDI_IO::completionTimedOut)
                once->finish (std::nullopt);
        },
        PelMidiTransmissionBase::wakeSendThread, PelMidiTransmissionBase::requestTimeoutMs);
}

bool confirms (const std::optional<IREntry>& reported, const juce::String& name)
{
    IREntry expected;
    expected.setName (name);
    return reported.has_value() && reported->hasResponse() && reported->getName() == expected.getName();
}

void restoreAfterFailedUpload (PelMidiTransmissionBase& protocol, bool collection, uint8_t slot, const IREntry& previous,
                               bool sent, const std::optional<IREntry>& reported, std::function<void()> done)
{
    auto& state = protocol.getUserData();
    if (! sent)
    {
        // Nothing reached a device: the record still describes what the slot holds.
        if (collection)
            state.setCollectionIREntry (slot, &previous);
        else
            state.setPresetIREntry (slot, &previous);
        done();
        return;
    }

    const auto setEntry = [&state, collection, slot] (const IREntry& entry) {
        const juce::ScopedLock sl (state.getLock());
        if (collection)
        {
            state.setCollectionIREntry (slot, &entry);
            state.deleteCollectionIRFile (slot);
        }
        else
        {
            state.setPresetIREntry (slot, &entry);
            state.deletePresetIRFile (slot);
        }
    };
    setEntry (previous);

    auto* p = &protocol;
    auto fetch = [p, collection, slot, setEntry, done] (const IREntry& entry) {
        setEntry (entry);
        if (! entry.hasResponse())
        {
            done();
            return;
        }
        p->downloadIR (collection, slot);
        // Answered after the download's last block.
        readEntry (collection, slot, [done] (std::optional<IREntry>) { done(); });
    };

    if (reported.has_value())
    {
        fetch (*reported);
        return;
    }
    readEntry (collection, slot, [fetch, done] (std::optional<IREntry> entry) {
        if (entry.has_value())
            fetch (*entry);
        else
            done();
    });
}
} // namespace cabinettransfers
