/*
 * Maps each device type to the concrete panel classes of that model through a constant table of
 * function pointers. The small templates below turn a panel class into a plain function with the
 * signature the table needs, so callers handle every panel as a juce::Component and need none of
 * the panel headers. Callers look up a row by device type, check the pointer they want for null
 * and call it. The two actions work the other way round: they take an existing component and find
 * out by its type whether it belongs to the row.
 */
#include "app/ModelPanels.h"

#include "app/core/SharedTypes.h"

#include "panels/bootpicture/PelCustomBootUpPicturePanelKR58.h"
#include "panels/bootpicture/PelCustomBootUpPicturePanelKR58MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR212.h"
#include "panels/drumloop/PelDrumLoopPanelKR58.h"
#include "panels/drumloop/PelDrumLoopPanelKR580MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR58MK2.h"
#include "panels/drumloop/PelDrumLoopPanelKR916.h"
#include "panels/editor/PelInstrumentPanel.h"
#include "panels/editor/PelInstrumentPanelKR212.h"
#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR580MK2.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "panels/editor/PelInstrumentPanelKR916.h"
#include "panels/editor/PelSidePanel.h"
#include "panels/editor/PelSidePanelKR212.h"
#include "panels/editor/PelSidePanelKR58.h"
#include "panels/editor/PelSidePanelKR580MK2.h"
#include "panels/editor/PelSidePanelKR58MK2.h"
#include "panels/editor/PelSidePanelKR916.h"
#include "panels/image/PelImagePanelKR58.h"
#include "panels/image/PelImagePanelKR580MK2.h"
#include "panels/image/PelImagePanelKR58MK2.h"
#include "panels/image/PelImagePanelKR916.h"
#include "panels/midi/PelMidiSettingPanelKR212.h"
#include "panels/midi/PelMidiSettingPanelKR58.h"
#include "panels/midi/PelMidiSettingPanelKR580MK2.h"
#include "panels/midi/PelMidiSettingPanelKR58MK2.h"
#include "panels/midi/PelMidiSettingPanelKR916.h"
#include "panels/pedal/PelPedalSettingPanelKR212.h"
#include "panels/pedal/PelPedalSettingPanelKR58.h"
#include "panels/pedal/PelPedalSettingPanelKR580MK2.h"
#include "panels/pedal/PelPedalSettingPanelKR58MK2.h"
#include "panels/pedal/PelPedalSettingPanelKR916.h"
#include "panels/presets/PelPresetChoosePanel.h"
#include "panels/presets/PelPresetChoosePanelKR212.h"
#include "panels/presets/PelPresetChoosePanelKR58.h"
#include "panels/presets/PelPresetChoosePanelKR580MK2.h"
#include "panels/presets/PelPresetChoosePanelKR58MK2.h"
#include "panels/presets/PelPresetChoosePanelKR916.h"
#include "panels/presets/PelPresetExportPanel.h"
#include "panels/presets/PelPresetExportPanelKR212.h"
#include "panels/presets/PelPresetExportPanelKR58.h"
#include "panels/presets/PelPresetExportPanelKR580MK2.h"
#include "panels/presets/PelPresetExportPanelKR58MK2.h"
#include "panels/presets/PelPresetExportPanelKR916.h"
#include "panels/presets/PelPresetImportPanel.h"
#include "panels/presets/PelPresetImportPanelKR212.h"
#include "panels/presets/PelPresetImportPanelKR58.h"
#include "panels/presets/PelPresetImportPanelKR580MK2.h"
#include "panels/presets/PelPresetImportPanelKR58MK2.h"
#include "panels/presets/PelPresetImportPanelKR916.h"
#include "panels/presets/PelPresetSaveAsPanel.h"
#include "panels/presets/PelPresetSaveAsPanelKR212.h"
#include "panels/presets/PelPresetSaveAsPanelKR58.h"
#include "panels/presets/PelPresetSaveAsPanelKR580MK2.h"
#include "panels/presets/PelPresetSaveAsPanelKR58MK2.h"
#include "panels/presets/PelPresetSaveAsPanelKR916.h"
#include "panels/presets/PelPresetSavePanel.h"
#include "panels/presets/PelPresetSavePanelKR212.h"
#include "panels/presets/PelPresetSavePanelKR58.h"
#include "panels/presets/PelPresetSavePanelKR580MK2.h"
#include "panels/presets/PelPresetSavePanelKR58MK2.h"
#include "panels/presets/PelPresetSavePanelKR916.h"
#include "panels/presets/PelPresetSaveSelectPanel.h"
#include "panels/presets/PelPresetSaveSelectPanelKR212.h"
#include "panels/presets/PelPresetSaveSelectPanelKR58.h"
#include "panels/presets/PelPresetSaveSelectPanelKR580MK2.h"
#include "panels/presets/PelPresetSaveSelectPanelKR58MK2.h"
#include "panels/presets/PelPresetSaveSelectPanelKR916.h"
#include "panels/presets/PelRestorePanelKR212.h"
#include "panels/presets/PelRestorePanelKR58.h"
#include "panels/presets/PelRestorePanelKR580MK2.h"
#include "panels/presets/PelRestorePanelKR58MK2.h"
#include "panels/presets/PelRestorePanelKR916.h"
#include "panels/settings/PelSettingPanel.h"
#include "panels/settings/PelSettingPanelKR212.h"
#include "panels/settings/PelSettingPanelKR58.h"
#include "panels/settings/PelSettingPanelKR580MK2.h"
#include "panels/settings/PelSettingPanelKR58MK2.h"
#include "panels/settings/PelSettingPanelKR916.h"

#include <array>

namespace
{
// Naming make<Panel> in the table builds nothing; a panel comes into being only when the pointer
// is called, and the caller then owns it. Panel needs a constructor without arguments and must
// derive from juce::Component.
template <typename Panel>
std::unique_ptr<juce::Component> make()
{
    return std::make_unique<Panel>();
}

// Same as make, for a panel whose constructor takes the preset file, so the file must be known
// before the panel exists.
template <typename Panel>
std::unique_ptr<juce::Component> makeForFile (const juce::File& file)
{
    return std::make_unique<Panel> (file);
}

// The slot is set after construction but before the panel is handed out, so the caller never sees
// a save dialog without its target. The local pointer keeps the concrete type because
// setPresetIndex is not a member of juce::Component; the return converts it to the base type.
template <typename Panel>
std::unique_ptr<juce::Component> makeSave (int presetIndex)
{
    auto panel = std::make_unique<Panel>();
    panel->setPresetIndex (presetIndex);
    return panel;
}

// The cast does the type check, so any component may be passed in: one of another class gives
// false and stays untouched. True means that the class matched, not that the settings were
// accepted. The component is not used again after applyAndClose.
template <typename Panel>
bool applySettings (juce::Component& c)
{
    if (auto* panel = dynamic_cast<Panel*> (&c))
    {
        panel->applyAndClose();
        return true;
    }
    return false;
}

// Works like applySettings, so a caller may pass whatever overlay is up and learn from the result
// whether it was this model's restore panel.
template <typename Panel>
bool finishRestore (juce::Component& c)
{
    if (auto* panel = dynamic_cast<Panel*> (&c))
    {
        panel->setFinished();
        return true;
    }
    return false;
}

// The entries are positional and must follow the field order of ModelPanels. Many makers share one
// signature, so two swapped entries would still compile and open the wrong panel. A nullptr marks
// a panel the model lacks and has to keep its place: the TVB550 row has none for pedal, drum loop,
// model import, restore, MIDI setting and boot picture, nor a finishRestore. When adding a row,
// raise the array size too; a size larger than the number of rows would leave entries with device
// type 0 and null pointers.
const std::array<ModelPanels, 6> rows { {
    { DEVICE_TYPE_KR58,
      make<PelInstrumentPanelKR58>, make<PelSidePanelKR58>,
      make<PelSettingPanelKR58>, make<PelPresetChoosePanelKR58>, make<PelPresetExportPanelKR58>,
      make<PelPresetSaveAsPanelKR58>, make<PelPresetSaveSelectPanelKR58>, make<PelPedalSettingPanelKR58>,
      make<PelDrumLoopPanelKR58>, make<PelImagePanelKR58>, makeForFile<PelPresetImportPanelKR58>,
      makeSave<PelPresetSavePanelKR58>, make<PelRestorePanelKR58>, make<PelMidiSettingPanelKR58>,
      make<PelCustomBootUpPicturePanelKR58>,
      applySettings<PelSettingPanelKR58>, finishRestore<PelRestorePanelKR58> },
    { DEVICE_TYPE_KR58MK2,
      make<PelInstrumentPanelKR58MK2>, make<PelSidePanelKR58MK2>,
      make<PelSettingPanelKR58MK2>, make<PelPresetChoosePanelKR58MK2>, make<PelPresetExportPanelKR58MK2>,
      make<PelPresetSaveAsPanelKR58MK2>, make<PelPresetSaveSelectPanelKR58MK2>, make<PelPedalSettingPanelKR58MK2>,
      make<PelDrumLoopPanelKR58MK2>, make<PelImagePanelKR58MK2>, makeForFile<PelPresetImportPanelKR58MK2>,
      makeSave<PelPresetSavePanelKR58MK2>, make<PelRestorePanelKR58MK2>, make<PelMidiSettingPanelKR58MK2>,
      make<PelCustomBootUpPicturePanelKR58MK2>,
      applySettings<PelSettingPanelKR58MK2>, finishRestore<PelRestorePanelKR58MK2> },
    { DEVICE_TYPE_TVB550,
      make<PelInstrumentPanel>, make<PelSidePanel>,
      make<PelSettingPanel>, make<PelPresetChoosePanel>, make<PelPresetExportPanel>,
      make<PelPresetSaveAsPanel>, make<PelPresetSaveSelectPanel>, nullptr,
      nullptr, nullptr, makeForFile<PelPresetImportPanel>,
      makeSave<PelPresetSavePanel>, nullptr, nullptr,
      nullptr,
      applySettings<PelSettingPanel>, nullptr },
    { DEVICE_TYPE_KR916,
      make<PelInstrumentPanelKR916>, make<PelSidePanelKR916>,
      make<PelSettingPanelKR916>, make<PelPresetChoosePanelKR916>, make<PelPresetExportPanelKR916>,
      make<PelPresetSaveAsPanelKR916>, make<PelPresetSaveSelectPanelKR916>, make<PelPedalSettingPanelKR916>,
      make<PelDrumLoopPanelKR916>, make<PelImagePanelKR916>, makeForFile<PelPresetImportPanelKR916>,
      makeSave<PelPresetSavePanelKR916>, make<PelRestorePanelKR916>, make<PelMidiSettingPanelKR916>,
      nullptr,
      applySettings<PelSettingPanelKR916>, finishRestore<PelRestorePanelKR916> },
    { DEVICE_TYPE_KR212,
      make<PelInstrumentPanelKR212>, make<PelSidePanelKR212>,
      make<PelSettingPanelKR212>, make<PelPresetChoosePanelKR212>, make<PelPresetExportPanelKR212>,
      make<PelPresetSaveAsPanelKR212>, make<PelPresetSaveSelectPanelKR212>, make<PelPedalSettingPanelKR212>,
      make<PelDrumLoopPanelKR212>, nullptr, makeForFile<PelPresetImportPanelKR212>,
      makeSave<PelPresetSavePanelKR212>, make<PelRestorePanelKR212>, make<PelMidiSettingPanelKR212>,
      nullptr,
      applySettings<PelSettingPanelKR212>, finishRestore<PelRestorePanelKR212> },
    { DEVICE_TYPE_KR580MK2,
      make<PelInstrumentPanelKR580MK2>, make<PelSidePanelKR580MK2>,
      make<PelSettingPanelKR580MK2>, make<PelPresetChoosePanelKR580MK2>, make<PelPresetExportPanelKR580MK2>,
      make<PelPresetSaveAsPanelKR580MK2>, make<PelPresetSaveSelectPanelKR580MK2>, make<PelPedalSettingPanelKR580MK2>,
      make<PelDrumLoopPanelKR580MK2>, make<PelImagePanelKR580MK2>, makeForFile<PelPresetImportPanelKR580MK2>,
      makeSave<PelPresetSavePanelKR580MK2>, make<PelRestorePanelKR580MK2>, make<PelMidiSettingPanelKR580MK2>,
      nullptr,
      applySettings<PelSettingPanelKR580MK2>, finishRestore<PelRestorePanelKR580MK2> },
} };
} // namespace

// The pointer refers to the constant table, so it stays valid while the program runs and must not
// be deleted. Should two rows carry the same device type, the first one wins.
const ModelPanels* findModelPanels (int deviceType) noexcept
{
    for (const auto& row : rows)
        if (row.deviceType == deviceType)
            return &row;

    return nullptr;
}

// Falling back changes the model but not the null rule: an unknown type gets the TVB550 row, whose
// pedal maker is null, so callers must still check the optional makers before calling them.
const ModelPanels& findModelPanelsOrTvb550 (int deviceType) noexcept
{
    if (const auto* row = findModelPanels (deviceType))
        return *row;

    // Dereferenced without a check, so the table must keep its TVB550 row; without it, any unknown
    // type would end in a null dereference.
    return *findModelPanels (DEVICE_TYPE_TVB550);
}

// Needs no device type, because each row's action recognises its own settings class. It tries the
// rows in table order and stops at the first match, so at most one apply runs and the panel is not
// touched afterwards. A component that is no settings page passes through all the rows unchanged.
bool applyAnySettingsPanel (juce::Component& panel)
{
    for (const auto& row : rows)
        if (row.applySettings != nullptr && row.applySettings (panel))
            return true;

    return false;
}
