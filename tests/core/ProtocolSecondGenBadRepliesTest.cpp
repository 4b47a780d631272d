// Replies and device messages a KR916 or KR580MK2 gets wrong: short, for parts, presets or
// slots the model does not have, or for commands it does not know. The checkers refuse
// them or store nothing, and nothing outside the state is touched (the sanitizer builds
// run these).

#include <gtest/gtest.h>

#include "support/sim/BadReplies.h"
#include "support/sim/KrHarness.h"

using namespace sysex;
using namespace badreplies;

namespace
{
// Builds F0 43 58 70, command, sub, the data and F7, so the message is 7 bytes longer than its
// data. With an empty list the 7 framing bytes are all there is.
Bytes reply (uint8_t command, uint8_t sub, std::initializer_list<uint8_t> data)
{
    Bytes m { 0xF0, 0x43, 0x58, 0x70, command, sub };
    for (auto b : data)
        m.push_back (b);
    m.push_back (0xF7);
    return m;
}

/** A controller-table reply 0F 02 with n entries. */
Bytes tableReply (int n)
{
    Bytes m { 0xF0, 0x43, 0x58, 0x70, CMD_MIDI_TABLE, SUB_DATA };
    // Fills the table entries after the six leading bytes with 0x11, so a reply with 84 entries is
    // 91 bytes long once F7 is added.
    m.resize (6 + static_cast<size_t> (n), 0x11);
    m.push_back (0xF7);
    return m;
}

// The tests reach the protocols through getInstance(), so the protocol and user-data classes of
// both models are listed here.
class ProtocolSecondGenBadReplies
    : public FreshSingletonsTest<PelMidiTransmissionKR916, PelMidiTransmissionKR580MK2, UserDataKR916, UserDataKR580MK2>
{
};

// Calls the checkers directly, without a device or a running engine, so a verdict depends on the
// reply bytes and the model alone.
TEST_F (ProtocolSecondGenBadReplies, KR916CheckersRefuseOrIgnoreWhatTheyCannotStore)
{
    auto& protocol = *PelMidiTransmissionKR916::getInstance();
    auto& state = protocol.getUserData();
    // Taken before the first reply; comparing it at the end covers the whole table at once, so a
    // single stored byte from one of the rows fails the test.
    const auto before = snapshot (state);

    // The well-formed part also serves as the source of the cut one below. A 140-byte part makes
    // 219 message bytes: 210 for the data, at three message bytes for two data bytes, and 9 for
    // the framing, preset and part numbers.
    const auto goodPart = partReply (CMD_PRESET, 3, 0, 140, 0x11);
    ASSERT_EQ (goodPart.size(), 219u);

    // A verdict of -1 refuses the reply; 0 takes it but must leave the state alone. Wrong lengths
    // and part numbers are refused, while a well-formed reply for a preset or slot the KR916 lacks
    // gets 0. Its presets are 0 to 127 and its collection slots 0 to 11, so 128 and 12 are the
    // first numbers beyond. The row for preset 128 uses part 2 because the last part is the one
    // that triggers storing.
    expectVerdicts (protocol, {
        { "part number 3", &PelMidiTransmissionBase::getPresetCheck, partReply (CMD_PRESET, 3, 3, 140, 0x22), -1 },
        { "part number 127", &PelMidiTransmissionBase::getPresetCheck, partReply (CMD_PRESET, 3, 127, 140, 0x22), -1 },
        { "current part 127", &PelMidiTransmissionBase::getCurrentPresetCheck, partReply (CMD_CURRENT_PRESET, 0, 127, 140, 0x22), -1 },
        { "short preset part", &PelMidiTransmissionBase::getPresetCheck, cut (goodPart, 218), -1 },
        { "KR580MK2-sized part", &PelMidiTransmissionBase::getPresetCheck, partReply (CMD_PRESET, 3, 0, 126, 0x22), -1 },
        { "preset 128 part 2", &PelMidiTransmissionBase::getPresetCheck, partReply (CMD_PRESET, 128, 2, 140, 0x22), 0 },
        { "short device state", &PelMidiTransmissionBase::getDeviceStateCheck, reply (CMD_DEVICE_STATE, SUB_DATA, { 1, 2, 3 }), -1 },
        { "device state of preset 200", &PelMidiTransmissionBase::getDeviceStateCheck,
          reply (CMD_DEVICE_STATE, SUB_DATA, { 200, 0, 0, 0 }), 0 },
        { "short system block", &PelMidiTransmissionBase::getSystemSetCheck, cut (reply (CMD_SYSTEM, SUB_DATA, {}), 7), -1 },
        { "84-entry controller table", &PelMidiTransmissionBase::getMidiSetCheck, tableReply (84), -1 },
        { "short pedal reply", &PelMidiTransmissionBase::getPedalSetCheck, reply (CMD_PEDAL, SUB_DATA, { 1, 2, 3, 4, 5, 6 }), -1 },
        { "short module link", &PelMidiTransmissionBase::getModuleLinkCheck,
          reply (CMD_MODULE_LINK, SUB_DATA, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }), -1 },
        { "short DSP load", &PelMidiTransmissionBase::getCPUheck, reply (CMD_CPU_LOAD, SUB_DATA, { 1 }), -1 },
        { "IR entry of preset 128", &PelMidiTransmissionBase::getIRCrcAndNameCheck, entryReply (CMD_IR_ENTRY, 128), 0 },
        { "collection slot 12", &PelMidiTransmissionBase::getCollectionIRCrcAndNameCheck, entryReply (CMD_COLLECTION_ENTRY, 12), 0 },
        { "short IR entry", &PelMidiTransmissionBase::getIRCrcAndNameCheck, cut (entryReply (CMD_IR_ENTRY, 1), 40), -1 },
        { "short store acknowledgement", &PelMidiTransmissionBase::sendSavePresetCheck, reply (CMD_PRESET, SUB_ACK, {}), -1 },
        { "short swap acknowledgement", &PelMidiTransmissionBase::swapPresetCheck, reply (CMD_SWAP_PRESET, SUB_ACK, { 1 }), -1 },
    });

    // The device-state reply above names preset 200: it is taken, but the number is not.
    EXPECT_EQ (snapshot (state), before);
    EXPECT_FALSE (UiServices::isConnectError());
}

TEST_F (ProtocolSecondGenBadReplies, KR580MK2CheckersUseTheirOwnSizesAndCommands)
{
    auto& protocol = *PelMidiTransmissionKR580MK2::getInstance();
    auto& state = protocol.getUserData();
    const auto before = snapshot (state);

    // The 126-byte parts of this model make 189 + 9 = 198 message bytes, which is why the 140-byte
    // form of the KR916 does not fit here.
    const auto goodPart = partReply (CMD_PRESET, 3, 0, 126, 0x11);
    ASSERT_EQ (goodPart.size(), 198u);

    // The DSP load and pedal rows carry eight data bytes and are refused because the model has no
    // such command. Presets end at 71, so preset 72 is the first one beyond and gets 0, again
    // tested with the part that triggers storing.
    expectVerdicts (protocol, {
        { "part number 3", &PelMidiTransmissionBase::getPresetCheck, partReply (CMD_PRESET, 3, 3, 126, 0x22), -1 },
        { "short preset part", &PelMidiTransmissionBase::getPresetCheck, cut (goodPart, 197), -1 },
        { "preset 72 part 2", &PelMidiTransmissionBase::getPresetCheck, partReply (CMD_PRESET, 72, 2, 126, 0x22), 0 },
        { "DSP load (not a KR580MK2 command)", &PelMidiTransmissionBase::getCPUheck,
          reply (CMD_CPU_LOAD, SUB_DATA, { 1, 2, 0, 0, 0, 0, 0, 0 }), -1 },
        { "pedal (not a KR580MK2 command)", &PelMidiTransmissionBase::getPedalSetCheck,
          reply (CMD_PEDAL, SUB_DATA, { 1, 2, 3, 4, 5, 6, 7, 2 }), -1 },
        { "short module order", &PelMidiTransmissionBase::getModuleLinkCheck,
          reply (CMD_MODULE_LINK, SUB_DATA, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }), -1 },
        { "91-entry controller table", &PelMidiTransmissionBase::getMidiSetCheck, tableReply (91), -1 },
        { "IR entry of preset 72", &PelMidiTransmissionBase::getIRCrcAndNameCheck, entryReply (CMD_IR_ENTRY, 72), 0 },
        { "collection slot 24", &PelMidiTransmissionBase::getCollectionIRCrcAndNameCheck, entryReply (CMD_COLLECTION_ENTRY, 24), 0 },
    });

    EXPECT_EQ (snapshot (state), before);
}

TEST_F (ProtocolSecondGenBadReplies, StrayAndOutOfRangeDeviceMessagesChangeNothing)
{
    // The casts give both list elements the same pointer type, without which the loop could not
    // deduce its range.
    for (PelMidiTransmissionBase* protocol :
         { static_cast<PelMidiTransmissionBase*> (PelMidiTransmissionKR916::getInstance()),
           static_cast<PelMidiTransmissionBase*> (PelMidiTransmissionKR580MK2::getInstance()) })
    {
        auto& state = protocol->getUserData();
        state.setPresetFlag (1); // a program change would clear and re-read the entry
        const auto before = snapshot (state);
        // Created after the state is prepared, so it records just what the messages below cause.
        sim::BusRecorder bus;

        // Indexes start at zero, so each count is itself the first number out of range. For the
        // KR916 presetCount is 128, which is no valid 7-bit data byte; the program change below
        // therefore tests the range on the KR580MK2, with 72.
        const auto slots = static_cast<uint8_t> (protocol->getModel().collectionSlots);
        const auto presets = static_cast<uint8_t> (protocol->getModel().presetCount);
        // A valid notification has 7E 02 in bytes 4 and 5, then the command, the sub byte and the
        // data. The rows each break one thing, such as the number, the sub byte, the length or the
        // marker, so a failure points to one check.
        const Bytes messages[] = {
            partReply (CMD_PRESET, 3, 0, protocol->getModel().partSize, 0x22),            // a late reply
            { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x6C, 0x00, slots, 0, 0, 0, 0, 0, 0xF7 }, // collection beyond
            { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x0B, 0x00, presets, 0, 0, 0, 0, 0, 0xF7 }, // stored beyond
            { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x0B, 0x01, 3, 0, 0, 0, 0, 0, 0xF7 },    // sub 01 is no save
            { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x7B, 0x03, 0, 2, 0, 0, 0, 0, 0xF7 },    // restore state 2
            { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x19, 0x03, 1, 2, 3, 0xF7 },            // a 12-byte notification
            { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x03, 0x19, 0x03, 1, 2, 3, 4, 5, 0, 0xF7 },   // not 7E 02
            { 0xC0, presets },                                                             // beyond the presets (KR580MK2)
            { 0xC1, 3 },                                                                   // channel 2
            { 0xF0, 0xF7 },
        };

        for (const auto& m : messages)
            protocol->handleIncomingMidiMessage (nullptr, message (m));

        // Work that the handler passed on must have run before the comparison; otherwise an
        // unchanged state and an empty bus would prove nothing.
        ASSERT_TRUE (waits::handOversRan());
        EXPECT_EQ (snapshot (state), before) << protocol->getModel().name;
        EXPECT_TRUE (bus.ids().empty()) << protocol->getModel().name;
    }
}

/** Against the device: a short reply and a reply with part 3 are refused, the request is
    sent again and the good reply that follows is stored. */
TEST_F (ProtocolSecondGenBadReplies, RefusedRepliesAreAskedForAgainAndTheGoodOnesStored)
{
    struct Case
    {
        sim::KrModelCase model;
        // Edits the reply bytes in place before the device sends them.
        std::function<void (std::vector<uint8_t>&)> fault;
    };

    // Byte 7 of a preset reply is the part number, and 3 is one past the last part. The second
    // fault cuts a 198-byte reply to 120 bytes, which also removes its closing F7.
    for (const auto& c : { Case { sim::krKr916(), [] (std::vector<uint8_t>& r) { r[7] = 3; } },
                           Case { sim::krKr580Mk2(), [] (std::vector<uint8_t>& r) { r.resize (120); } } })
    {
        sim::KrHarness h (c.model);
        ASSERT_TRUE (h.connected);
        h.protocol().registerListener();
        {
            // The fault is set under the device's lock and limited to one reply, so the repeated
            // request gets a good answer.
            const auto lock = h.device->lockState();
            h.profile().replyFault = c.fault;
            h.profile().replyFaultCount = 1;
        }
        h.protocol().getPreset (3);
        ASSERT_TRUE (h.engine.waitQueueEmpty());
        // Three parts plus at least one repeat give four messages or more; a slow machine may add
        // resends, so there is no upper limit. Without the resends exactly the three part requests
        // remain.
        EXPECT_GE (h.device->receivedCount(), 4) << c.model.name;
        EXPECT_EQ (sim::requestsWithoutResends (*h.device).size(), 3u) << c.model.name;

        const auto lock = h.device->lockState();
        const auto size = static_cast<size_t> (h.profile().getModel().presetSize());
        EXPECT_EQ (h.state().getPresetCopy (3), std::vector<uint8_t> (h.profile().preset (3), h.profile().preset (3) + size))
            << c.model.name;
    }
}
} // namespace
