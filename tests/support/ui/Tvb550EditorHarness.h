#pragma once

/*  A simulated TVB-550 read out into the program's TVB-550 objects, with the catalogue and
    CommonCode, for tests and benchmarks of the TVB-550 editor. Message thread only.
*/

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "panels/editor/PelInstrumentPanel.h"
#include "support/sim/Tvb550Harness.h"
#include "support/ui/XErrors.h"

namespace editortest
{
/** The current preset of the simulated TVB-550. */
constexpr int tvbCurrentPreset = 5;

/** A simulated TVB-550 whose current preset uses every block: CMP 1, EFX 5, AMP 10, EQ 1,
    NR 1, MOD 1, DLY 1, RVB 2, cabinet 7 with microphone 2 in the middle, MOD and DLY after
    the amplifier; the DLY block selected. Read out, with the catalogue and CommonCode. */
struct TvbEditorHarness
{
    TvbEditorHarness()
    {
        testsupport::ignoreXErrorsLikeTheApplication();
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
        CommonCode::getInstance();

        auto& p = tvb.profile();
        sim::Tvb550Profile::Preset preset = p.presets[(size_t) tvbCurrentPreset];
        const int types[] = { 0, 1, 5, 10, 1, 1, 1, 1, 2 };
        for (int m = 1; m <= 8; ++m)
        {
            preset[(size_t) m] = (uint8_t) types[m];
            preset[(size_t) (11 + 7 * (m - 1))] = (uint8_t) types[m];
            for (int k = 1; k <= 6; ++k)
                preset[(size_t) (11 + 7 * (m - 1) + k)] = (uint8_t) (20 + 7 * k);
        }
        preset[9] = 7;
        preset[10] = 2;
        preset[67] = 1;
        preset[41 + 1 + 5] = 1;  // MOD type 1: position flag parameter 41, after the amplifier
        preset[47 + 1 + 6] = 1;  // DLY type 1: parameter 47
        p.presets[(size_t) tvbCurrentPreset] = preset;
        p.currentPreset = preset;
        p.deviceState[0] = tvbCurrentPreset;
        p.deviceState[3] = 7;

        connected = tvb.startAndSettle();
    }

    ~TvbEditorHarness()
    {
        editor.reset();
        waits::check (waits::handOversRan(), "the hand-overs left by the deleted editor ran");
        CommonCode::deleteInstance();
    }

    PelInstrumentPanel& makeEditor()
    {
        editor = std::make_unique<PelInstrumentPanel>();
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
        waits::check (waits::handOversRan(), "the new editor's refresh ran");
        return *editor;
    }

    /** The control changes the device received (controller, value), in order. */
    std::vector<std::pair<int, int>> controlChanges() const
    {
        std::vector<std::pair<int, int>> result;
        for (const auto& r : tvb.device->received())
            if (r.message.isController())
                result.emplace_back (r.message.getControllerNumber(), r.message.getControllerValue());
        return result;
    }

    /** waits::sentAndAnswered on the engine and the device. */
    [[nodiscard]] bool sentAndAnswered() { return tvb.engine.sentAndAnswered(); }

    sim::Tvb550Harness tvb;
    bool connected = false;
    std::unique_ptr<PelInstrumentPanel> editor;
};
} // namespace editortest
