// KR916 and KR580MK2 against the simulated device: connection and settings requests, the
// device's own messages and the preset requests, with the points where the two models
// differ from each other and from the first generation.

#include <gtest/gtest.h>

#include <algorithm>

#include "protocol/ProtocolMessages.h"
#include "support/sim/KrHarness.h"
#include "support/sim/RecordingUi.h"
#include "support/sim/StartedDevice.h"

using namespace sysex;

namespace
{
using sim::RecordingUi;

// Tests choose between two starting points. After connect() the presets have not been read, so the
// state's copies are still empty and request counts start low; start() is for tests that need the
// presets and entries already in the state.
class ProtocolSecondGen : public ::testing::Test
{
protected:
    /** A connected device of the model with its objects attached, not read out. */
    static std::unique_ptr<sim::KrHarness> connect (const sim::KrModelCase& c)
    {
        auto h = std::make_unique<sim::KrHarness> (c);
        // An EXPECT is used because the fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE (h->connected);
        h->protocol().registerListener();
        return h;
    }

    /** A connected and read-out device, logs cleared. */
    static std::unique_ptr<sim::KrHarness> start (const sim::KrModelCase& c) { return sim::startedDevice (c); }

    // Byte 3 is compared as well as the command in byte 4, so a message of another kind that
    // happens to have the same value in byte 4 is not counted.
    static std::vector<Bytes> sent (sim::KrHarness& h, uint8_t command)
    {
        std::vector<Bytes> result;
        for (const auto& m : sim::requestsWithoutResends (*h.device))
            if (m.getRawDataSize() > 5 && m.getRawData()[3] == commandFrame && m.getRawData()[4] == command)
                result.emplace_back (m.getRawData(), m.getRawData() + m.getRawDataSize());
        return result;
    }

    // Takes int values so that a test can mix constants and int variables in one list; a list of
    // bytes would reject the variables as narrowing.
    static void send (sim::KrHarness& h, std::initializer_list<int> values)
    {
        std::vector<juce::uint8> b;
        for (int v : values)
            b.push_back (static_cast<juce::uint8> (v));
        h.device->sendUnsolicited (sim::makeMessage (b));
    }

    // Lets the simulated device report something on its own, in the notification form, rather than
    // as an answer to a request.
    static void notify (sim::KrHarness& h, uint8_t command, uint8_t sub, std::initializer_list<uint8_t> data)
    {
        h.device->sendUnsolicited (sim::KrFamilyProfile::notification (command, sub, data));
    }

    /** The ids posted from the first id of a list on, in order, for order checks. */
    static std::vector<int> idsOf (const sim::BusRecorder& bus, std::initializer_list<int> wanted)
    {
        // Other ids are skipped but repeats are kept, so comparing with a list that names an id
        // once also shows that it was posted once.
        std::vector<int> result;
        for (int id : bus.ids())
            if (std::find (wanted.begin(), wanted.end(), id) != wanted.end())
                result.push_back (id);
        return result;
    }
};

//==============================================================================
TEST_F (ProtocolSecondGen, DeviceStateReplyTakesPresetModuleAndSceneButNotByteEight)
{
    for (const auto& model : { sim::krKr916(), sim::krKr580Mk2() })
    {
        auto h = connect (model);
        {
            const auto lock = h->device->lockState();
            // The four values are bytes 6 to 9 of the reply. The 0x7F lands in byte 8 and must not
            // turn up in the state, which keeps 5, 2 and 1 as preset, module and scene.
            h->profile().deviceState = { 5, 2, 0x7F, 1 };
        }
        // What the start-up read-out posts may still arrive on a loaded machine.
        ASSERT_TRUE (h->engine.sentAndAnswered());
        h->bus.clear();
        h->protocol().getDeviceState();
        ASSERT_TRUE (h->engine.sentAndAnswered());

        EXPECT_EQ (h->state().getDeviceStateBlock(), (std::vector<uint8_t> { 5, 2, 1 })) << model.name;
        EXPECT_EQ (h->state().getCurrentSceneIndex(), 1);
        EXPECT_EQ (h->state().getCurrentPresetBank(), 1);
        EXPECT_EQ (h->bus.count (NOTIFY_PRESET_VALUES_CHANGED), 1); // from the scene
    }
}

TEST_F (ProtocolSecondGen, SetDeviceStateSelectsTheAnsweredPresetAndPosts28Then26)
{
    auto h = connect (sim::krKr916());
    // connect() leaves the presets unread, so preset 3 is fetched first and the state has its
    // bytes when the answer selects it.
    h->protocol().getPreset (3);
    ASSERT_TRUE (h->engine.sentAndAnswered());

    h->protocol().setDeviceState (3, 4);
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_REFRESH));
    ASSERT_TRUE (h->engine.sentAndAnswered());

    // The last request is taken because connecting may already have sent some of the same command.
    EXPECT_EQ (sent (*h, CMD_DEVICE_STATE).back(), krmessages::setDeviceState (3, 4));
    EXPECT_EQ (h->state().getCurrentPresetIndex(), 3);
    EXPECT_EQ (h->state().getSelectedModule(), 4);
    EXPECT_EQ (idsOf (h->bus, { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH }),
               (std::vector<int> { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH }));
    const auto lock = h->device->lockState();
    // 420 bytes are three KR916 parts of 140.
    EXPECT_EQ (h->state().getCurrentPresetCopy(), std::vector<uint8_t> (h->profile().preset (3), h->profile().preset (3) + 420));
}

TEST_F (ProtocolSecondGen, SystemBlockAndControllerTableOfEachSize)
{
    for (const auto& model : { sim::krKr916(), sim::krKr580Mk2() })
    {
        auto h = connect (model);
        h->protocol().getSystemSet();
        h->protocol().getMidiSet();
        // The wait is for the bus post; the engine check after it makes sure that both answers,
        // system block and controller table, are in before the comparison.
        ASSERT_TRUE (h->bus.waitPosted (NOTIFY_SYSTEM_SETTINGS_CHANGED)) << model.name;
        ASSERT_TRUE (h->engine.sentAndAnswered());
        {
            const auto lock = h->device->lockState();
            EXPECT_EQ (h->state().getSystemSetCopy(), h->profile().systemBlock) << model.name;
            EXPECT_EQ (h->state().getMidiCCTableCopy(), h->profile().midiTable) << model.name;
        }

        h->state().setUsbRecordingLevel (0x55);
        h->protocol().setSystemSet();
        ASSERT_TRUE (h->engine.sentAndAnswered());
        // Both models send the system block in a message of the same length, although their preset
        // parts differ in size.
        EXPECT_EQ (sent (*h, CMD_SYSTEM).back().size(), 43u);
        const auto lock = h->device->lockState();
        // The recording level has its place in byte 15 of the block, so the new value must show up
        // there on the device.
        EXPECT_EQ (h->profile().systemBlock[15], 0x55);
        EXPECT_EQ (h->profile().systemBlock, h->state().getSystemSetCopy());
    }
}

TEST_F (ProtocolSecondGen, KR916PedalSettingsTravelAsSevenBytesAndKR580MK2HasNone)
{
    auto h = connect (sim::krKr916());
    {
        const auto lock = h->device->lockState();
        // Scene 0 is current, so the pedal bytes written at 121 below lie in the part the device
        // answers from.
        h->profile().deviceState = { 0, 0, 0, 0 };
        const uint8_t pedal[5] = { 1, 2, 3, 0x15, 0x07 };
        std::copy_n (pedal, 5, h->profile().currentPreset.begin() + 121);
        h->profile().pedalType = 2;
    }
    h->protocol().getPedalSet();
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PEDAL_TYPE));
    ASSERT_TRUE (h->engine.sentAndAnswered());

    const auto part = h->state().getCurrentPartCopy();
    EXPECT_EQ (std::vector<uint8_t> (part.begin() + 121, part.begin() + 126), (std::vector<uint8_t> { 1, 2, 3, 0x15, 0x07 }));
    // Byte 264 is the same pedal position in the second part; it stays 0 because that part was
    // never read.
    EXPECT_EQ (h->state().getCurrentPresetCopy()[140 + 124], 0); // the reply writes the current part only
    EXPECT_EQ (idsOf (h->bus, { NOTIFY_PEDAL_SETTINGS_CHANGED, NOTIFY_PEDAL_TYPE }),
               (std::vector<int> { NOTIFY_PEDAL_SETTINGS_CHANGED, NOTIFY_PEDAL_TYPE }));
    // The pedal type is not among the five part bytes; it arrives as the payload of the last
    // notification, with the value 2 set on the device.
    EXPECT_EQ (h->bus.entries().back().payload, std::vector<juce::uint8> { 2 });

    // The set message is sent once and not answered; the device takes it.
    {
        const juce::ScopedLock sl (h->state().getLock());
        // Replaces the 0x15 that was read, so the device's copy can only change through the set
        // message.
        h->state().getCurrentPresetPart()[124] = 0x1A;
    }
    h->protocol().setPedalSet();
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    const auto message = sent (*h, CMD_PEDAL).back();
    // The first three values travel as they are. The last two are split into nibbles, low one
    // first: 0x1A becomes 0A 01 and 0x07 becomes 07 00. Five values thus take seven data bytes in
    // a 14-byte message.
    EXPECT_EQ (message, (Bytes { 0xF0, 0x43, 0x58, 0x70, 0x13, 0x01, 1, 2, 3, 0x0A, 0x01, 0x07, 0x00, 0xF7 }));
    {
        const auto lock = h->device->lockState();
        EXPECT_EQ (h->profile().currentPreset[124], 0x1A);
    }

    h.reset(); // one engine at a time
    auto k = connect (sim::krKr580Mk2());
    // Neither call may send anything on this model, so the list of pedal messages stays empty.
    k->protocol().getPedalSet();
    k->protocol().setPedalSet();
    ASSERT_TRUE (k->engine.sentAndAnswered());
    EXPECT_TRUE (sent (*k, CMD_PEDAL).empty());
}

TEST_F (ProtocolSecondGen, ModuleLinkReplyStoresTheLinkByteOnKR916AndOnlyTheOrderOnKR580MK2)
{
    struct Case
    {
        sim::KrModelCase model;
        uint8_t expectedLink;
    };

    // Both devices hold the link byte 0x21, but only the KR916 brings it into the state; on the
    // KR580MK2 the byte keeps its 0.
    for (const auto& c : { Case { sim::krKr916(), 0x21 }, Case { sim::krKr580Mk2(), 0 } })
    {
        auto h = connect (c.model);
        const int partSize = h->profile().getModel().partSize;
        {
            const auto lock = h->device->lockState();
            h->profile().deviceState = { 0, 0, 0, 0 };
            // Descending entries, 11 at byte 93 down to 0 at byte 104, differ from the ascending
            // order sent back later.
            for (int i = 0; i < 12; ++i)
                h->profile().currentPreset[static_cast<size_t> (93 + i)] = static_cast<uint8_t> (11 - i);
            h->profile().currentPreset[92] = 0x21;
        }
        // The state is on scene 1 while the device is on scene 0, so the test shows which of the
        // two decides where the link byte goes: the state's scene.
        h->state().setCurrentSceneIndex (1);
        h->protocol().getModuleLink();
        ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_REFRESH)) << c.model.name;
        ASSERT_TRUE (h->engine.sentAndAnswered());

        const auto preset = h->state().getCurrentPresetCopy();
        // The order is written to all three parts, while the link byte goes to the current one
        // only: byte 140 + 92 = 232 on the KR916, with the other two parts still 0.
        for (int p = 0; p < 3; ++p)
            for (int i = 0; i < 12; ++i)
                ASSERT_EQ (preset[static_cast<size_t> (p * partSize + 93 + i)], 11 - i) << c.model.name << " part " << p;
        EXPECT_EQ (preset[static_cast<size_t> (partSize + 92)], c.expectedLink) << c.model.name;
        EXPECT_EQ (preset[92], 0);
        EXPECT_EQ (preset[static_cast<size_t> (2 * partSize + 92)], 0);

        // The order goes back alone, 19 bytes, unanswered; the first-generation form sends nothing.
        const uint8_t order[12] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        // The form with a link byte sends nothing on these models; the second call sends the
        // order. Its 19 bytes are six leading bytes, twelve entries and F7.
        h->protocol().setModuleLink (0x01, order);
        h->protocol().setModuleLink (order);
        ASSERT_TRUE (h->engine.waitQueueEmpty());
        const auto messages = sent (*h, CMD_MODULE_LINK);
        ASSERT_EQ (messages.back().size(), 19u) << c.model.name;
        EXPECT_EQ (messages.back()[5], SUB_SET);
        EXPECT_EQ (messages.size(), 2u); // the request and the order
    }
}

TEST_F (ProtocolSecondGen, DspLoadIsAKR916Request)
{
    auto h = connect (sim::krKr916());
    h->protocol().getCPU();
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_CPU_LOAD));
    // 12 and 34 are the two load values the simulated device answers with.
    EXPECT_EQ (h->state().getCpuLoad1(), 12);
    EXPECT_EQ (h->state().getCpuLoad2(), 34);

    h.reset(); // one engine at a time
    auto k = connect (sim::krKr580Mk2());
    k->protocol().getCPU();
    ASSERT_TRUE (k->engine.sentAndAnswered());
    EXPECT_TRUE (sent (*k, CMD_CPU_LOAD).empty());
}

TEST_F (ProtocolSecondGen, TempoDrumLoopLevelAndImportStateReachTheDeviceAndTheLooperSetSendsTheStateByte)
{
    auto h = connect (sim::krKr580Mk2());
    // The first two arguments end up in bytes 91 and 92 of the device's current preset.
    h->protocol().setBPM (1, 0x2C, 1);
    {
        // Held while the tables are written through the getters; the block ends before the set
        // calls, which send from the same state.
        const juce::ScopedLock sl (h->state().getLock());
        h->state().getDrumLoopState()[0] = 5;
        h->state().getDrumLoopSettings()[0] = 33;
        h->state().getDrumLoopSettings()[1] = 6;
    }
    h->protocol().setDrumSet();
    h->protocol().setLoopSet();
    h->protocol().setImportState (1);
    ASSERT_TRUE (h->engine.waitQueueEmpty());
    const auto looperSets = sent (*h, CMD_LOOPER);

    const auto lock = h->device->lockState();
    EXPECT_EQ (h->profile().currentPreset[91], 1);
    EXPECT_EQ (h->profile().currentPreset[92], 0x2C);
    EXPECT_EQ (h->profile().drum[0], 5);
    // The level is stored; the looper's state stays the device's own, but the byte is sent.
    EXPECT_EQ (h->profile().looper[0], 33);
    ASSERT_FALSE (looperSets.empty());
    // Byte 7 is the second data byte of the looper message and carries the 6 written to the
    // settings above.
    EXPECT_EQ (looperSets.back()[7], 6);
    EXPECT_EQ (h->profile().importState, 1);
}

//==============================================================================
TEST_F (ProtocolSecondGen, PresetStoredReportWithSubTwoIsAKR580MK2Report)
{
    for (const auto& model : { sim::krKr916(), sim::krKr580Mk2() })
    {
        const bool handles = std::string (model.name) == "KR580MK2";
        auto h = start (model);
        // The device reports preset 5 as stored. The KR580MK2 answers by reading the three parts
        // of the current preset and one IR entry; the KR916 must ask for nothing.
        notify (*h, CMD_PRESET, SUB_DATA, { 5 });
        // Only the KR580MK2 posts here. The engine check that follows serves both models, so the
        // KR916 zeros are not counted too early.
        if (handles)
        {
            ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_LIST_CHANGED));
        }
        ASSERT_TRUE (h->engine.sentAndAnswered());

        EXPECT_EQ (sent (*h, CMD_CURRENT_PRESET).size(), handles ? 3u : 0u) << model.name;
        EXPECT_EQ (sent (*h, CMD_IR_ENTRY).size(), handles ? 1u : 0u) << model.name;
        if (handles)
        {
            EXPECT_EQ (h->state().getCurrentPresetIndex(), 5);
            // What was read back as the current preset must also be in slot 5 of the state, since
            // the report says that it was stored there.
            EXPECT_EQ (h->state().getPresetCopy (5), h->state().getCurrentPresetCopy());
        }
    }
}

TEST_F (ProtocolSecondGen, DeviceReportsReadWhatChangedPerModel)
{
    struct Case
    {
        sim::KrModelCase model;
        uint8_t command, sub, asks;
        size_t requests;
    };

    // The same report can mean different things. A tempo report makes the KR916 ask with SUB_GET
    // but not with SUB_SET, a pedal report with SUB_GET is followed up by the KR916 only, and a
    // system report with SUB_ACK by the KR580MK2 only.
    for (const auto& c : { Case { sim::krKr916(), CMD_TEMPO, SUB_GET, CMD_TEMPO, 1 }, Case { sim::krKr916(), CMD_TEMPO, SUB_SET, CMD_TEMPO, 0 },
                           Case { sim::krKr916(), CMD_PEDAL, SUB_GET, CMD_PEDAL, 1 }, Case { sim::krKr580Mk2(), CMD_PEDAL, SUB_GET, CMD_PEDAL, 0 },
                           Case { sim::krKr916(), CMD_SYSTEM, SUB_ACK, CMD_SYSTEM, 0 }, Case { sim::krKr580Mk2(), CMD_SYSTEM, SUB_ACK, CMD_SYSTEM, 1 },
                           Case { sim::krKr580Mk2(), CMD_SYSTEM, SUB_GET, CMD_SYSTEM, 1 },
                           Case { sim::krKr580Mk2(), CMD_MODULE_LINK, SUB_GET, CMD_MODULE_LINK, 1 } })
    {
        auto h = connect (c.model);
        // connect() does not empty the log, so the report is awaited as one more than what was
        // delivered so far.
        const auto before = h->device->delivered().size();
        notify (*h, c.command, c.sub, {});
        // Needed for the cases that expect no request: without it they would pass before the
        // report had even arrived.
        ASSERT_TRUE (waits::deviceMessagesTakenIn (*h->device, before + 1));
        ASSERT_TRUE (h->engine.sentAndAnswered());   // the report's hand-over ran, what it asked for was answered
        const auto messages = sent (*h, c.asks);
        ASSERT_EQ (messages.size(), c.requests) << c.model.name << " " << int (c.command) << " " << int (c.sub);
        // front() on an empty list is undefined, so the request is compared only where one is
        // expected.
        if (c.requests > 0)
        {
            EXPECT_EQ (messages.front(), buildPlainRequest (c.asks));
        }
    }
}

// One controller-table entry on one model, with the value sent to it and what must follow. The
// predicate reads the state, because entries store their value in quite different places.
struct ControlCase
{
    bool kr580mk2;
    int entry;
    int value;
    std::vector<int> posts; ///< the notifications in order, 31 and 32 included
    std::function<bool (UserDataBase&)> stored;
};

class ProtocolSecondGenControls : public ::testing::TestWithParam<ControlCase>
{
protected:
    // Runs after the harness of the test body is gone and lets work still queued finish, so it
    // does not spill into the next case.
    void TearDown() override { EXPECT_TRUE (waits::handOversRan()); }
};

TEST_P (ProtocolSecondGenControls, ControlChangeDoesWhatItsEntryMeansOnTheModel)
{
    const auto& c = GetParam();
    // Declared before the harness and so destroyed after it, which keeps the recorder there while
    // the protocol shuts down.
    RecordingUi ui;
    sim::KrHarness h (c.kr580mk2 ? sim::krKr580Mk2() : sim::krKr916());
    ASSERT_TRUE (h.connected);
    h.protocol().registerListener();

    // The table assigns controller 100 + (entry % 20) to the entry under test only.
    const int controller = 100 + c.entry % 20;
    {
        const juce::ScopedLock sl (h.state().getLock());
        h.state().getMidiCCTable()[c.entry] = static_cast<uint8_t> (controller);
    }

    // Sent on channel 3 and still expected to work: controllers are not tied to channel 1 as
    // program changes are.
    h.device->sendUnsolicited (juce::MidiMessage::controllerEvent (3, controller, c.value));
    // Entry 76 of the KR580MK2 posts this id twice, first and last, so the wait may end at the
    // first one; the engine check below lets the rest arrive before the order is compared.
    ASSERT_TRUE (h.bus.waitPosted (NOTIFY_PARAMETER_CC_CHANGED));
    ASSERT_TRUE (h.engine.sentAndAnswered());

    std::vector<int> ids;
    for (int id : h.bus.ids())
        if (id != NOTIFY_PRESET_VALUES_CHANGED)
            ids.push_back (id);
    EXPECT_EQ (ids, c.posts);

    // 24 may follow the controller's own notification on models that post it for edits.
    const auto entries = h.bus.entries();
    // Searched from the back, because where the id is posted twice the controller's own
    // notification is the later one.
    const auto own = std::find_if (entries.rbegin(), entries.rend(), [] (const auto& e) { return ! e.isText && e.id == NOTIFY_PARAMETER_CC_CHANGED; });
    ASSERT_NE (own, entries.rend());
    // Controller and value share one number: entry 3 with value 0x45 uses controller 103 and gives
    // 103 * 256 + 69 = 26437.
    EXPECT_EQ (own->intPayload(), controller * 256 + c.value);
    EXPECT_TRUE (c.stored (h.state()));
    // The tips are held back only for entries below 12; in the table that is entry 3.
    EXPECT_EQ (ui.calls.contains ("suppressTips"), c.entry < 12);
}

const std::vector<int> ccPosts { NOTIFY_MIDI_CC_RECEIVED, NOTIFY_PARAMETER_CC_CHANGED };

// For entries with an effect of their own, whose notification comes before the two that follow a
// controller change.
std::vector<int> withFirst (int id)
{
    std::vector<int> r { id };
    r.insert (r.end(), ccPosts.begin(), ccPosts.end());
    return r;
}

// The same function sits at different entries on the two models: the module is 77 on the KR916 and
// 78 on the KR580MK2, the scene 79 and 80. Entries 76, 79 and 83 occur for both with different
// meanings, so the case name includes the model; test names must be unique within the suite.
INSTANTIATE_TEST_SUITE_P (
    Entries, ProtocolSecondGenControls,
    ::testing::Values (
        ControlCase { false, 3, 0x45, ccPosts, [] (UserDataBase& s) { return s.getCurrentPartByte (3) == 0x45; } },
        ControlCase { false, 77, 6, ccPosts, [] (UserDataBase& s) { return s.getSelectedModule() == 6; } },
        ControlCase { false, 79, 2, withFirst (NOTIFY_SCENE_CHANGED), [] (UserDataBase& s) { return s.getCurrentSceneIndex() == 2; } },
        ControlCase { false, 81, 9, ccPosts, [] (UserDataBase& s) { return s.getDrumBlockCopy()[1] == 9; } },
        ControlCase { false, 83, 9, ccPosts, [] (UserDataBase& s) { return s.getLooperBlockCopy()[0] == 9; } },
        ControlCase { false, 84, 9, withFirst (NOTIFY_DRUM_LOOP_CHANGED), [] (UserDataBase& s) { return s.getLooperBlockCopy()[1] == 9; } },
        ControlCase { false, 76, 90, ccPosts, [] (UserDataBase& s) { return s.getCurrentPresetMasterVolume() == 90; } },
        ControlCase { true, 78, 6, ccPosts, [] (UserDataBase& s) { return s.getSelectedModule() == 6; } },
        ControlCase { true, 80, 1, withFirst (NOTIFY_SCENE_CHANGED), [] (UserDataBase& s) { return s.getCurrentSceneIndex() == 1; } },
        ControlCase { true, 83, 9, ccPosts, [] (UserDataBase& s) { return s.getDrumBlockCopy()[2] == 9; } },
        ControlCase { true, 85, 9, withFirst (NOTIFY_DRUM_LOOP_CHANGED), [] (UserDataBase& s) { return s.getLooperBlockCopy()[1] == 9; } },
        ControlCase { true, 79, 4, withFirst (NOTIFY_PEDAL_SETTINGS_CHANGED), [] (UserDataBase& s) { return s.getCurrentPartByte (125) == 4; } },
        ControlCase { true, 86, 11, ccPosts, [] (UserDataBase& s) { return s.getSystemByte (20) == 11; } },
        ControlCase { true, 87, 12, ccPosts, [] (UserDataBase& s) { return s.getSystemByte (4) == 12; } },
        ControlCase { true, 88, 13, ccPosts, [] (UserDataBase& s) { return s.getSystemByte (5) == 13; } },
        ControlCase { true, 89, 14, ccPosts, [] (UserDataBase& s) { return s.getSystemByte (6) == 14; } },
        ControlCase { true, 76, 15, withFirst (NOTIFY_PARAMETER_CC_CHANGED), [] (UserDataBase& s) { return s.getCurrentPartByte (88) == 15; } }),
    [] (const auto& info) { return std::string (info.param.kr580mk2 ? "KR580MK2_" : "KR916_") + std::to_string (info.param.entry); });

TEST_F (ProtocolSecondGen, ProgramChangeSelectsOnChannelOneWithinThePresets)
{
    auto h = start (sim::krKr580Mk2());
    const auto current = h->state().getCurrentPresetIndex();
    // Selecting the preset that is already current does nothing, so the target has to be a
    // different one.
    const int target = current == 5 ? 6 : 5;

    send (*h, { 0xC0, target });
    ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_REFRESH));
    ASSERT_TRUE (h->engine.sentAndAnswered());
    // The full order is checked: the list is updated and refreshed before the current preset is
    // announced, and the refresh of the preset itself comes last.
    EXPECT_EQ (idsOf (h->bus, { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_LIST_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED,
                                 NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH }),
               (std::vector<int> { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_LIST_REFRESH, NOTIFY_CURRENT_PRESET_CHANGED,
                                   NOTIFY_PRESET_LIST_SCROLL, NOTIFY_PRESET_REFRESH }));
    EXPECT_EQ (h->state().getCurrentPresetIndex(), target);

    h->bus.clear();
    send (*h, { 0xC0, target }); // already current
    send (*h, { 0xC1, 9 });      // channel 2
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h->device, 2));
    ASSERT_TRUE (h->engine.sentAndAnswered());   // their hand-overs ran

    h->state().setPresetFlag (1);
    // With the flag set, a selection would clear and read an entry again. Entry 71 belongs to the
    // last preset, where a number limited to the valid range would land.
    const auto entry71 = h->state().getPresetIREntryCopy (71);
    send (*h, { 0xC0, 72 }); // beyond the 72 presets: no selection, no entry clean-up
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h->device, 3));
    ASSERT_TRUE (h->engine.sentAndAnswered());   // its hand-over ran
    EXPECT_TRUE (h->bus.ids().empty());
    EXPECT_EQ (h->state().getCurrentPresetIndex(), target);
    EXPECT_TRUE (sent (*h, CMD_IR_ENTRY).empty());
    EXPECT_EQ (h->state().getPresetIREntryCopy (71), entry71);
}

TEST_F (ProtocolSecondGen, AppliedCollectionReportWithinTheSlotsOnly)
{
    auto h = start (sim::krKr916());
    const auto current = h->state().getCurrentPresetIndex();
    // Kept to show that the report for a slot out of range leaves the entry of the current preset
    // as it was.
    const auto before = h->state().getPresetIREntryCopy (current);

    notify (*h, CMD_COLLECTION_ENTRY, SUB_GET, { 12 }); // KR916 has 12 slots: ignored
    ASSERT_TRUE (waits::deviceMessagesTakenIn (*h->device, 1));
    ASSERT_TRUE (h->engine.sentAndAnswered());   // the report's hand-over ran
    EXPECT_EQ (h->state().getPresetIREntryCopy (current), before);

    notify (*h, CMD_COLLECTION_ENTRY, SUB_GET, { 3 });
    // Applying a collection entry copies it to the current preset's entry. The comparison is
    // repeated until it holds, as the report is handled on its own time.
    ASSERT_TRUE (waits::until ([&] { return h->state().getPresetIREntryCopy (current) == h->state().getCollectionIREntryCopy (3); }));
    // The simulated names count from 1, so slot 3 is called "Collection 4".
    EXPECT_EQ (h->state().getPresetIRName (current), "Collection 4");
}

//==============================================================================
TEST_F (ProtocolSecondGen, EveryPresetIsReadInThreePartsAndStoredWhenPartTwoArrives)
{
    struct Case
    {
        sim::KrModelCase model;
        size_t requests;
    };

    // Three requests per preset: 128 * 3 = 384 for the KR916 and 72 * 3 = 216 for the KR580MK2.
    for (const auto& c : { Case { sim::krKr916(), 384 }, Case { sim::krKr580Mk2(), 216 } })
    {
        auto h = connect (c.model);
        h->protocol().getAllPreset();
        ASSERT_TRUE (h->engine.waitQueueEmpty()) << c.model.name;
        EXPECT_EQ (sent (*h, CMD_PRESET).size(), c.requests) << c.model.name;

        const auto lock = h->device->lockState();
        const auto size = static_cast<size_t> (h->profile().getModel().presetSize());
        for (int n = 0; n < h->profile().getModel().presetCount; ++n)
            ASSERT_EQ (h->state().getPresetCopy (static_cast<uint32_t> (n)),
                       std::vector<uint8_t> (h->profile().preset (n), h->profile().preset (n) + size))
                << c.model.name << " preset " << n;
    }
}

TEST_F (ProtocolSecondGen, PresetNineIsStoredOnlyWithItsLastPart)
{
    auto h = connect (sim::krKr916());
    // Slow replies leave time to look at the state between the parts; without the delay the last
    // part could arrive before the check below.
    h->device->setReplyLatencyMs (30);
    h->protocol().getPreset (9);
    // Once the second request has reached the device, the first part has been answered, yet the
    // slot must still hold its 420 zeros. A preset is thus never visible half replaced.
    ASSERT_TRUE (waits::until ([&] { return h->device->receivedCount() >= 2; }));
    EXPECT_EQ (h->state().getPresetCopy (9), std::vector<uint8_t> (420, 0));
    ASSERT_TRUE (h->engine.sentAndAnswered());
    const auto lock = h->device->lockState();
    EXPECT_EQ (h->state().getPresetCopy (9), std::vector<uint8_t> (h->profile().preset (9), h->profile().preset (9) + 420));
}

TEST_F (ProtocolSecondGen, SavingAnnouncesOnceAndLoadingSelectsEverySlot)
{
    RecordingUi ui;
    for (const auto& model : { sim::krKr916(), sim::krKr580Mk2() })
    {
        auto h = connect (model);
        const auto size = static_cast<size_t> (h->profile().getModel().presetSize());
        std::vector<uint8_t> preset (size, 0x2B);

        h->protocol().sendSavePreset (preset.data(), 9);
        ASSERT_TRUE (h->bus.waitPosted (NOTIFY_PRESET_LIST_SCROLL)) << model.name;
        ASSERT_TRUE (h->engine.sentAndAnswered());
        // Three parts are sent but each notification appears once, so the posts belong to the
        // whole preset and not to a part.
        EXPECT_EQ (h->bus.ids(), (std::vector<int> { NOTIFY_PRESET_LIST_CHANGED, NOTIFY_PRESET_REFRESH,
                                                      NOTIFY_CURRENT_PRESET_CHANGED, NOTIFY_PRESET_LIST_SCROLL }));
        const auto parts = sent (*h, CMD_PRESET);
        ASSERT_EQ (parts.size(), 3u);
        // A size of 420 means the KR916 with its 219-byte part messages; the KR580MK2 has 378
        // bytes and messages of 198.
        EXPECT_EQ (parts[0].size(), size == 420 ? 219u : 198u);

        h->protocol().setSingleImport (true);
        h->protocol().sendLoadPreset (preset.data(), 4);
        ASSERT_TRUE (waits::until ([&] { return ui.calls.contains ("hint 1"); })) << model.name;
        ASSERT_TRUE (h->engine.sentAndAnswered());
        // The recorder outlives the loop round, so the "hint 1" of the first model is removed
        // before the second one waits for its own.
        ui.calls.clear();
        // The save before it selects nothing, so the single request comes from the load. Slot 4 is
        // an ordinary slot, which a KR58 would not select.
        EXPECT_EQ (sent (*h, CMD_DEVICE_STATE).size(), 1u) << model.name;
        EXPECT_EQ (h->state().getCurrentPresetIndex(), 4);
        const auto lock = h->device->lockState();
        EXPECT_EQ (std::vector<uint8_t> (h->profile().preset (4), h->profile().preset (4) + size), preset);
    }
}

TEST_F (ProtocolSecondGen, CopyIsAKR580MK2CommandAndSwapSelectsTheAnsweredPreset)
{
    {
        auto h = connect (sim::krKr916());
        // The KR916 has no copy command, so the call must leave the log without one.
        h->protocol().copyPreset (1, 2);
        ASSERT_TRUE (h->engine.sentAndAnswered());
        EXPECT_TRUE (sent (*h, CMD_COPY_PRESET).empty());
    }

    auto k = connect (sim::krKr580Mk2());
    k->protocol().copyPreset (1, 2);
    // Uses slots other than those of the copy, so neither command affects what is checked for the
    // other.
    k->protocol().swapPreset (3, 7);
    ASSERT_TRUE (k->bus.waitPosted (NOTIFY_PRESET_REFRESH));
    ASSERT_TRUE (k->engine.sentAndAnswered());
    EXPECT_EQ (sent (*k, CMD_SWAP_PRESET).front(), buildFixedRequest (CMD_SWAP_PRESET, SUB_SET, { 3, 7 }));
    EXPECT_EQ (sent (*k, CMD_DEVICE_STATE).front()[6], 7); // the acknowledgement's byte 7
    const auto lock = k->device->lockState();
    // 378 bytes are three KR580MK2 parts of 126. The slots are compared in place, so the device's
    // lock is held for it.
    EXPECT_TRUE (std::equal (k->profile().preset (1), k->profile().preset (1) + 378, k->profile().preset (2)));
}
} // namespace
