#pragma once

/*  A simulated KR58 or KR58MK2, read out into the program's device state, with the model's
    catalogue and display configurations, for tests of the signal-chain editor and the
    preset side list.

        EditorHarness h (sim::krKr58Mk2());
        ASSERT_TRUE (h.connected);
        auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();
        auto& list = h.makeSideList<PelSidePanelKR58MK2>();

    The current preset can first be replaced by one that uses every module
    (useAllModulesPreset). The destructor deletes the panels, then the protocol and state
    objects, CommonCode and the engine. Message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/ModelPanels.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/pedal/KrPedalPage.h"
#include "panels/settings/SettingsPage.h"
#include "app/core/ModelerConfig.h"
#include "support/sim/KrHarness.h"
#include "support/Waits.h"
#include "support/ui/XErrors.h"

namespace editortest
{
/** The longest period a page gathers moves for before it sends them (the settings page's
    faders, the pedal page's thumbs). */
constexpr int pageGatheringMs = juce::jmax (KrSettingsPage::pendingTimerMs, PedalValuePanel::valueSendMs);

// Offsets of a KR58/KR58MK2 scene part.
constexpr int partSize = 142;
constexpr int linkFlagsByte = 93;
constexpr int moduleOrderByte = 94;
constexpr int nameByte = 106;
constexpr int firstStompByte = 131;

/** The row of the later models' every-block preset, left to right (module numbers). */
inline const int laterRow[] = { 1, 2, 5, 3, 9, 4, 6, 7, 8, 10 };

/** The effect type every module holds in the preset that uses every module. */
struct ModuleChoice
{
    int module;
    int type;
};

/** WAH "1. CLYDE", CMP "3. STUDIO COMP", EFX "5. T SCREAM", AMP "10. PLEXI 100",
    EQ "1. 6-BAND EQ", NR "1. NOISE GATE", MOD "1. CE-1", DLY "1. ANALOG DELAY", RVB "2. HALL",
    IR "7. GB412" (a microphone cabinet), SR and VOL on. */
inline const ModuleChoice allModules[] = { { 0, 1 }, { 1, 3 }, { 2, 5 }, { 3, 10 }, { 4, 1 }, { 5, 1 },
                                           { 6, 1 }, { 7, 1 }, { 8, 2 }, { 9, 7 }, { 10, 1 }, { 11, 1 } };

/** A scene part that uses every module, with parameters near the middle, the modules in
    device order, both parallel paths set, and (KR58MK2) the stomp switches CMP, EQ, DLY. */
inline std::vector<uint8_t> allModulesPart (const juce::String& name)
{
    std::vector<uint8_t> part (partSize, 0);
    for (const auto& m : allModules)
        part[(size_t) m.module] = (uint8_t) m.type;
    for (int i = 12; i < 89; ++i)
        part[(size_t) i] = (uint8_t) (30 + (i * 7) % 40);
    part[76] = 1;   // microphone S57
    part[77] = 1;   // at the middle
    part[89] = 70;  // master volume
    part[linkFlagsByte] = 0x03;
    for (int i = 0; i < 12; ++i)
        part[(size_t) (moduleOrderByte + i)] = (uint8_t) i;
    const auto padded = name.paddedRight (' ', 16);
    for (int i = 0; i < 16; ++i)
        part[(size_t) (nameByte + i)] = (uint8_t) padded[i];
    part[firstStompByte] = 2;
    part[firstStompByte + 1] = 5;
    part[firstStompByte + 2] = 8;
    return part;
}

/** Size of a module's (0..8) own effect list in the catalogue, BYPASS included; 0 for others. */
inline int ownListSize (int module)
{
    auto& c = *ModelerConfig::getInstance();
    const juce::StringArray* lists[] = { &c.wahNames, &c.cmpNames, &c.efxNames, &c.ampNames, &c.eqNames,
                                         &c.nrNames,  &c.modNames, &c.dlyNames, &c.rvbNames };
    return module >= 0 && module < (int) std::size (lists) ? lists[module]->size() : 0;
}

/** Size of the other kind's list a swapped block (CMP, EFX, MOD, RVB) takes its models from,
    BYPASS included; 0 for blocks that do not swap. */
inline int swappedListSize (int module)
{
    auto& c = *ModelerConfig::getInstance();
    switch (module)
    {
        case 1: return c.efxNames2.size();
        case 2: return c.modNames.size();
        case 6: return c.efxNames.size();
        case 8: return c.dlyNames2.size();
        default: return 0;
    }
}

/** A scene part of KR916, KR580MK2 or KR212 that uses every block: CMP "1. RED COMP", EFX
    "5. T SCREAMER", AMP "10. PLEXI 100", EQ, GATE, MOD and DLY their first model, RVB
    "2. HALL", IR "7. CALI 112" (a microphone cabinet), PL on; parameters near the middle,
    the row CMP EFX GATE AMP IR EQ MOD DLY RVB PL, the module-on masks (KR916) all on. */
inline std::vector<uint8_t> laterModelPart (int size, int orderByte, int nameByte, int masksByte, const juce::String& name)
{
    std::vector<uint8_t> part ((size_t) size, 0);
    const ModuleChoice heads[] = { { 1, 1 }, { 2, 5 }, { 3, 10 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 7, 1 }, { 8, 2 }, { 9, 7 }, { 10, 1 } };
    for (const auto& m : heads)
        part[(size_t) m.module] = (uint8_t) m.type;
    for (int i = 12; i < 88; ++i)
        part[(size_t) i] = (uint8_t) (30 + (i * 7) % 40);
    part[76] = 1;   // microphone
    part[77] = 1;   // at the middle
    for (size_t i = 0; i < std::size (laterRow); ++i)
        part[(size_t) orderByte + i] = (uint8_t) laterRow[i];
    const auto padded = name.paddedRight (' ', 16);
    for (int i = 0; i < 16; ++i)
        part[(size_t) (nameByte + i)] = (uint8_t) padded[i];
    if (masksByte >= 0)
        for (int i = 0; i < 6; ++i)
            part[(size_t) (masksByte + i)] = (uint8_t) (i % 2 == 0 ? 0xff : 0x0f);
    return part;
}

class EditorHarness
{
public:
    explicit EditorHarness (const sim::KrModelCase& c, int seed = 7, bool allModules = true,
                            const juce::PEL_MIDI_IO::Timing& timing = sim::shortTiming())
        : kr (c, seed, true, timing)
    {
        testsupport::ignoreXErrorsLikeTheApplication();
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
        ModelerConfig::getInstance()->setDevice (kr.portName());
        CommonCode::getInstance();

        if (allModules)
            useAllModulesPreset();
        // Requests queued after the current preset (the neural slots' names, the impulse
        // responses a fresh cache lacks) may still be answered once the connection is
        // announced: wait for the last of them.
        connected = kr.connected && kr.runStartUp() && kr.engine.sentAndAnswered();
    }

    ~EditorHarness()
    {
        sideList.reset();
        editor.reset();
        waits::check (waits::handOversRan(), "the hand-overs left by the deleted panels ran");
        CommonCode::deleteInstance();
        ModelerConfig::getInstance()->setDeviceType (DEVICE_TYPE_NONE);
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
    }

    /** The device's current preset (and its stored copy) becomes the every-module preset,
        current preset 5, selected module 7 (DLY), scene 0, not edited. Call before the
        read-out. */
    void useAllModulesPreset()
    {
        auto& p = kr.profile();
        if (p.getModel().partSize != partSize)
        {
            useLaterModelPreset();
            return;
        }

        const int current = 5;
        const auto part = allModulesPart ("All Modules");
        for (int scene = 0; scene < 3; ++scene)
        {
            std::copy (part.begin(), part.end(), p.preset (current) + scene * partSize);
            std::copy (part.begin(), part.end(), p.currentPreset.begin() + scene * partSize);
        }
        p.deviceState[0] = (uint8_t) current;
        p.deviceState[1] = 7;
        p.deviceState[3] = 0;
        p.deviceState[4] = 0;
    }

    /** KR916, KR580MK2, KR212: the device's current preset (and its stored copy) becomes the
        every-block preset, current preset 5, the DLY block selected (row position 7), scene 0. */
    void useLaterModelPreset()
    {
        auto& p = kr.profile();
        const auto& m = p.getModel();
        const auto& layout = state().getModel().layout;
        const int current = 5;
        const auto part = laterModelPart (m.partSize, m.moduleOrderOffset, m.nameOffset, layout.moduleOnMasks, "All Blocks");
        for (int scene = 0; scene < m.partsPerPreset; ++scene)
        {
            std::copy (part.begin(), part.end(), p.preset (current) + scene * m.partSize);
            std::copy (part.begin(), part.end(), p.currentPreset.begin() + scene * m.partSize);
        }
        std::fill (p.deviceState.begin(), p.deviceState.end(), (uint8_t) 0);
        p.deviceState[0] = (uint8_t) current;
        p.deviceState[1] = 7;
    }

    template <typename Editor>
    Editor& makeEditor()
    {
        auto e = std::make_unique<Editor>();
        auto& ref = *e;
        editor = std::move (e);
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
        waits::check (waits::handOversRan(), "the new editor's refresh ran");
        return ref;
    }

    template <typename SideList>
    SideList& makeSideList()
    {
        auto s = std::make_unique<SideList>();
        auto& ref = *s;
        sideList = std::move (s);
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_LIST_CHANGED, nullptr, 0);
        return ref;
    }

    /** The model's device state and protocol objects. */
    UserDataBase& state() { return kr.state(); }
    PelMidiTransmissionBase& protocol() { return kr.protocol(); }

    /** Controller held at a table entry of the program's table. */
    uint8_t controllerAt (int entry)
    {
        const juce::ScopedLock lock (state().getLock());
        return state().getMidiCCTable()[entry];
    }

    /** Everything the device received so far, resends counted once. */
    std::vector<juce::MidiMessage> received() const { return sim::requestsWithoutResends (*kr.device); }

    /** The control changes the device received (controller, value), in order. */
    std::vector<std::pair<int, int>> controlChanges() const
    {
        std::vector<std::pair<int, int>> result;
        for (const auto& r : kr.device->received())
            if (r.message.isController())
                result.emplace_back (r.message.getControllerNumber(), r.message.getControllerValue());
        return result;
    }

    /** waits::gatheredSentAndAnswered: the moves a page still gathers went out, everything
        was sent and answered. */
    [[nodiscard]] bool gatheredSentAndAnswered (int timeoutMs = waits::deadlineMs)
    {
        return waits::gatheredSentAndAnswered (kr.engine.engine(), kr.engine.ports(), pageGatheringMs, timeoutMs);
    }

    sim::KrHarness kr;
    bool connected = false;
    std::unique_ptr<juce::Component> editor;
    std::unique_ptr<juce::Component> sideList;
};

/** The models with a simulated device, with the device type the shell's registry knows
    them by: tests that go through the registry cover every chain editor of the KR58
    design, also those added later. */
struct EditorCase
{
    int deviceType;
    sim::KrModelCase (*make)();
    bool kr58Layout;  ///< the harness's every-module preset fits its parts
};

inline const EditorCase editorCases[] = {
    { DEVICE_TYPE_KR58, sim::krKr58, true },    { DEVICE_TYPE_KR58MK2, sim::krKr58Mk2, true },
    { DEVICE_TYPE_KR212, sim::krKr212, false }, { DEVICE_TYPE_KR916, sim::krKr916, false },
    { DEVICE_TYPE_KR580MK2, sim::krKr580Mk2, false },
};

/** The model's chain editor made through the shell's registry and held by the harness, or
    nullptr when the model's editor is not of the KR58 design. */
inline KrChainEditor* makeRegisteredEditor (EditorHarness& h, int deviceType)
{
    const auto* row = findModelPanels (deviceType);
    if (row == nullptr || row->editor == nullptr)
        return nullptr;
    auto made = row->editor();
    auto* editor = dynamic_cast<KrChainEditor*> (made.get());
    if (editor != nullptr)
    {
        h.editor = std::move (made);
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
        waits::check (waits::handOversRan(), "the new editor's refresh ran");
    }
    return editor;
}
} // namespace editortest
