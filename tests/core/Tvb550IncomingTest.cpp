// Messages the TVB-550 sends on its own: tempo, module changes, presets, control changes,
// and anything else of any length, which must be ignored without harm.

#include <gtest/gtest.h>

#include "support/sim/Tvb550Harness.h"

namespace
{
using Bytes = std::vector<uint8_t>;

class Tvb550Incoming : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (h.startAndSettle()); }

    /** Sends a message from the device and waits until the program has posted `id`. */
    bool deviceSends (const Bytes& message, int id = NOTIFY_PRESET_REFRESH)
    {
        // Clearing first ties the wait to this message. When a message posts several notices, the
        // caller should pass the last of them, so that the state and the whole list of notices are
        // complete on return.
        h.bus.clear();
        h.device->sendUnsolicited (sim::makeMessage (message));
        return h.bus.waitPosted (id);
    }

    bool controlChange (int controller, int value, int channel = 1)
    {
        h.bus.clear();
        h.device->sendUnsolicited (juce::MidiMessage::controllerEvent (channel, controller, value));
        // This notice comes after the others a control change causes, as the preset selection test
        // shows, so waiting for it covers them too.
        return h.bus.waitPosted (NOTIFY_MIDI_CC_RECEIVED);
    }

    sim::Tvb550Harness h;
};

TEST_F (Tvb550Incoming, TempoFromTheDeviceEntersTheCurrentPreset)
{
    // The tempo travels as two 4-bit halves, high one first: 9 * 16 + 6 = 150.
    ASSERT_TRUE (deviceSends (sim::Tvb550Profile::tempoMessage (9, 6), NOTIFY_TEMPO_CHANGED));
    EXPECT_EQ (h.state().getCurrentPresetBpm(), 150);
}

TEST_F (Tvb550Incoming, ModuleMessagesStoreTheirModule)
{
    auto& state = h.state();
    const std::array<uint8_t, 7> group { 5, 10, 20, 30, 40, 50, 60 };
    const auto before = state.getCurrentPresetCopy();

    ASSERT_TRUE (deviceSends (sim::Tvb550Profile::moduleMessage (2, 1, group)));
    auto p = state.getCurrentPresetCopy();
    EXPECT_EQ (state.getSelectedModule(), 2);
    EXPECT_EQ (p[2], 1);
    // Module 2's seven values fill bytes 18 to 24 of the preset, directly before module 3's, which
    // start at 25. Its on/off state is kept apart, in byte 2.
    EXPECT_TRUE (std::equal (group.begin(), group.end(), p.begin() + 18));
    EXPECT_EQ (state.getModuleSlotState (2), UserData::moduleHeld);

    // Module 3 comes in its own message: only the selection and the slot state.
    state.setModuleSlotState (3, 0);
    // The copy is taken after module 2's change and serves both checks that follow; neither
    // message may alter a preset byte.
    const auto beforeAmp = state.getCurrentPresetCopy();
    ASSERT_TRUE (deviceSends (sim::Tvb550Profile::moduleMessage (3, 1, group)));
    EXPECT_EQ (state.getSelectedModule(), 3);
    EXPECT_EQ (state.getCurrentPresetCopy(), beforeAmp);
    EXPECT_EQ (state.getModuleSlotState (3), UserData::moduleHeld);

    // A module number the preset does not have changes nothing but the selection.
    ASSERT_TRUE (deviceSends (sim::Tvb550Profile::moduleMessage (120, 1, group)));
    EXPECT_EQ (state.getSelectedModule(), 120);
    EXPECT_EQ (state.getCurrentPresetCopy(), beforeAmp);
    (void) before;
}

TEST_F (Tvb550Incoming, AmplifierMessageStoresAmplifierCabinetAndMicrophone)
{
    auto& state = h.state();
    const std::array<uint8_t, 7> group { 7, 1, 2, 3, 4, 5, 6 };
    // One message fills places far apart in the preset: the state in byte 3, the models in bytes 9
    // and 10, the seven values from byte 25 and the last argument in byte 67.
    ASSERT_TRUE (deviceSends (sim::Tvb550Profile::ampMessage (1, 14, 2, group, 2)));

    const auto p = state.getCurrentPresetCopy();
    EXPECT_EQ (state.getSelectedModule(), 3);
    EXPECT_EQ (p[3], 1);
    EXPECT_EQ (p[9], 14);
    EXPECT_EQ (p[10], 2);
    EXPECT_TRUE (std::equal (group.begin(), group.end(), p.begin() + 25));
    EXPECT_EQ (p[67], 2);
}

TEST_F (Tvb550Incoming, PresetMessagesChangeTheCurrentAndStoredPresets)
{
    auto& state = h.state();
    const auto preset = sim::Tvb550Profile::makePreset (99, "From Device", "");

    // The wait is for the last of the four notices, so the ordered list below is complete when it
    // is compared.
    ASSERT_TRUE (deviceSends (sim::Tvb550Profile::currentPresetMessage (17, preset), NOTIFY_PRESET_LIST_SCROLL));
    EXPECT_EQ (state.getCurrentPresetIndex(), 17);
    EXPECT_EQ (state.getCurrentPresetName(), "From Device");
    EXPECT_EQ (h.bus.ids(), (std::vector<int> { NOTIFY_PRESET_REFRESH, NOTIFY_PRESET_LIST_REFRESH,
                                                 NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL }));

    const auto stored = sim::Tvb550Profile::makePreset (98, "Stored", "");
    ASSERT_TRUE (deviceSends (sim::Tvb550Profile::storedPresetMessage (20, stored), NOTIFY_PRESET_LIST_SCROLL));
    EXPECT_EQ (state.getPresetName (20), "Stored");
    // A stored-preset message also replaces the current preset's content, but not the index, which
    // stays at 17 from the message before.
    EXPECT_EQ (state.getCurrentPresetName(), "Stored");
    EXPECT_EQ (state.getCurrentPresetIndex(), 17);

    // A stored-preset reply nobody asked for is ignored: once the program took it in and its
    // hand-over ran, nothing was posted.
    auto reply = sim::Tvb550Profile::currentPresetMessage (21, preset);
    // This turns the message into the reply to a preset request. Content and length stay right, so
    // only the lack of a request can make the program ignore it.
    reply[7] = 0x06;
    h.bus.clear();
    // The number is read before sending. Read afterwards, it might already include the reply, and
    // the wait would then ask for one message too many.
    const auto delivered = h.device->delivered().size();
    h.device->sendUnsolicited (sim::makeMessage (reply));
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h.device, delivered + 1));
    ASSERT_TRUE (h.engine.sentAndAnswered());
    EXPECT_EQ (h.bus.count (NOTIFY_PRESET_REFRESH), 0);
    EXPECT_EQ (state.getPresetName (21), "Crunch Rhythm 2");

    // A preset number beyond the store changes only the current preset.
    ASSERT_TRUE (deviceSends (sim::Tvb550Profile::storedPresetMessage (100, preset), NOTIFY_PRESET_LIST_SCROLL));
    EXPECT_EQ (state.getCurrentPresetName(), "From Device");
}

TEST_F (Tvb550Incoming, ControlChangesFromTheDevice)
{
    auto& state = h.state();

    struct Case
    {
        int controller, value;
        // Each row reads the state through a reference when it is called, after its control change
        // has been handled, not when the table is built.
        std::function<int()> read;
    };

    const Case cases[] = {
        { 1, 0, [&] { return state.getModuleState (1); } },
        { 9, 22, [&] { return state.getModuleState (9); } },
        { 10, 3, [&] { return state.getModuleState (10); } },
        { 17, 44, [&] { return state.getCurrentPresetCopy()[19]; } },
        { 58, 45, [&] { return state.getCurrentPresetCopy()[66]; } },
        { 74, 46, [&] { return state.getCurrentPresetCopy()[102]; } },
        { 59, 2, [&] { return state.getCurrentPresetCabMicPosition(); } },
        { 62, 1, [&] { return state.getDeviceStateByte1(); } },
        { 66, 6, [&] { return state.getSelectedModule(); } },
        { 67, 3, [&] { return state.getSystemRoutingMode(); } },
        { 68, 50, [&] { return state.getUsbRecordingLevel(); } },
        { 69, 60, [&] { return state.getUsbPlaybackLevel(); } },
        { 71, 25, [&] { return state.getCurrentPresetCabLevel(); } },
        { 73, 7, [&] { return state.getCurrentPresetCopy()[99]; } },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (controlChange (c.controller, c.value)) << c.controller;
        EXPECT_EQ (c.read(), c.value) << c.controller;
        // Controller and value share one integer, the controller in the upper part: controller 17
        // with value 44 gives 17 * 256 + 44 = 4396.
        EXPECT_EQ (h.bus.entries().back().intPayload(), c.controller * 256 + c.value);
    }

    // Any channel.
    ASSERT_TRUE (controlChange (68, 12, 9));
    EXPECT_EQ (state.getUsbRecordingLevel(), 12);
}

TEST_F (Tvb550Incoming, SelectingAPresetFromTheDevice)
{
    auto& state = h.state();
    const int current = state.getCurrentPresetIndex();

    // Selecting the preset that is already current reloads nothing; only the general
    // control-change notice is posted.
    ASSERT_TRUE (controlChange (60, current));
    EXPECT_EQ (h.bus.ids(), std::vector<int> { NOTIFY_MIDI_CC_RECEIVED });

    // A number that stands for no preset is still announced as a control change, but the current
    // index stays as it was.
    ASSERT_TRUE (controlChange (60, 72));
    EXPECT_EQ (h.bus.ids(), std::vector<int> { NOTIFY_MIDI_CC_RECEIVED });
    EXPECT_EQ (state.getCurrentPresetIndex(), current);

    ASSERT_TRUE (controlChange (60, 40));
    // The exact order matters: the general notice comes last, after the preset has been loaded and
    // its views told, so whoever reacts to it finds the new state.
    EXPECT_EQ (h.bus.ids(), (std::vector<int> { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH, NOTIFY_PRESET_LIST_REFRESH,
                                                 NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL,
                                                 NOTIFY_MIDI_CC_RECEIVED }));
    EXPECT_EQ (state.getCurrentPresetIndex(), 40);
    EXPECT_EQ (state.getCurrentPresetName(), "Clean Chorus 3");
    EXPECT_EQ (state.getCurrentPresetBank(), 2);
}

TEST_F (Tvb550Incoming, FactoryRestoreLeavesNoPresetMarked)
{
    auto& state = h.state();
    ASSERT_TRUE (controlChange (72, 0));
    // 255 is an index no preset has, so no entry counts as current after the restore.
    EXPECT_EQ (state.getCurrentPresetIndex(), 255);
    EXPECT_EQ (state.getPresetName (0), "Tape Echo Solo 2");
    EXPECT_EQ (state.getPresetName (35), "Surf Spring 4");
}

TEST_F (Tvb550Incoming, MessagesOfAnyOtherLengthOrShapeAreIgnored)
{
    auto& state = h.state();
    const auto before = state.getCurrentPresetCopy();
    const auto beforeState = state.getDeviceStateBlock();

    // The fixed seed makes the random bytes the same in each run.
    juce::Random r (11);
    for (int length = 1; length <= 300; ++length)
    {
        // These lengths are left out because random content of such a length could form a message
        // the program acts on, for example 113 for presets and 128 for impulse-response packets.
        if (length == 12 || length == 19 || length == 21 || length == 113 || length == 128 || length == 3)
            continue;

        Bytes m ((size_t) length);
        // Bytes below 128 keep the content legal inside a system-exclusive message.
        for (auto& b : m)
            b = (uint8_t) r.nextInt (128);
        m.front() = 0xF0;
        // At length 1 both ends are the same byte, so this overwrites the 0xF0 and a lone 0xF7 is
        // sent.
        m.back() = 0xF7;
        h.device->sendUnsolicited (sim::makeMessage (m));
    }

    // Program changes and note messages of three bytes are no control changes.
    h.device->sendUnsolicited (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    h.device->sendUnsolicited (juce::MidiMessage::programChange (1, 4));
    // The program change is sent last, so once it has been delivered the earlier messages have
    // been too, and the delivered count used next is final.
    ASSERT_TRUE (waits::until ([&] {
        const auto d = h.device->delivered();
        return ! d.empty() && d.back().message.isProgramChange();
    }));
    // The program took in all of them, and what it handed over from them ran.
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h.device, h.device->delivered().size()));
    ASSERT_TRUE (h.engine.sentAndAnswered());

    EXPECT_EQ (state.getCurrentPresetCopy(), before);
    EXPECT_EQ (state.getDeviceStateBlock(), beforeState);
    EXPECT_EQ (h.bus.count (NOTIFY_MIDI_CC_RECEIVED), 0);
    EXPECT_EQ (h.bus.count (NOTIFY_PRESET_REFRESH), 0);
}
} // namespace
