#include "panels/editor/PelSidePanel.h"

#include "panels/editor/KrEditorState.h"
#include "protocol/tvb550/PelMidiTransmission.h"
#include "protocol/tvb550/UserData.h"

namespace
{
constexpr int selectController = 60;
constexpr int selectHoldMs = 20;

/** The TVB-550 selects a preset with a control change, and exchanges two presets with its
    own message; the program's copies follow the device's acknowledgement. */
const KrSideDevice& tvbDevice()
{
    static const KrSideDevice device {
        [] { return UserData::presetCount; },
        [] { return UserData::userPresetCount; },
        [] { return UserData::getInstance()->getCurrentPresetIndex(); },
        [] (int n) { return UserData::getPresetNumberText (n); },
        [] (int n) { return UserData::getInstance()->getPresetName (n); },
        [] (int n) {
            if (! UserData::getInstance()->selectPreset (n))
                return false;
            krstate::sendControlChange (selectController, n, selectHoldMs);
            return true;
        },
        [] (int origin, int target) {
            PelMidiTransmission::getInstance()->switchPreset (origin, target, [origin, target] (int status, void*, unsigned int) {
                if (status != PelMidiTransmission::statusDone)
                    return;
                auto& state = *UserData::getInstance();
                state.setCurrentPresetIndex (target);
                state.swapPresets (origin, target);
            });
        },
    };
    return device;
}

const KrSideListModel table {
    &tvbDevice,
    [] () -> std::unique_ptr<KrSidePanelCell> { return std::make_unique<PelSidePanelCell>(); },
    [] (int width, juce::Viewport* viewport) -> std::unique_ptr<KrSideCellRoot> {
        return std::make_unique<CellRoot> (width, viewport);
    },
    true, // USER and FACTORY tabs
};
} // namespace

PelSidePanelCell::PelSidePanelCell() : KrSidePanelCell (table) {}

CellRoot::CellRoot (int width, juce::Viewport* viewport) : KrSideCellRoot (table, width, viewport) {}

PelSidePanel::PelSidePanel() : KrSidePanel (table)
{
    // The shell and its tests tell the panels apart by name.
    setName ("PelSidePanel");
}

const KrSideListModel& PelSidePanel::getModelTable()
{
    return table;
}
