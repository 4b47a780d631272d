// What the device sends on its own: device notifications, program changes and control
// changes drive the device-state object and the bus.

#include <gtest/gtest.h>

#include "support/sim/KrHarness.h"
#include "support/sim/RecordingUi.h"
#include "support/sim/StartedDevice.h"

using namespace sysex;

namespace
{
using sim::RecordingUi;

/** A read-out KR-family device, ready for unsolicited traffic. */
class ProtocolIncoming : public ::testing::Test
{
protected:
    std::unique_ptr<sim::KrHarness> start (const sim::KrModelCase& c) { return sim::startedDevice (c); }

    static void send (sim::KrHarness& h, const juce::MidiMessage& m) { h.device->sendUnsolicited (m); }

    // The list must hold the whole message, status byte first. Taking ints lets callers mix
    // literals such as 0xC0 with uint8_t table entries without narrowing errors; the cast keeps
    // the low eight bits of each value.
    static juce::MidiMessage bytes (std::initializer_list<int> values)
    {
        std::vector<juce::uint8> b;
        for (int v : values)
            b.push_back (static_cast<juce::uint8> (v));
        return sim::makeMessage (b);
    }

    // Counts the requests the simulated device received for one command, looking at byte 4 of the
    // raw message. Resends are filtered out first, so a request repeated after a slow answer still
    // counts once. The size test keeps index 4 inside the message, and messages of five bytes or
    // fewer count as no match.
    static int requestsFor (sim::KrHarness& h, uint8_t command)
    {
        int n = 0;
        for (const auto& m : sim::requestsWithoutResends (*h.device))
            n += (m.getRawDataSize() > 5 && m.getRawData()[4] == command) ? 1 : 0;
        return n;
    }
};

TEST_F (ProtocolIncoming, LooperAndDrumReportsWriteTheirBlocks)
{
    auto h = start (sim::krKr58());
    // Snapshot taken before any report, because the drum check below has to show that the first
    // three bytes did not move.
    const auto drumBefore = h->state().getDrumBlockCopy();

    send (*h, sim::KrFamilyProfile::notification (CMD_LOOPER, SUB_ACK, { 9, 8, 7, 6 }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_DRUM_LOOP_CHANGED));
    EXPECT_EQ (h->state().getLooperBlockCopy(), (std::vector<uint8_t> { 9, 8, 7, 6 }));

    send (*h, sim::KrFamilyProfile::notification (CMD_DRUM, SUB_ACK, { 1, 2, 3, 4, 5 }));
    // The looper report already posted this id once, so waiting for one would return at once; the
    // second posting is the drum report's.
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_DRUM_LOOP_CHANGED, 2));
    const auto drum = h->state().getDrumBlockCopy();
    // A drum report fills the block from offset 3 on. Its five bytes land in 3 to 7, bytes 0 to 2
    // keep their earlier values, and the block ends up exactly eight bytes long.
    EXPECT_EQ (std::vector<uint8_t> (drum.begin(), drum.begin() + 3), std::vector<uint8_t> (drumBefore.begin(), drumBefore.begin() + 3));
    EXPECT_EQ (std::vector<uint8_t> (drum.begin() + 3, drum.end()), (std::vector<uint8_t> { 1, 2, 3, 4, 5 }));
}

TEST_F (ProtocolIncoming, TempoSystemPedalAndLinkReportsReadTheBlocksAgain)
{
    auto h = start (sim::krKr58());
    {
        // The values change only inside the simulated device, so the state can learn them only by
        // reading the blocks again. The scope drops the lock before the first report is sent.
        const auto lock = h->device->lockState();
        auto& p = h->profile();
        // The tempo is split into a high part and a low seven-bit part: 1 * 128 + 8 gives the 136
        // expected below.
        p.currentPreset[91] = 1;
        p.currentPreset[92] = 8;
        p.systemBlock[5] = 0x77;
        p.pedalType = 2;
        for (int part = 0; part < 3; ++part)
        {
            // Each part takes 142 bytes, so the bytes at 122 sit at 122, 264 and 406, and those at
            // 94 sit at 94, 236 and 378. Pedal and link reports are told apart by the two
            // different values.
            p.currentPreset[static_cast<size_t> (part * 142 + 122)] = 0x0A;
            p.currentPreset[static_cast<size_t> (part * 142 + 94)] = 0x0B;
        }
    }

    send (*h, sim::KrFamilyProfile::notification (CMD_TEMPO, SUB_GET, {}));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_TEMPO_CHANGED));
    EXPECT_EQ (h->state().getCurrentPresetBpm(), 136);

    send (*h, sim::KrFamilyProfile::notification (CMD_SYSTEM, SUB_GET, {}));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_SYSTEM_SETTINGS_CHANGED));
    EXPECT_EQ (h->state().getSystemByte (5), 0x77);

    send (*h, sim::KrFamilyProfile::notification (CMD_PEDAL, SUB_GET, {}));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PEDAL_TYPE));
    const auto entries = h->bus.entries();
    // The wait above guarantees that such an entry exists, so the iterator is used without an end
    // check.
    const auto pedalType = std::find_if (entries.begin(), entries.end(), [] (const sim::BusEntry& e) { return e.id == NOTIFY_PEDAL_TYPE; });
    EXPECT_EQ (pedalType->payload, std::vector<juce::uint8> { 2 });
    const auto pedalIds = h->bus.ids();
    const auto settings = std::find (pedalIds.begin(), pedalIds.end(), NOTIFY_PEDAL_SETTINGS_CHANGED);
    ASSERT_NE (settings, pedalIds.end());
    // Order matters here: the pedal type has to be posted directly after the first settings
    // change, with nothing in between.
    EXPECT_EQ (*(settings + 1), NOTIFY_PEDAL_TYPE);
    const auto preset = h->state().getCurrentPresetCopy();
    for (int part = 0; part < 3; ++part)
        EXPECT_EQ (preset[static_cast<size_t> (part * 142 + 122)], 0x0A);

    send (*h, sim::KrFamilyProfile::notification (CMD_MODULE_LINK, SUB_GET, {}));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_REFRESH));
    const auto linked = h->state().getCurrentPresetCopy();
    for (int part = 0; part < 3; ++part)
        EXPECT_EQ (linked[static_cast<size_t> (part * 142 + 94)], 0x0B);
}

TEST_F (ProtocolIncoming, KR212IgnoresPedalAndModuleLinkReports)
{
    auto h = start (sim::krKr212());
    send (*h, sim::KrFamilyProfile::notification (CMD_PEDAL, SUB_GET, {}));
    send (*h, sim::KrFamilyProfile::notification (CMD_MODULE_LINK, SUB_GET, {}));
    // Silence can't be waited for, so the test first makes sure both messages were taken in, then
    // that the engine has worked through what they caused. Without these two waits the empty
    // checks below could pass simply by running too early.
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h->device, 2));
    ASSERT_TRUE (h->engine.sentAndAnswered());   // their hand-overs ran; a request would have gone out
    EXPECT_EQ (h->device->receivedCount(), 0);
    EXPECT_TRUE (h->bus.ids().empty());
}

TEST_F (ProtocolIncoming, CurrentPresetReportStoresTheNumberAndFlagsAndReadsThePresetAgain)
{
    auto h = start (sim::krKr58());
    {
        const auto lock = h->device->lockState();
        // Flipping all the bits makes this byte differ from whatever was read out at start, so the
        // final comparison holds only if the preset was fetched again.
        h->profile().currentPreset[200] ^= 0xFF;
    }

    // The three data bytes are the preset number, the flag and the edited mark, in that order, as
    // the checks below show.
    send (*h, sim::KrFamilyProfile::notification (CMD_CURRENT_PRESET, SUB_GET, { 17, 0, 1 }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_REFRESH));
    EXPECT_EQ (h->state().getCurrentPresetNumber(), 17);
    EXPECT_EQ (h->state().getPresetFlag(), 0);
    EXPECT_EQ (h->state().isCurrentPresetEdited(), 1);
    EXPECT_EQ (h->bus.count (NOTIFY_PRESET_LIST_CHANGED), 1);

    const auto lock = h->device->lockState();
    EXPECT_EQ (h->state().getCurrentPresetCopy(), h->profile().currentPreset);
}

TEST_F (ProtocolIncoming, SavedPresetReportStoresTheEditBufferInTheSlotAndSelectsIt)
{
    auto h = start (sim::krKr58());
    const auto current = h->state().getCurrentPresetIndex();
    // The target must differ from the current preset or the selection change would be invisible: 9
    // normally, 10 when 9 is already current.
    const uint8_t target = current == 9 ? 10 : 9;
    const auto currentEntry = h->state().getPresetIREntryCopy (current);
    {
        const auto lock = h->device->lockState();
        auto& p = h->profile();
        p.currentPreset[5] ^= 0x0F;
        // Puts the simulated device in the state it would have after saving: slot and IR entry
        // match the edit buffer before the report goes out.
        std::copy (p.currentPreset.begin(), p.currentPreset.end(), p.preset (target));
        p.irEntries[target] = p.irEntries[current];
    }

    send (*h, sim::KrFamilyProfile::notification (CMD_PRESET, SUB_GET, { target }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_REFRESH));
    // The refresh can be posted while the IR entry request is still queued, so the count below
    // waits for the queue to drain.
    ASSERT_TRUE (h->engine.waitQueueEmpty());

    EXPECT_EQ (h->state().getCurrentPresetIndex(), target);
    EXPECT_EQ (h->state().isCurrentPresetEdited(), 0);
    EXPECT_EQ (h->state().getPresetIREntryCopy (target), currentEntry);
    EXPECT_EQ (requestsFor (*h, CMD_IR_ENTRY), 1);

    const auto lock = h->device->lockState();
    EXPECT_EQ (h->state().getPresetCopy (target), h->profile().currentPreset);
}

TEST_F (ProtocolIncoming, RestoreReportsOpenAndFinishTheRestorePanel)
{
    // Declared before the harness, so it exists while the device starts and is destroyed after it.
    RecordingUi ui;
    auto h = start (sim::krKr212());

    send (*h, sim::KrFamilyProfile::notification (CMD_FACTORY_RESTORE, SUB_ACK, { 0, 0 }));
    ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("showRestorePanel"); }));
    EXPECT_EQ (ui.calls, juce::StringArray ("closeOpenPanel", "showRestorePanel"));

    send (*h, sim::KrFamilyProfile::notification (CMD_FACTORY_RESTORE, SUB_ACK, { 0, 2 }));
    send (*h, sim::KrFamilyProfile::notification (CMD_FACTORY_RESTORE, SUB_ACK, { 0, 1 }));
    ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("finishRestorePanel"); }));
    // The two later reports together add a single call, finishRestorePanel, to the two made when
    // the panel opened.
    EXPECT_EQ (ui.calls.size(), 3);
}

TEST_F (ProtocolIncoming, AppliedCollectionReportCopiesTheEntryToTheCurrentPreset)
{
    auto h = start (sim::krKr58());
    const auto current = h->state().getCurrentPresetIndex();

    // The entry number counts from zero, which is why entry 3 carries the name "Collection 4".
    send (*h, sim::KrFamilyProfile::notification (CMD_COLLECTION_ENTRY, SUB_GET, { 3 }));
    ASSERT_TRUE (waits::until ([&] { return h->state().getPresetIREntryCopy (current) == h->state().getCollectionIREntryCopy (3); }));
    EXPECT_EQ (h->state().getPresetIRName (current), "Collection 4");
}

//==============================================================================
TEST_F (ProtocolIncoming, ProgramChangeSelectsThePresetOnChannelOneOnly)
{
    auto h = start (sim::krKr58());
    // Picks a program other than the current one, since choosing the current preset again has no
    // effect. The program number is used as the preset index unchanged: program 5 selects index 5.
    const uint8_t target = h->state().getCurrentPresetIndex() == 5 ? 6 : 5;

    // The low half of the status byte is the channel counted from zero, so 0xC1 is channel two and
    // must be ignored.
    send (*h, bytes ({ 0xC1, target }));
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h->device, 1));
    ASSERT_TRUE (h->engine.sentAndAnswered());   // its hand-over ran
    EXPECT_TRUE (h->bus.ids().empty());

    send (*h, bytes ({ 0xC0, target }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_REFRESH));
    auto ids = h->bus.ids();
    ids.erase (std::remove (ids.begin(), ids.end(), NOTIFY_PRESET_VALUES_CHANGED), ids.end()); // selectPreset's own, 1 ms later
    EXPECT_EQ (ids, (std::vector<int> { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_LIST_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED,
                                        NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH }));
    EXPECT_EQ (h->state().getCurrentPresetIndex(), target);
    EXPECT_EQ (h->state().getCurrentPresetCopy(), h->state().getPresetCopy (target));
    // Also keeps this late posting from arriving after the clear below, where it would look like a
    // reaction to the repeated program.
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_VALUES_CHANGED));

    // The same program again changes nothing and posts nothing.
    h->bus.clear();
    send (*h, bytes ({ 0xC0, target }));
    // Three messages in total: the one on channel two, the first on channel one and this repeat.
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h->device, 3));
    ASSERT_TRUE (h->engine.sentAndAnswered());   // its hand-over ran; a request would have gone out
    EXPECT_TRUE (h->bus.ids().empty());
    EXPECT_EQ (h->device->receivedCount(), 0);
}

TEST_F (ProtocolIncoming, ProgramChangeWithThePresetFlagReadsTheIREntryAgain)
{
    auto h = start (sim::krKr58());
    const uint8_t target = h->state().getCurrentPresetIndex() == 6 ? 7 : 6;
    // With the flag set, selecting a preset costs one IR entry request; the previous test selects
    // one without any request.
    h->state().setPresetFlag (1);
    {
        const auto lock = h->device->lockState();
        // Gives the device an entry the state has not seen. The name is read from byte 4, and the
        // zero after it ends the text at "N".
        h->profile().irEntries[target].fill (0);
        h->profile().irEntries[target][0] = 1;
        h->profile().irEntries[target][4] = 'N';
    }

    send (*h, bytes ({ 0xC0, target }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_LIST_CHANGED));
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    EXPECT_EQ (requestsFor (*h, CMD_IR_ENTRY), 1);
    EXPECT_EQ (h->state().getPresetIRName (target), "N");
}

TEST_F (ProtocolIncoming, ControlChangesEditThePresetAndAnnounceThemselves)
{
    RecordingUi ui;
    auto h = start (sim::krKr58());
    const auto& table = h->profile().midiTable; // entry i is controller i + 3

    // An AMP parameter (entry 24) on channel 16.
    send (*h, bytes ({ 0xBF, table[24], 9 }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED));
    EXPECT_EQ (h->state().getCurrentPresetValueByMidiCC (table[24], false), 9);
    std::vector<std::pair<int, int>> announced; // (id, payload) of 31 and 32, in order
    for (const auto& e : h->bus.entries())
        if (e.id == NOTIFY_MIDI_CC_RECEIVED || e.id == NOTIFY_PARAMETER_CC_CHANGED)
            announced.emplace_back (e.id, e.intPayload());
    // The controller goes in the high byte and the value in the low one; controller 27 with value
    // 9 would give 27 * 256 + 9 = 6921.
    const int payload = table[24] * 256 + 9;
    ASSERT_EQ (announced.size(), 3u); // the edit's own 32, then 31 and 32 for the received change
    EXPECT_EQ (announced[0].first, NOTIFY_PARAMETER_CC_CHANGED);
    EXPECT_EQ (announced[1], std::make_pair (static_cast<int> (NOTIFY_MIDI_CC_RECEIVED), payload));
    EXPECT_EQ (announced[2], std::make_pair (static_cast<int> (NOTIFY_PARAMETER_CC_CHANGED), payload));
    EXPECT_FALSE (ui.calls.contains ("suppressTips"));

    // A module switch hides the value bubbles.
    send (*h, bytes ({ 0xB0, table[0], 0x41 }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED, 2));
    EXPECT_TRUE (ui.calls.contains ("suppressTips"));
    EXPECT_FALSE (h->state().isModuleOn (0));

    // Scene, drum and looper entries.
    send (*h, bytes ({ 0xB0, table[80], 2 }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_SCENE_CHANGED));
    EXPECT_EQ (h->state().getCurrentSceneIndex(), 2);

    send (*h, bytes ({ 0xB0, table[81], 1 }));
    send (*h, bytes ({ 0xB0, table[85], 4 }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_DRUM_LOOP_CHANGED));
    EXPECT_EQ (h->state().getDrumBlockCopy()[0], 1);
    EXPECT_EQ (h->state().getLooperBlockCopy()[1], 4);

    // Controllers 1, 2, 6 and 8 make the program read the module link.
    send (*h, bytes ({ 0xB0, 2, 0 }));
    // This is the sixth control change of the test, after the AMP, module, scene, drum and looper
    // ones, and each posts this id once.
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED, 6));
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    EXPECT_EQ (requestsFor (*h, CMD_MODULE_LINK), 1);
}

TEST_F (ProtocolIncoming, KR212ControlChangesReachTheMicrophoneAndPedalEntries)
{
    auto h = start (sim::krKr212());
    const auto& table = h->profile().midiTable;

    send (*h, bytes ({ 0xB0, table[86], 33 }));
    send (*h, bytes ({ 0xB0, table[79], 4 }));
    send (*h, bytes ({ 0xB0, 2, 0 }));
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED, 3));

    // The downcast is valid only because the harness was started with the KR212 case.
    auto& kr212 = static_cast<UserDataKR212&> (h->state());
    EXPECT_EQ (kr212.getSystemMicVolume(), 33);
    EXPECT_EQ (kr212.getCurrentPresetPedalModule(), 4);
    EXPECT_EQ (h->bus.count (NOTIFY_PEDAL_SETTINGS_CHANGED), 1);
    EXPECT_EQ (h->bus.count (NOTIFY_SCENE_CHANGED), 0);
    EXPECT_EQ (h->device->receivedCount(), 0); // no module link on this model
}
} // namespace
