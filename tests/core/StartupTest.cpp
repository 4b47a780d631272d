// The start-up read-out of every KR-family model against the simulated device: the
// request sequence in order and count, and the state the program ends with.

#include <gtest/gtest.h>

#include "support/sim/KrHarness.h"

using namespace sysex;

namespace
{
// Copies the whole message, the 0xF0 and 0xF7 bytes included, so it can be compared byte for byte
// with the built requests and no longer depends on the message's lifetime.
Bytes bytesOf (const juce::MidiMessage& m)
{
    return Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize());
}

Bytes fixed (uint8_t command, std::initializer_list<uint8_t> args)
{
    return buildFixedRequest (command, SUB_GET, args);
}

/** The requests a read-out must send up to and including the current preset. */
std::vector<Bytes> expectedStartUp (const sim::KrSimModel& m)
{
    // These seven requests open the read-out on every model. The second is written out as raw
    // bytes: index 4 is its command, and 2, 6, 10, 9 at indexes 6 to 9 are the version bytes that
    // the refusal test finds again in receivedVersion.
    std::vector<Bytes> r = { buildQuery (queryDeviceInfo),
                             { 0xF0, 0x43, 0x58, 0x70, 0x62, 0x01, 0x02, 0x06, 0x0A, 0x09, 0, 0, 0, 0, 0xF7 },
                             buildPlainRequest (CMD_SYSTEM),
                             buildPlainRequest (CMD_DEVICE_STATE),
                             buildPlainRequest (CMD_MIDI_TABLE),
                             buildPlainRequest (CMD_LOOPER),
                             buildPlainRequest (CMD_DRUM) };

    for (int n = 0; n < m.presetCount; ++n)
        r.push_back (fixed (CMD_IR_ENTRY, { static_cast<uint8_t> (n) }));

    // The part number runs fastest: with three parts the requests go (0, 0), (0, 1), (0, 2), (1,
    // 0) and so on. Models with a single part send the preset number alone, without a part byte.
    for (int n = 0; n < m.presetCount; ++n)
    {
        if (m.partsPerPreset == 1)
            r.push_back (fixed (CMD_PRESET, { static_cast<uint8_t> (n) }));
        else
            for (int p = 0; p < m.partsPerPreset; ++p)
                r.push_back (fixed (CMD_PRESET, { static_cast<uint8_t> (n), static_cast<uint8_t> (p) }));
    }

    // A model with no collection slots adds nothing here, so the next request follows the presets
    // directly.
    for (int s = 0; s < m.collectionSlots; ++s)
        r.push_back (fixed (CMD_COLLECTION_ENTRY, { static_cast<uint8_t> (s) }));

    // Only the generation is asked for at this point. The requests for the slot names come after
    // the current preset and are not part of this list.
    if (m.neuralSlots)
        r.push_back (buildQuery (queryNeuralGeneration));

    // The current preset closes the read-out. On models with several parts it takes one request
    // per part, with a 0 ahead of the part number.
    if (m.partsPerPreset == 1)
        r.push_back (buildPlainRequest (CMD_CURRENT_PRESET));
    else
        for (int p = 0; p < m.partsPerPreset; ++p)
            r.push_back (fixed (CMD_CURRENT_PRESET, { 0, static_cast<uint8_t> (p) }));

    return r;
}

/** Compares everything the read-out brings over with the device's own data. */
void expectStateEqualsDevice (sim::KrHarness& h)
{
    auto& state = h.state();
    // The guard lives until the function returns, so every device field below is read under one
    // lock.
    const auto lock = h.device->lockState();
    auto& device = h.profile();
    const auto& m = device.getModel();

    EXPECT_EQ (state.getFirmwareVersion(), device.firmware);
    EXPECT_EQ (state.getDeviceName(), device.identity);
    EXPECT_EQ (state.getSystemSetCopy(), device.systemBlock);
    EXPECT_EQ (state.getMidiCCTableCopy(), device.midiTable);
    EXPECT_EQ (state.getLooperBlockCopy(), std::vector<uint8_t> (device.looper.begin(), device.looper.end()));
    EXPECT_EQ (state.getDrumBlockCopy(), std::vector<uint8_t> (device.drum.begin(), device.drum.end()));

    const auto block = state.getDeviceStateBlock();
    // The first two bytes are compared on every model. The rest depends on the model's block size
    // and on the length the program keeps.
    EXPECT_EQ (block[0], device.deviceState[0]);
    EXPECT_EQ (block[1], device.deviceState[1]);
    if (m.deviceStateSize > 3)
    {
        EXPECT_EQ (state.getCurrentSceneIndex(), device.deviceState[3]);
        // A block of another length than the device's does not fail the test; the first two bytes
        // and the scene index have then been checked on their own.
        if (block.size() == device.deviceState.size())
        {
            EXPECT_EQ (block, device.deviceState);
        }
    }

    // ASSERT stops at the first preset that differs, which spares a long run of equal failures. It
    // leaves only this helper; the calling test goes on.
    for (int n = 0; n < m.presetCount; ++n)
        ASSERT_EQ (state.getPresetCopy (static_cast<uint32_t> (n)),
                   std::vector<uint8_t> (device.preset (n), device.preset (n) + m.presetSize()))
            << "preset " << n;

    EXPECT_EQ (state.getCurrentPresetCopy(), device.currentPreset);
    // The scene picks the part inside the current preset: with parts of 140 bytes, scene 2 covers
    // bytes 280 to 419. Single-part models have no scene, so the part starts at 0.
    const int scene = m.partsPerPreset > 1 ? device.deviceState[3] : 0;
    EXPECT_EQ (state.getCurrentPartCopy(),
               std::vector<uint8_t> (device.currentPreset.begin() + scene * m.partSize,
                                     device.currentPreset.begin() + (scene + 1) * m.partSize));

    // The device's entry sets how many bytes are compared, so the program's record must hold at
    // least that many.
    for (int n = 0; n < m.presetCount; ++n)
        ASSERT_TRUE (std::equal (device.irEntries[static_cast<size_t> (n)].begin(), device.irEntries[static_cast<size_t> (n)].end(),
                                 state.getPresetIREntryCopy (static_cast<uint8_t> (n)).bytes))
            << "IR entry " << n;

    for (int s = 0; s < m.collectionSlots; ++s)
        ASSERT_TRUE (std::equal (device.collectionEntries[static_cast<size_t> (s)].begin(),
                                 device.collectionEntries[static_cast<size_t> (s)].end(),
                                 state.getCollectionIREntryCopy (static_cast<uint8_t> (s)).bytes))
            << "collection entry " << s;
}

/** The requests without the impulse-response downloads that entry replies queue behind
    the read-out (their number depends on the records cached by earlier runs). */
std::vector<juce::MidiMessage> withoutIRDownloads (const std::vector<juce::MidiMessage>& requests)
{
    std::vector<juce::MidiMessage> result;
    for (const auto& m : requests)
    {
        // The command stands at index 4. A message of five bytes or fewer is treated as command 0
        // instead of being read there.
        const auto command = m.getRawDataSize() > 5 ? m.getRawData()[4] : 0;
        if (command != CMD_IR_SAMPLES && command != CMD_IR_CURVE && command != CMD_COLLECTION_SAMPLES
            && command != CMD_COLLECTION_CURVE)
            result.push_back (m);
    }
    return result;
}

// Every TEST_P below runs once for each model in the list at the end. The fixture holds nothing
// itself; each test builds its own harness.
class StartupReadOut : public ::testing::TestWithParam<sim::KrModelCase>
{
};

TEST_P (StartupReadOut, SendsTheRequestsInOrderAndEndsWithTheDevicesState)
{
    sim::KrHarness h (GetParam());
    ASSERT_TRUE (h.connected);
    ASSERT_TRUE (h.runStartUp());

    const auto expected = expectedStartUp (h.profile().getModel());
    // The list is built from the model's fields, while startUpRequests is a number given with the
    // case. Comparing the two first shows a wrong list before it is held against the traffic.
    ASSERT_EQ (static_cast<int> (expected.size()), GetParam().startUpRequests);

    // Entry replies may queue downloads while the read-out is still being queued.
    const auto received = withoutIRDownloads (sim::requestsWithoutResends (*h.device));
    // More requests than expected are allowed, because those for the neural slot names may already
    // follow the read-out. Only the leading part is compared.
    ASSERT_GE (received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ (bytesOf (received[i]), expected[i]) << "request " << i;

    expectStateEqualsDevice (h);

    // The connected sequence comes in order, after the system block was announced.
    const auto ids = h.bus.ids();
    const std::vector<int> tail { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_TEMPO_CHANGED, NOTIFY_CURRENT_PRESET_CHANGED,
                                  NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH, NOTIFY_CONNECTION_STATE };
    auto at = std::find (ids.begin(), ids.end(), NOTIFY_SYSTEM_SETTINGS_CHANGED);
    ASSERT_NE (at, ids.end());
    // Each search starts where the previous one matched, so the notifications must occur in the
    // order of the list, while others may lie between them.
    for (int id : tail)
    {
        at = std::find (at, ids.end(), id);
        ASSERT_NE (at, ids.end()) << id;
    }
    EXPECT_EQ (h.bus.count (NOTIFY_CONNECT_ERROR), 0);
}

TEST_P (StartupReadOut, NeuralSlotNamesFollowTheGenerationReply)
{
    sim::KrHarness h (GetParam());
    ASSERT_TRUE (h.connected);
    ASSERT_TRUE (h.runStartUp());

    if (! h.profile().getModel().neuralSlots)
    {
        // A count of zero or an exact total means something only when nothing is still on its way,
        // so the test first waits until all that was sent has been answered.
        ASSERT_TRUE (h.engine.sentAndAnswered());
        EXPECT_EQ (h.bus.count (NOTIFY_BLACKBOX_GENERATION), 0);
        EXPECT_EQ (static_cast<int> (withoutIRDownloads (sim::requestsWithoutResends (*h.device)).size()), GetParam().startUpRequests);
        return;
    }

    constexpr int slots = sim::KrFamilyProfile::neuralSlotsOfADevice;
    // One info notification is awaited per slot. Reading the names earlier could find the list
    // half filled.
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_BLACKBOX_INFO, slots));
    EXPECT_EQ (h.bus.count (NOTIFY_BLACKBOX_GENERATION), 1);
    EXPECT_EQ (h.state().getBlackBoxCount(), slots);
    EXPECT_EQ (h.state().getBlackBoxCount2(), 2);
    juce::StringArray names ("Tweed", "Plexi", "Recto");
    while (names.size() < slots)
        names.add ({}); // empty slots report empty names
    EXPECT_EQ (h.state().getBlackBoxNames(), names);

    // The names are asked for after the current preset, one request per slot.
    ASSERT_TRUE (h.engine.waitQueueEmpty());
    const auto received = withoutIRDownloads (sim::requestsWithoutResends (*h.device));
    // The total is exact: the read-out plus one request per slot. Everything from index
    // startUpRequests onwards must therefore be a slot request.
    ASSERT_EQ (static_cast<int> (received.size()), GetParam().startUpRequests + slots);
    for (size_t i = static_cast<size_t> (GetParam().startUpRequests); i < received.size(); ++i)
        EXPECT_EQ (received[i].getRawData()[4], CMD_NEURAL_SLOT);
}

TEST_P (StartupReadOut, RefusedVersionPostsTheConnectErrorAndNeverConnected)
{
    sim::KrHarness h (GetParam());
    ASSERT_TRUE (h.connected);
    {
        // The refusal is set before the read-out starts, in a scope of its own that gives the lock
        // back first.
        const auto lock = h.device->lockState();
        h.profile().acceptVersion = false;
    }

    h.protocol().startUpReadOut (h.portName(), sim::mainWindowCompletion());
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_CONNECT_ERROR));
    // The error alone does not show that the traffic has ended. Waiting here gives a wrongly
    // continued read-out the time to show up in the counts below.
    ASSERT_TRUE (h.engine.sentAndAnswered());

    EXPECT_TRUE (UiServices::isConnectError());
    EXPECT_FALSE (sim::connectedNotification (h.bus));
    EXPECT_EQ (h.bus.count (NOTIFY_TEMPO_CHANGED), 0);
    EXPECT_EQ (h.bus.count (NOTIFY_PRESET_LIST_CHANGED), 0);
    {
        const auto lock = h.device->lockState();
        EXPECT_EQ (h.profile().receivedVersion, (std::vector<uint8_t> { 2, 6, 10, 9 }));
    }
}

TEST_P (StartupReadOut, IdentifyingAgainMidReadOutDropsTheFirstAndEndsWithTheDevicesState)
{
    sim::KrHarness h (GetParam());
    ASSERT_TRUE (h.connected);
    // The delay keeps the first read-out running long enough to be interrupted halfway.
    h.device->setReplyLatencyMs (1);

    int completions = 0;
    // Only statusDone is counted; other statuses reported for the dropped read-out leave the
    // counter at 0.
    h.protocol().startUpReadOut (h.portName(), [&completions] (int status, void*, unsigned) {
        if (status == PelMidiTransmissionBase::statusDone)
            ++completions; // the first read-out never gets here: its requests are dropped
    });
    // Well before the first read-out's last request (KR212 has only 164).
    const int midway = std::min (150, GetParam().startUpRequests / 2);
    ASSERT_TRUE (waits::until ([&] { return h.device->receivedCount() > midway; }));

    // The device changed meanwhile; the second identification must see the change.
    {
        const auto lock = h.device->lockState();
        // XOR with a value other than zero changes the byte whatever it held, so data left over
        // from the first read-out cannot pass for the new state.
        h.profile().preset (0)[3] ^= 0x5A;
        h.profile().systemBlock[2] ^= 0x33;
    }

    // The latency stays: replies scheduled out of order would be moved inside the device's
    // queue, and JUCE 7.0.5's MidiMessage move assignment leaks what it overwrites.
    ASSERT_TRUE (h.runStartUp (60000));
    EXPECT_EQ (completions, 0);
    expectStateEqualsDevice (h);
}

// The model name becomes the suffix of the test name. GoogleTest accepts only letters, digits and
// underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P (Startup, StartupReadOut,
                          ::testing::Values (sim::krKr58(), sim::krKr58Mk2(), sim::krKr212(), sim::krKr916(), sim::krKr580Mk2()),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
