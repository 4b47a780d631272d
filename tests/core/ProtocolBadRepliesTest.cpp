// Replies the device gets wrong: short, out-of-range indexes, wrong sub-command, stray.
// The checkers refuse them or store nothing, and no byte outside the state is touched
// (the sanitizer builds run these).

#include <gtest/gtest.h>

#include "protocol/PelMidiTransmissionKR212.h"
#include "protocol/PelMidiTransmissionKR58.h"
#include "support/sim/BadReplies.h"
#include "support/sim/KrHarness.h"

using namespace sysex;
using namespace badreplies;

namespace
{
/** A well-formed preset-part reply 0B 02 n p with a pair-coded part of `fill`. */
Bytes presetPartReply (uint8_t command, uint8_t n, uint8_t part, uint8_t fill)
{
    // The KR58 part size. The KR212 test builds its own message, because its part has 126 bytes
    // and its reply carries no part number after the preset.
    constexpr int partSize = 142;
    return partReply (command, n, part, partSize, fill);
}

// The tests reach the protocol objects through getInstance(), so state outlives a single test body
// unless it is renewed. A test that uses another singleton needs it in this list.
class ProtocolBadReplies : public FreshSingletonsTest<PelMidiTransmissionKR58, PelMidiTransmissionKR212, UserDataKR58, UserDataKR212>
{
};

// Two outcomes are told apart. -1 refuses the reply, as for a short message, a wrong sub-command
// or an impossible part number. 0 takes the reply as answered but stores nothing, as for a
// well-formed reply about a slot the model does not have. The state must be the same after both.
TEST_F (ProtocolBadReplies, KR58CheckersRefuseOrIgnoreWhatTheyCannotStore)
{
    auto& protocol = *PelMidiTransmissionKR58::getInstance();
    auto& state = protocol.getUserData();
    const auto before = snapshot (state);

    const auto goodPart = presetPartReply (CMD_PRESET, 3, 0, 0x11);
    // Each row names the checker by member pointer, so a row can feed a reply to any checker of
    // the base class. The last column is the checker's expected return value.
    const BadReply cases[] = {
        { "part number 127", &PelMidiTransmissionBase::getPresetCheck, presetPartReply (CMD_PRESET, 3, 127, 0x22), -1 },
        { "part number 3", &PelMidiTransmissionBase::getPresetCheck, presetPartReply (CMD_PRESET, 3, 3, 0x22), -1 },
        { "current part 127", &PelMidiTransmissionBase::getCurrentPresetCheck, presetPartReply (CMD_CURRENT_PRESET, 0, 127, 0x22), -1 },
        { "short preset part", &PelMidiTransmissionBase::getPresetCheck, cut (goodPart, 100), -1 },
        { "wrong sub-command", &PelMidiTransmissionBase::getPresetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x0B, 0x03, 3, 1, 0xF7 }, -1 },
        { "preset beyond the slots", &PelMidiTransmissionBase::getPresetCheck, presetPartReply (CMD_PRESET, 200, 0, 0x22), 0 },
        { "device state 15 03", &PelMidiTransmissionBase::getDeviceStateCheck, { 0xF0, 0x43, 0x58, 0x70, 0x15, 0x03, 1, 2, 3, 4, 5, 0, 0, 0, 0xF7 }, -1 },
        { "short device state", &PelMidiTransmissionBase::getDeviceStateCheck, { 0xF0, 0x43, 0x58, 0x70, 0x15, 0x02, 1, 2, 0xF7 }, -1 },
        { "short system block", &PelMidiTransmissionBase::getSystemSetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x14, 0x02, 1, 2, 3, 0xF7 }, -1 },
        { "short controller table", &PelMidiTransmissionBase::getMidiSetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x0F, 0x02, 1, 2, 3, 0xF7 }, -1 },
        { "short looper", &PelMidiTransmissionBase::getLoopSetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x18, 0x02, 1, 0xF7 }, -1 },
        { "short drum", &PelMidiTransmissionBase::getDrumSetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x19, 0x02, 1, 2, 3, 0xF7 }, -1 },
        { "short pedal", &PelMidiTransmissionBase::getPedalSetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x13, 0x02, 1, 2, 0xF7 }, -1 },
        { "short module link", &PelMidiTransmissionBase::getModuleLinkCheck, { 0xF0, 0x43, 0x58, 0x70, 0x0D, 0x02, 1, 2, 0xF7 }, -1 },
        { "short tempo", &PelMidiTransmissionBase::getBPMCheck, { 0xF0, 0x43, 0x58, 0x70, 0x03, 0x02, 1, 0xF7 }, -1 },
        { "short version verdict", &PelMidiTransmissionBase::setMarovistaVersionCheck, { 0xF0, 0x43, 0x58, 0x70, 0x62, 0x03, 0xF7 }, -1 },
        { "44-byte device information", &PelMidiTransmissionBase::getDeviceInfoCheck, Bytes (44, 0x31), -1 },
        { "46-byte device information", &PelMidiTransmissionBase::getDeviceInfoCheck, Bytes (46, 0x31), -1 },
        { "36-byte generation", &PelMidiTransmissionBase::getBlackBoxGen_Check, Bytes (36, 0x01), -1 },
        { "short neural info", &PelMidiTransmissionBase::getBlackBoxInfo_Check, { 0xF0, 0x43, 0x58, 0x70, 0x58, 0x02, 1, 0xF7 }, -1 },
        { "IR entry of slot 200", &PelMidiTransmissionBase::getIRCrcAndNameCheck, entryReply (CMD_IR_ENTRY, 200), 0 },
        { "IR entry of slot 128", &PelMidiTransmissionBase::getIRCrcAndNameCheck, entryReply (CMD_IR_ENTRY, 128), 0 },
        { "short IR entry", &PelMidiTransmissionBase::getIRCrcAndNameCheck, cut (entryReply (CMD_IR_ENTRY, 1), 30), -1 },
        { "collection slot 24", &PelMidiTransmissionBase::getCollectionIRCrcAndNameCheck, entryReply (CMD_COLLECTION_ENTRY, 24), 0 },
        { "short save acknowledgement", &PelMidiTransmissionBase::sendSavePresetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x0B, 0x03, 0xF7 }, -1 },
        { "device notification to a checker", &PelMidiTransmissionBase::getSystemSetCheck,
          { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x14, 0x00, 0, 0, 0, 0, 0, 0, 0xF7 }, -1 },
    };

    // No waiting request is passed, so the checkers have to judge by the reply alone; matching
    // against a request has its own test further down.
    for (const auto& c : cases)
        EXPECT_EQ ((protocol.*c.checker) (message (c.reply), nullptr), c.expected) << c.what;

    // Compared once after the whole table: a row that stored something fails here, but without its
    // name. The checks below look at absolute values, which a before-and-after comparison cannot
    // vouch for.
    EXPECT_EQ (snapshot (state), before);
    EXPECT_TRUE (state.getFirmwareVersion().isEmpty());
    EXPECT_EQ (state.getBlackBoxCount(), 0);
    EXPECT_FALSE (UiServices::isConnectError());
}

TEST_F (ProtocolBadReplies, KR212CheckersUseTheirOwnSizes)
{
    auto& protocol = *PelMidiTransmissionKR212::getInstance();
    auto& state = protocol.getUserData();
    const auto before = snapshot (state);

    // A whole 126-byte part, but for preset 72, which the KR212 does not have.
    Bytes beyond { 0xF0, 0x43, 0x58, 0x70, 0x0B, 0x02, 72 };
    // Pair coding turns two bytes into three 7-bit ones, so the 126-byte part takes 126 x 3 / 2 =
    // 189 bytes after the 7 bytes of head. With F7 the message is 197 bytes long and right in
    // everything but the preset number.
    beyond.resize (7 + 189, 0x11);
    beyond.push_back (0xF7);

    // The indexes are the first ones past the end: presets and entries run from 0 to 71,
    // collection slots from 0 to 11. Commands the KR212 does not use give -1, like malformed
    // replies, and not 0.
    const BadReply cases[] = {
        { "preset 72", &PelMidiTransmissionBase::getPresetCheck, beyond, 0 },
        { "short KR212 preset", &PelMidiTransmissionBase::getPresetCheck, cut (beyond, 150), -1 },
        { "short KR212 current preset", &PelMidiTransmissionBase::getCurrentPresetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x0C, 0x02, 0, 1, 2, 0xF7 }, -1 },
        { "KR58-sized system block", &PelMidiTransmissionBase::getSystemSetCheck, { 0xF0, 0x43, 0x58, 0x70, 0x14, 0x02, 0, 0, 0, 0xF7 }, -1 },
        { "CPU load (not a KR212 command)", &PelMidiTransmissionBase::getCPUheck, { 0xF0, 0x43, 0x58, 0x70, 0x05, 0x02, 1, 2, 0, 0, 0, 0, 0, 0, 0xF7 }, -1 },
        { "pedal (not a KR212 command)", &PelMidiTransmissionBase::getPedalSetCheck, Bytes (19, 0x13), -1 },
        { "generation (not a KR212 query)", &PelMidiTransmissionBase::getBlackBoxGen_Check, Bytes (37, 0x01), -1 },
        { "collection slot 12", &PelMidiTransmissionBase::getCollectionIRCrcAndNameCheck, entryReply (CMD_COLLECTION_ENTRY, 12), 0 },
        { "IR entry of slot 72", &PelMidiTransmissionBase::getIRCrcAndNameCheck, entryReply (CMD_IR_ENTRY, 72), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ ((protocol.*c.checker) (message (c.reply), nullptr), c.expected) << c.what;

    EXPECT_EQ (snapshot (state), before);
}

TEST_F (ProtocolBadReplies, StrayAndMalformedDeviceMessagesChangeNothing)
{
    auto& protocol = *PelMidiTransmissionKR212::getInstance();
    auto& state = protocol.getUserData();
    const auto before = snapshot (state);
    // Set up before the messages go in, so that it would record a notification caused by any of
    // them.
    sim::BusRecorder bus;

    const Bytes messages[] = {
        presetPartReply (CMD_PRESET, 3, 0, 0x22),                                    // a late reply
        { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x6C, 0x00, 40, 0, 0, 0, 0, 0, 0xF7 }, // collection 40
        { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x0B, 0x00, 90, 0, 0, 0, 0, 0, 0xF7 }, // saved into slot 90
        { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x0B, 0x01, 3, 0, 0, 0, 0, 0, 0xF7 },  // sub 01 is no save
        { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x0D, 0x00, 0, 0, 0, 0, 0, 0, 0xF7 },  // no module link here
        { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x7B, 0x03, 0, 2, 0, 0, 0, 0, 0xF7 },  // restore state 2
        { 0xF0, 0x43, 0x58, 0x70, 0x7E, 0x02, 0x18, 0x03, 1, 2, 3, 0xF7 },          // a 12-byte notification
        { 0xC0, 100 },                                                               // program 100 of 72
        { 0xC1, 3 },                                                                 // program change on channel 2
        { 0xF0, 0xF7 },
    };

    // Goes through the entry point for incoming MIDI instead of a single checker, with no request
    // waiting. Whatever reaches the state or the bus from here was caused by a stray message.
    for (const auto& m : messages)
        protocol.handleIncomingMidiMessage (nullptr, message (m));

    // Work handed over by the handler has to finish before the comparison. Comparing at once could
    // pass while a wrong change was still on its way.
    ASSERT_TRUE (waits::handOversRan());
    EXPECT_EQ (snapshot (state), before);
    EXPECT_TRUE (bus.ids().empty());
}

TEST_F (ProtocolBadReplies, ReplyForAnotherIndexIsNotTakenForTheWaitingRequest)
{
    auto& protocol = *PelMidiTransmissionKR58::getInstance();
    auto& state = protocol.getUserData();
    const auto before = snapshot (state);

    // Only the message is filled in, as the checkers compare the reply's indexes with those in the
    // request's bytes.
    const auto waiting = [] (const Bytes& request) {
        PelMidiTransmissionBase::SendData item;
        item.message = message (request);
        return item;
    };

    // A late or repeated reply for part 0 of preset 3 while part 1 of preset 3 waits, and
    // for preset 3 while preset 4 waits; an entry of slot 5 while slot 6 waits.
    const auto part1 = waiting (buildFixedRequest (CMD_PRESET, SUB_GET, { 3, 1 }));
    const auto preset4 = waiting (buildFixedRequest (CMD_PRESET, SUB_GET, { 4, 2 }));
    const auto slot6 = waiting (buildFixedRequest (CMD_IR_ENTRY, SUB_GET, { 6 }));
    const auto current1 = waiting (buildFixedRequest (CMD_CURRENT_PRESET, SUB_GET, { 0, 1 }));

    EXPECT_EQ (protocol.getPresetCheck (message (presetPartReply (CMD_PRESET, 3, 0, 0x44)), &part1), -1);
    // The part number agrees and the preset does not, the reverse of the line above. Together they
    // show that both indexes are compared.
    EXPECT_EQ (protocol.getPresetCheck (message (presetPartReply (CMD_PRESET, 3, 2, 0x44)), &preset4), -1);
    EXPECT_EQ (protocol.getIRCrcAndNameCheck (message (entryReply (CMD_IR_ENTRY, 5)), &slot6), -1);
    EXPECT_EQ (protocol.getCurrentPresetCheck (message (presetPartReply (CMD_CURRENT_PRESET, 0, 2, 0x44)), &current1), -1);
    // Has to come before the accepted replies below, which do change the state.
    EXPECT_EQ (snapshot (state), before);

    // The reply that belongs to the waiting request is taken.
    EXPECT_EQ (protocol.getPresetCheck (message (presetPartReply (CMD_PRESET, 3, 1, 0x44)), &part1), 0);
    EXPECT_EQ (protocol.getIRCrcAndNameCheck (message (entryReply (CMD_IR_ENTRY, 6)), &slot6), 0);
    EXPECT_EQ (state.getPresetIRName (6), "Stray");
}

//==============================================================================
/** Against the device: a reply with a part number out of range is refused, the request
    is sent again and the good reply that follows is stored. */
TEST_F (ProtocolBadReplies, PartNumberOutOfRangeIsRefusedAndTheRequestSentAgain)
{
    sim::KrHarness h (sim::krKr58());
    ASSERT_TRUE (h.connected);
    h.protocol().registerListener();

    {
        // The device's state is shared with the thread that answers, so the fault is set under the
        // lock. The scope gives the lock back before the request goes out.
        const auto lock = h.device->lockState();
        // In a preset-part reply byte 7 is the part number, after F0 43 58 70, command,
        // sub-command and preset. 127 is far beyond the three parts.
        h.profile().replyFault = [] (std::vector<uint8_t>& reply) { reply[7] = 127; };
        // One faulty reply only: the answer to the repeated request must be good, or the queue
        // could not get past part 0.
        h.profile().replyFaultCount = 1;
    }
    h.protocol().getPreset (3);
    ASSERT_TRUE (h.engine.waitQueueEmpty());

    const auto received = h.device->received();
    // At least four and not exactly four, because a request may be repeated for lack of a timely
    // answer as well.
    ASSERT_GE (received.size(), 4u); // part 0 twice, then parts 1 and 2
    EXPECT_EQ (received[0].message.getRawData()[7], 0);
    EXPECT_EQ (received[1].message.getRawData()[7], 0);
    // With the repeats left out, the parts must have been asked for once each and in order. Part 1
    // goes out only after part 0 has been answered properly.
    const auto requests = sim::requestsWithoutResends (*h.device);
    ASSERT_EQ (requests.size(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ (requests[static_cast<size_t> (p)].getRawData()[7], p);

    const auto lock = h.device->lockState();
    // 426 = 3 parts of 142 bytes. The first part is the one that was refused, so a stored bad
    // reply or a skipped part would show here.
    EXPECT_EQ (h.state().getPresetCopy (3), std::vector<uint8_t> (h.profile().preset (3), h.profile().preset (3) + 426));
}

TEST_F (ProtocolBadReplies, ShortReplyIsRefusedAndTheRequestSentAgain)
{
    sim::KrHarness h (sim::krKr212());
    ASSERT_TRUE (h.connected);
    h.protocol().registerListener();

    {
        const auto lock = h.device->lockState();
        // Cuts the reply's end off, F7 included, while its head still looks like the expected
        // answer. The length is what has to give it away.
        h.profile().replyFault = [] (std::vector<uint8_t>& reply) { reply.resize (20); };
        h.profile().replyFaultCount = 1;
    }
    h.protocol().getSystemSet();
    ASSERT_TRUE (h.engine.waitQueueEmpty());
    // The log holds the repeat as well, while the filtered list below shows a single request: the
    // same message was sent again, not a new one queued.
    EXPECT_GE (h.device->receivedCount(), 2);
    EXPECT_EQ (sim::requestsWithoutResends (*h.device).size(), 1u);

    const auto lock = h.device->lockState();
    EXPECT_EQ (h.state().getSystemSetCopy(), h.profile().systemBlock);
}
} // namespace
