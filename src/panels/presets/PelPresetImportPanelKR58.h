#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58 slot chooser for an imported single-preset file. */
class PelPresetImportPanelKR58 : public presetdialogs::PresetImportPanelBase
{
public:
    explicit PelPresetImportPanelKR58 (const juce::File& presetFile) : presetdialogs::PresetImportPanelBase ("PelPresetImportPanelKR58", DEVICE_TYPE_KR58, presetFile) {}
};
