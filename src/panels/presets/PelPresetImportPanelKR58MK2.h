#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58MK2 slot chooser for an imported single-preset file. */
class PelPresetImportPanelKR58MK2 : public presetdialogs::PresetImportPanelBase
{
public:
    explicit PelPresetImportPanelKR58MK2 (const juce::File& presetFile) : presetdialogs::PresetImportPanelBase ("PelPresetImportPanelKR58MK2", DEVICE_TYPE_KR58MK2, presetFile) {}
};
