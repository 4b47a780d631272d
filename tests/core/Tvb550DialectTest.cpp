// The TVB-550 dialect: every request the program sends, byte for byte, and how replies
// are told apart (exact length and one byte).

#include <gtest/gtest.h>

#include "protocol/tvb550/Tvb550Sysex.h"
#include "support/sim/Tvb550Harness.h"

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// Seven bytes long, so in every message built on it the command is byte 7 and the payload starts
// at byte 8.
const Bytes head { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x70 };

// Byte 0 is 3, byte 1 is 10, and byte 18 wraps from 129 to 1. Since 7 is odd, no value repeats
// within 103 bytes, so a shifted or swapped byte shows in a comparison. All values stay below 0x80
// and pass the seven-bit masking unchanged.
Bytes testPreset()
{
    Bytes p (103);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = (uint8_t) ((i * 7 + 3) & 0x7F);
    return p;
}

juce::MidiMessage message (const Bytes& b)
{
    return sim::makeMessage (b);
}

/** A framed message of the given total length with byte 7 = command. */
Bytes framedOfLength (int length, uint8_t command)
{
    // The zeros stop one short of the length to leave room for the closing 0xF7: length 13 is 7
    // head bytes, the command, 4 zeros and the end byte. Lengths below 9 still give 9 bytes.
    Bytes m (head);
    m.push_back (command);
    while ((int) m.size() < length - 1)
        m.push_back (0);
    m.push_back (0xF7);
    return m;
}

TEST (Tvb550Dialect, MessagesAreFramedAndPayloadBytesKeptToSevenBits)
{
    // Only the top bit is dropped: 0x8F becomes 0x0F and 0xFF becomes 0x7F.
    EXPECT_EQ (tvb550::buildMessage (0x17, { 0x00, 0x8F, 0xFF }), concat ({ head, { 0x17, 0x00, 0x0F, 0x7F, 0xF7 } }));

    Bytes hostile (103, 0xFF);
    // Slot 200 does not fit in seven bits either, so the slot byte is tested along with the
    // payload. The expected size is 7 head bytes, command, slot, 103 preset bytes and the end
    // byte, 113 in all. The loop leaves out the first and last byte, the only two that may have
    // the top bit set.
    const auto m = tvb550::writePresetRequest (200, hostile.data());
    ASSERT_EQ (m.size(), 113u);
    for (size_t i = 1; i + 1 < m.size(); ++i)
        EXPECT_LT (m[i], 0x80) << i;
    EXPECT_EQ (m.back(), 0xF7);
}

//==============================================================================
class Tvb550Requests : public ::testing::Test
{
protected:
    // The harness is built before this runs, so the connection is already decided here. Clearing
    // the logs drops the traffic from connecting, which would otherwise count as a test's first
    // message.
    void SetUp() override
    {
        ASSERT_TRUE (h.connected);
        h.device->clearLogs();
    }

    /** The first message the program sent after `action`, once the device got it. */
    Bytes firstSentAfter (const std::function<void()>& action, int expectedCount = 1)
    {
        h.device->clearLogs();
        action();
        // A timeout is recorded with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The caller then gets an empty message, which fails its comparison
        // instead of reading the front of an empty list.
        EXPECT_TRUE (waits::until ([&] { return h.device->receivedCount() >= expectedCount; }));
        const auto sent = h.sentWithoutResends();
        return sent.empty() ? Bytes() : sent.front();
    }

    sim::Tvb550Harness h;
};

TEST_F (Tvb550Requests, EveryRequestByteForByte)
{
    const auto preset = testPreset();
    // Expected for both "ab" and "AB" below, so a name is turned to upper case before it is
    // encoded. Names shorter than the field are filled up with zeros to eleven bytes.
    uint8_t encodedAB[11] = { 2, 10, 11, 0, 0, 0, 0, 0, 0, 0, 0 };

    struct Case
    {
        const char* what;
        std::function<void (PelMidiTransmission&)> call;
        Bytes expected;
    };

    // The device information and application version requests are written out in full because
    // their byte 6 is 0x00, where the shared head has 0x70. Slots appear as plain bytes: slot 12
    // is 0x0C, slot 13 is 0x0D.
    const Case cases[] = {
        { "device information", [] (auto& p) { p.getDeviceInfo ({}); },
          { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x00, 0x00, 0x00, 0xF7 } },
        { "device state", [] (auto& p) { p.getDeviceState ({}); }, concat ({ head, { 0x19, 0x00, 0xF7 } }) },
        { "first stored preset", [] (auto& p) { p.getAllPreset(); }, concat ({ head, { 0x07, 0x00, 0xF7 } }) },
        { "current preset", [] (auto& p) { p.getCurrentPreset ([] (int, void*, unsigned) {}); },
          concat ({ head, { 0x13, 0x00, 0xF7 } }) },
        { "exchange presets", [] (auto& p) { p.switchPreset (3, 9, {}); }, concat ({ head, { 0x2C, 0x03, 0x09, 0xF7 } }) },
        { "save preset", [&] (auto& p) { p.sendSavePreset (preset.data(), 12, true, {}); },
          concat ({ head, { 0x0E, 0x0C }, preset, { 0xF7 } }) },
        { "import preset", [&] (auto& p) { p.sendLoadPreset (preset.data(), 13); },
          concat ({ head, { 0x0E, 0x0D }, preset, { 0xF7 } }) },
        { "current impulse-response name", [] (auto& p) { p.setPresetName ("ab", 4, false); },
          concat ({ head, { 0x26, 0x04 }, Bytes (encodedAB, encodedAB + 11), { 0xF7 } }) },
        { "stored impulse-response name", [] (auto& p) { p.setPresetName ("AB", 6, true); },
          concat ({ head, { 0x23, 0x06 }, Bytes (encodedAB, encodedAB + 11), { 0xF7 } }) },
        { "tempo", [] (auto& p) { p.setBPM (15, 0); }, concat ({ head, { 0x17, 0x00, 0x0F, 0x00, 0xF7 } }) },
        { "application version", [] (auto& p) { p.setMarovistaVersion(); },
          { 0xF0, 0x00, 0x11, 0x22, 0x66, 0x00, 0x00, 0x02, 0x06, 0x0A, 0x09, 0xF7 } },
        { "impulse-response download", [] (auto& p) { p.getIR ({}, 5); },
          concat ({ head, { 0x59, 0x7F, 0x7F, 0x7F, 0x05 }, Bytes (115, 0), { 0xF7 } }) },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (firstSentAfter ([&] { c.call (h.protocol()); }), c.expected) << c.what;
        // Some calls queue more than the message compared here; asking for all presets queues 72.
        // Emptying the queue and letting handed-over work finish keeps these out of the next
        // case's log.
        h.engine.engine().clearQueue();
        ASSERT_TRUE (waits::handOversRan());
    }
}

TEST_F (Tvb550Requests, AllPresetsAreRequestedInOrder)
{
    h.protocol().getAllPreset();
    ASSERT_TRUE (h.engine.waitQueueEmpty());

    const auto sent = h.sentWithoutResends();
    // One request per slot, from 0 to 71, with the slot in byte 8. Comparing by position also
    // catches a skipped, repeated or reordered slot.
    ASSERT_EQ (sent.size(), 72u);
    for (int i = 0; i < 72; ++i)
        EXPECT_EQ (sent[(size_t) i], concat ({ head, { 0x07, (uint8_t) i, 0xF7 } }));
}

TEST_F (Tvb550Requests, SavingToAnotherSlotNamesTheSlotForTheUserImpulseResponse)
{
    auto& state = h.state();
    auto preset = testPreset();
    preset[87] = 4;   // the current preset holds a user impulse response
    state.setCurrentPresetData (preset.data());
    // The current slot is the source named in the second message. With 8 here and a save to 12,
    // that message carries 0x08 and then 0x0C.
    state.setCurrentPresetIndex (8);

    h.protocol().sendSavePreset (preset.data(), 12, false, {});
    ASSERT_TRUE (h.engine.waitQueueEmpty());
    auto sent = h.sentWithoutResends();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0][7], 0x0E);
    EXPECT_EQ (sent[1], concat ({ head, { 0x29, 0x08, 0x0C, 0xF7 } }));

    // Same slot: one message.
    h.device->clearLogs();
    h.protocol().sendSavePreset (preset.data(), 8, true, {});
    ASSERT_TRUE (h.engine.waitQueueEmpty());
    EXPECT_EQ (h.sentWithoutResends().size(), 1u);

    // No user impulse response: one message.
    preset[87] = 20;
    // The new byte 87 goes into the state as well as into the save call, so the stored current
    // preset and the one being saved agree that there is no user impulse response.
    state.setCurrentPresetData (preset.data());
    h.device->clearLogs();
    h.protocol().sendSavePreset (preset.data(), 12, false, {});
    ASSERT_TRUE (h.engine.waitQueueEmpty());
    EXPECT_EQ (h.sentWithoutResends().size(), 1u);
}

TEST_F (Tvb550Requests, ImpulseResponseNameIsStoredAndAnnouncedAtOnce)
{
    auto& state = h.state();
    h.protocol().setPresetName ("Room 1", 3, true);

    // There is no wait before these checks: the name and its notification have to be in place when
    // setPresetName returns, without a reply from the device. The name is kept in upper case, as
    // it is encoded.
    EXPECT_EQ (h.bus.count (NOTIFY_IR_NAME_CHANGED), 1);
    EXPECT_EQ (state.getCurrentPresetShortName(), "ROOM 1");
    EXPECT_EQ (state.getPresetIRName (3), "ROOM 1");
}

//==============================================================================
struct CheckerCase
{
    const char* what;
    // A pointer to member lets one table drive every reply checker, as they share this signature.
    // The second argument is the request being answered, and may be null.
    int (PelMidiTransmission::*checker) (const juce::MidiMessage&, const juce::PEL_MIDI_IO::SendData*);
    Bytes reply;
    // 0 when the checker accepts the reply as its own, -1 when it does not.
    int expected;
};

// Builds an upload reply with the deciding flag in byte 11. At length 12 that byte is the closing
// 0xF7, so the flag is left out there to keep the message framed.
Bytes ack (uint8_t flag, int length = 13)
{
    auto m = framedOfLength (length, 0x58);
    if (length > 12)
        m[11] = flag;
    return m;
}

TEST (Tvb550Dialect, RepliesAreToldByExactLengthAndOneByte)
{
    sim::Tvb550Harness::deleteObjects();
    auto& p = *PelMidiTransmission::getInstance();

    auto info = framedOfLength (48, 0x00);
    // Differs from the 0x70 of the shared head. The next row keeps 0x70 and changes the command
    // too, and is still accepted, so length alone decides for device information.
    info[6] = 0x10;

    // Most refused rows differ from an accepted one in a single respect, either a length off by
    // one or a different deciding byte, so a failure points at one rule. Save and import accept
    // the same 10-byte reply and cannot be told apart by it. The 113-byte row has the size and
    // command of a save request, which must not pass for its answer.
    const CheckerCase cases[] = {
        { "device information", &PelMidiTransmission::getDeviceInfoCheck, info, 0 },
        { "device information, any byte 6", &PelMidiTransmission::getDeviceInfoCheck, framedOfLength (48, 0x33), 0 },
        { "device information, short", &PelMidiTransmission::getDeviceInfoCheck, framedOfLength (47, 0x00), -1 },
        { "device information, long", &PelMidiTransmission::getDeviceInfoCheck, framedOfLength (49, 0x00), -1 },
        { "device state", &PelMidiTransmission::getDeviceStateCheck, framedOfLength (17, 0x18), 0 },
        { "device state, other command", &PelMidiTransmission::getDeviceStateCheck, framedOfLength (17, 0x19), -1 },
        { "device state, short", &PelMidiTransmission::getDeviceStateCheck, framedOfLength (16, 0x18), -1 },
        { "device state, long", &PelMidiTransmission::getDeviceStateCheck, framedOfLength (18, 0x18), -1 },
        { "stored preset", &PelMidiTransmission::getPresetCheck, framedOfLength (113, 0x06), 0 },
        { "stored preset, current preset's command", &PelMidiTransmission::getPresetCheck, framedOfLength (113, 0x12), -1 },
        { "stored preset, short", &PelMidiTransmission::getPresetCheck, framedOfLength (112, 0x06), -1 },
        { "current preset", &PelMidiTransmission::getCurrentPresetCheck, framedOfLength (113, 0x12), 0 },
        { "current preset, stored preset's command", &PelMidiTransmission::getCurrentPresetCheck, framedOfLength (113, 0x06), -1 },
        { "current preset, long", &PelMidiTransmission::getCurrentPresetCheck, framedOfLength (114, 0x12), -1 },
        { "exchange", &PelMidiTransmission::switchPresetCheck, framedOfLength (11, 0x2C), 0 },
        { "exchange, short", &PelMidiTransmission::switchPresetCheck, framedOfLength (10, 0x2C), -1 },
        { "exchange, other command", &PelMidiTransmission::switchPresetCheck, framedOfLength (11, 0x29), -1 },
        { "save", &PelMidiTransmission::sendSavePresetCheck, framedOfLength (10, 0x0E), 0 },
        { "save, a stored preset message", &PelMidiTransmission::sendSavePresetCheck, framedOfLength (113, 0x0E), -1 },
        { "save, other command", &PelMidiTransmission::sendSavePresetCheck, framedOfLength (10, 0x13), -1 },
        { "import", &PelMidiTransmission::sendLoadPresetCheck, framedOfLength (10, 0x0E), 0 },
        { "import, long", &PelMidiTransmission::sendLoadPresetCheck, framedOfLength (11, 0x0E), -1 },
        { "upload v", &PelMidiTransmission::importIR_Check, ack ('v'), 0 },
        { "upload f", &PelMidiTransmission::importIR_Check, ack ('f'), 0 },
        { "upload other flag", &PelMidiTransmission::importIR_Check, ack ('x'), -1 },
        { "upload, short", &PelMidiTransmission::importIR_Check, ack ('v', 12), -1 },
        { "preset upload v", &PelMidiTransmission::loadIR_Check, ack ('v'), 0 },
        { "preset upload f", &PelMidiTransmission::loadIR_Check, ack ('f'), 0 },
        { "preset upload, long", &PelMidiTransmission::loadIR_Check, ack ('f', 14), -1 },
        { "version", &PelMidiTransmission::setMarovistaVersionCheck, framedOfLength (9, 0x01), 0 },
        { "version, long", &PelMidiTransmission::setMarovistaVersionCheck, framedOfLength (10, 0x01), -1 },
    };

    // No request is passed, so the stored preset row also shows that a reply is accepted on length
    // and command alone when there is no requested slot to compare with.
    for (const auto& c : cases)
        EXPECT_EQ ((p.*c.checker) (message (c.reply), nullptr), c.expected) << c.what;

    // The flag is reached through static calls and the version checker changes it, so it is put
    // back by hand. The wait below comes before the objects are deleted, so that delayed steps
    // still find them.
    UiServices::setConnectError (false);
    ASSERT_TRUE (waits::handOversRan (PelMidiTransmission::loadAckStepDelayMs));   // the accepted replies' steps
    sim::Tvb550Harness::deleteObjects();
}

TEST (Tvb550Dialect, StoredPresetReplyMustNameTheRequestedPreset)
{
    sim::Tvb550Harness::deleteObjects();
    auto& p = *PelMidiTransmission::getInstance();

    juce::PEL_MIDI_IO::SendData request;
    // The checker reads the wanted slot from the request's own bytes, so a real request for slot 7
    // is built here.
    request.message = message (tvb550::getPresetRequest (7));

    auto reply = framedOfLength (113, 0x06);
    // Byte 8 of the reply is the slot and byte 9 the first preset byte, which is why 0x55 is later
    // looked for at index 0 of the stored data.
    reply[8] = 6;
    reply[9] = 0x55;
    EXPECT_EQ (p.getPresetCheck (message (reply), &request), -1);
    // A refused reply must leave no trace: slot 6 still has its initial 0 although the reply
    // carried 0x55 for it.
    EXPECT_EQ (UserData::getInstance()->getPresetDataCopy (6)->at (0), 0);

    reply[8] = 7;
    EXPECT_EQ (p.getPresetCheck (message (reply), &request), 0);
    EXPECT_EQ (UserData::getInstance()->getPresetDataCopy (7)->at (0), 0x55);

    sim::Tvb550Harness::deleteObjects();
}

TEST (Tvb550Dialect, VersionRefusalSetsTheConnectErrorFlag)
{
    sim::Tvb550Harness::deleteObjects();
    sim::BusRecorder bus;
    auto& p = *PelMidiTransmission::getInstance();

    auto refused = framedOfLength (9, 0x00);
    // The result is 0 although the device refuses, because the checker only says that the reply
    // was recognised. The refusal itself is in byte 7, where 0 sets the error flag and posts the
    // notification.
    EXPECT_EQ (p.setMarovistaVersionCheck (message (refused), nullptr), 0);
    EXPECT_TRUE (UiServices::isConnectError());
    EXPECT_TRUE (bus.waitPosted (NOTIFY_CONNECT_ERROR));

    // A later reply with 1 in the same byte has to clear the flag again, so an earlier refusal
    // does not stick.
    refused[7] = 1;
    EXPECT_EQ (p.setMarovistaVersionCheck (message (refused), nullptr), 0);
    EXPECT_FALSE (UiServices::isConnectError());

    sim::Tvb550Harness::deleteObjects();
}
} // namespace
