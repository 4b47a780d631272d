#pragma once

// The amplifier view of the KR-family editors: each model with the order of its microphone
// positions, and presets shown through the device state.

#include <gtest/gtest.h>

#include <functional>

#include "app/CommonCode.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/MouseEvents.h"

namespace ampview
{
struct ModelCase
{
    sim::KrModelCase (*make)();
    int deviceType;
    bool edgeFirst; ///< position 0 is the speaker's edge
};

inline const ModelCase models[] = { { sim::krKr58, DEVICE_TYPE_KR58, false }, { sim::krKr58Mk2, DEVICE_TYPE_KR58MK2, false },
    { sim::krKr212, DEVICE_TYPE_KR212, true }, { sim::krKr580Mk2, DEVICE_TYPE_KR580MK2, true },
    { sim::krKr916, DEVICE_TYPE_KR916, true } };

inline const juce::Point<int> closeEditorPoint { 20, 700 };
inline constexpr int micPositionEntry = 67;

/** The block editor's controls had their deferred refresh. */
[[nodiscard]] inline bool refreshed (const KrChainEditor& editor)
{
    return waits::until ([&] { return ! editor.isElementRefreshPending(); });
}

/** The IR and AMP types set through the device state, then the editor refreshed. */
inline void showPreset (editortest::EditorHarness& h, int irType, int ampType, int micPosition)
{
    auto& s = h.state();
    s.setCurrentPresetMidiCCValue ((uint8_t) s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_IR), (uint8_t) irType);
    s.setCurrentPresetMidiCCValue ((uint8_t) s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_AMP), (uint8_t) ampType);
    s.setCurrentPresetMidiCCValue (h.controllerAt (micPositionEntry), (uint8_t) micPosition);
    krstate::post (NOTIFY_PRESET_REFRESH);
    if (const auto* editor = dynamic_cast<KrChainEditor*> (h.editor.get()))
    {
        ASSERT_TRUE (refreshed (*editor));
    }
}

/** Closes the block editor a refresh may have opened (the microphone stays put under it). */
inline void closeBlockEditor (KrChainEditor& editor)
{
    if (editor.getChildByMember ("editorShade")->isVisible())
        testsupport::click (editor, closeEditorPoint);
}

/** First AMP type of the model whose amplifier has a head picture. */
inline int firstHeadAmp()
{
    const auto& names = ModelerConfig::getInstance()->ampNames;
    for (int a = 1; a < names.size(); ++a)
        if (const auto* e = CommonCode::getInstance()->getAmpCabinetConfig (names[a]);
            e != nullptr && e->imageHead.isNotEmpty() && !names[a].contains ("NAM"))
            return a;
    return -1;
}

/** Where a cabinet picture prints its name: the amber letters on its plate (picture pixels). */
inline juce::Rectangle<int> nameLetters (const juce::Image& picture)
{
    juce::Rectangle<int> letters;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (const auto p = picture.getPixelAt (x, y).getPixelARGB();
                p.getAlpha() > 200 && p.getRed() > 180 && p.getGreen() > 100 && p.getBlue() < 90)
                letters = letters.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : letters.getUnion ({ x, y, 1, 1 });
    return letters;
}

/** Runs test on each model's editor, connected to its simulated device. */
inline void forEachModelEditor (const std::function<void (const ModelCase&, editortest::EditorHarness&, KrChainEditor&)>& test)
{
    for (const auto& c : models)
    {
        const auto model = c.make();
        SCOPED_TRACE (model.name);
        editortest::EditorHarness h (model);
        ASSERT_TRUE (h.connected);
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr);
        test (c, h, *editor);
    }
}
} // namespace ampview
