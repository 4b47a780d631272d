#include "panels/cabinet/CabinetTransfers.h"

#include <atomic>
#include <memory>

#include "protocol/IREntry.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "protocol/ReplyChecks.h"
#include "protocol/SysexCodec.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"

namespace cabinettransfers
{
namespace
{
/** Runs done on the message thread for the first outcome only (a reply and a time-out may
    both come, on different threads). */
struct Once
{
    std::atomic<bool> fired { false };
    std::function<void (bool)> done;

    void finish (bool ok)
    {
        if (! fired.exchange (true))
            juce::MessageManager::callAsync ([d = done, ok] { d (ok); });
    }
};

bool deviceConnected()
{
    auto* hub = PelMidi::getInstanceWithoutCreating();
    return hub != nullptr && hub->engine != nullptr && hub->engine->isConnected();
}
} // namespace

void applySlot (PelMidiTransmissionBase& protocol, uint8_t slot, std::function<void (bool)> done)
{
    auto once = std::make_shared<Once>();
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

void confirmEntry (bool collection, uint8_t slot, const juce::String& name, std::function<void (bool)> done)
{
    using namespace replychecks;

    auto once = std::make_shared<Once>();
    once->done = std::move (done);

    if (! deviceConnected())
    {
        once->finish (false);
        return;
    }
    auto* hub = PelMidi::getInstanceWithoutCreating();

    IREntry expected;
    expected.setName (name);
    const uint8_t command = collection ? sysex::CMD_COLLECTION_ENTRY : sysex::CMD_IR_ENTRY;
    const auto request = sysex::buildFixedRequest (command, sysex::SUB_GET, { slot });
    constexpr int entryWire = sysex::wordsWireLength (IREntry::size);

    hub->engine->sendSysEx (
        request.data(), (int) request.size(),
        [once, command, slot, expected] (const juce::MidiMessage& reply, const juce::PEL_MIDI_IO::SendData*) {
            if (! isReply (reply, command, sysex::SUB_DATA, lengthFor (b7 + entryWire - 1)) || bytesOf (reply)[b6] != slot)
                return (int) juce::PEL_MIDI_IO::replyNotMine;

            IREntry entry;
            sysex::wordsFrom7Bit (bytesOf (reply) + b7, entry.bytes, IREntry::size);
            once->finish (entry.hasResponse() && entry.getName() == expected.getName());
            return (int) juce::PEL_MIDI_IO::replyAccepted;
        },
        [once] (int status, void*, unsigned int) {
            if (status == juce::PEL_MIDI_IO::completionTimedOut)
                once->finish (false);
        },
        PelMidiTransmissionBase::wakeSendThread, PelMidiTransmissionBase::requestTimeoutMs);
}
} // namespace cabinettransfers
