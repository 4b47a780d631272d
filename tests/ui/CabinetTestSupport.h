#pragma once

// What the cabinet page tests share: generated WAV files (a room-like response, a unit
// impulse, silence), the five KR-family models with their harness and description, a
// fixture with the model's chain editor, what the simulated device holds in a slot, and
// filters over what the simulated device received.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/CommonCode.h"
#include "panels/cabinet/CabinetModel.h"
#include "protocol/IREntry.h"
#include "protocol/SysexCodec.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/ShellFakes.h"
#include "support/Waits.h"

namespace cabinettest
{
/** A model of the family: its simulated device and its page description. */
struct ModelCase
{
    const char* name;
    sim::KrModelCase (*device)();
    const CabinetModel& (*model)();
    bool firstGeneration; ///< KR58 and KR58MK2, whose harness preset uses every module
    int deviceType;       ///< how the shell's registry knows the model (its chain editor)
};

inline const ModelCase allModels[] = {
    { "KR58", sim::krKr58, cabinetModelKR58, true, DEVICE_TYPE_KR58 },
    { "KR58MK2", sim::krKr58Mk2, cabinetModelKR58MK2, true, DEVICE_TYPE_KR58MK2 },
    { "KR212", sim::krKr212, cabinetModelKR212, false, DEVICE_TYPE_KR212 },
    { "KR580MK2", sim::krKr580Mk2, cabinetModelKR580MK2, false, DEVICE_TYPE_KR580MK2 },
    { "KR916", sim::krKr916, cabinetModelKR916, false, DEVICE_TYPE_KR916 },
};

/** The IR type of a built-in cabinet on every model. */
inline constexpr int builtInCabinetType = 1;

/** The protocol's hand-overs queued so far ran, then the chain editor's deferred refresh
    they started, then what that handed over. */
[[nodiscard]] inline bool handOversAndRefreshRan()
{
    return waits::handOversRan() && waits::timersRan (KrChainEditor::refreshDelayMs) && waits::handOversRan();
}

/** waits::sentAndAnswered on the harness's engine and simulated ports. */
[[nodiscard]] inline bool sentAndAnswered (editortest::EditorHarness& h)
{
    return waits::sentAndAnswered (h.kr.engine.engine(), h.kr.engine.ports());
}

/** The cabinet page the model's chain editor opens when the user clicks its cabinet picture
    while the current preset's IR block holds irType (the editor owns it); nullptr when the
    picture is hidden or no page opened. */
inline juce::Component* openCabinetPageThroughEditor (editortest::EditorHarness& h, KrChainEditor& editor, int irType)
{
    constexpr int irModuleEntry = 9; // controller-table entry of the IR block's type
    h.state().setCurrentPresetMidiCCValue (h.controllerAt (irModuleEntry), (uint8_t) irType);
    h.state().setSelectedModule (iMODULE_AMP);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    if (! handOversAndRefreshRan())
        return nullptr;

    auto* cabinet = editor.getChildByMember ("cabinetImage");
    if (cabinet == nullptr || ! cabinet->isVisible())
        return nullptr;
    const auto at = cabinet->getBounds().getCentre();
    editor.mouseDown (mouseAt (editor, at));
    editor.mouseUp (mouseAt (editor, at, false));
    if (! handOversAndRefreshRan())
        return nullptr;
    return editor.getCabinetPage (irType);
}

inline std::string caseName (const testing::TestParamInfo<ModelCase>& info)
{
    return info.param.name;
}

/** A room-like response at 48 kHz: direct sound, a few early reflections and a decaying
    diffuse tail (deterministic). */
inline std::vector<float> roomResponse (int length, double rate = 48000.0)
{
    std::vector<float> x ((size_t) length, 0.0f);
    juce::Random random (1234);
    const double tailSeconds = 0.012;
    for (int n = 0; n < length; ++n)
        x[(size_t) n] = (float) ((random.nextFloat() * 2.0f - 1.0f) * 0.25 * std::exp (-n / (tailSeconds * rate)));
    const std::pair<double, float> reflections[] = { { 0.0, 0.9f }, { 0.0008, -0.45f }, { 0.0019, 0.3f }, { 0.0031, -0.2f } };
    for (const auto& [t, g] : reflections)
        if ((int) (t * rate) < length)
            x[(size_t) (t * rate)] += g;
    return x;
}

/** Writes samples (every channel the same) as a WAV file. */
inline juce::File writeWav (const juce::File& file, const std::vector<float>& samples, double rate, int bits, int channels)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned) channels, bits, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();
    juce::AudioBuffer<float> buffer (channels, (int) samples.size());
    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, samples.data(), (int) samples.size());
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

/** A folder of its own under the temporary folder, removed with the object. */
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("marovista-cabinet-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** What the simulated device holds in a slot: its entry and its samples. */
struct DeviceSlot
{
    IREntry entry;
    std::vector<float> samples;
};

inline DeviceSlot deviceSlot (editortest::EditorHarness& h, bool collection, int slot)
{
    auto lock = h.kr.device->lockState();
    auto& profile = h.kr.profile();
    DeviceSlot held;
    const auto& entries = collection ? profile.collectionEntries : profile.irEntries;
    std::memcpy (held.entry.bytes, entries[(size_t) slot].data(), IREntry::size);
    const auto& samples = collection ? profile.collectionSamples : profile.irSamples;
    if (const auto found = samples.find (slot); found != samples.end())
        held.samples = found->second;
    return held;
}

/** A model's simulated device read out and the chain editor its cabinet pages open from;
    chosen and written files go to temp. */
class CabinetEditorTest : public testing::TestWithParam<ModelCase>
{
protected:
    void start (const juce::PEL_MIDI_IO::Timing& timing = sim::shortTiming())
    {
        harness.reset();
        harness = std::make_unique<editortest::EditorHarness> (GetParam().device(), 7, GetParam().firstGeneration, timing);
        ASSERT_TRUE (harness->connected);
        // The read-out's downloads of stored responses finish first.
        ASSERT_TRUE (sentAndAnswered (*harness));
        CommonCode::getInstance()->setText (temp.folder.getFullPathName());
        editor = editortest::makeRegisteredEditor (*harness, GetParam().deviceType);
        ASSERT_NE (editor, nullptr);
    }

    TempFolder temp;
    std::unique_ptr<editortest::EditorHarness> harness;
    KrChainEditor* editor = nullptr;
};

/** The system-exclusive messages the device received with one of the commands and sub,
    in order. */
inline std::vector<juce::MidiMessage> sysexWith (const std::vector<juce::MidiMessage>& received,
                                                 std::initializer_list<uint8_t> commands, uint8_t sub)
{
    std::vector<juce::MidiMessage> result;
    for (const auto& m : received)
        if (m.isSysEx() && m.getRawDataSize() > 6 && m.getRawData()[5] == sub)
            for (auto c : commands)
                if (m.getRawData()[4] == c)
                    result.push_back (m);
    return result;
}

/** Closes the warnings a test left open (a modal window would keep buttons from clicking);
    returns how many there were. */
inline int dismissOpenAlerts()
{
    // A warning the work handed over so far still brings counts too.
    EXPECT_TRUE (handOversAndRefreshRan());
    auto* modal = juce::ModalComponentManager::getInstance();
    const int open = modal->getNumModalComponents();
    modal->cancelAllModalComponents();
    EXPECT_TRUE (waits::postedMessagesRan() && waits::handOversRan()) << "the closed windows' callbacks";
    return open;
}

/** A press and release in the middle of a component. */
inline void click (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre();
    clickAt (c, centre, centre);
}
} // namespace cabinettest
