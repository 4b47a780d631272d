#pragma once

#include "panels/presets/PresetDialogs.h"

/** The TVB-550 slot chooser for an imported single-preset file. */
class PelPresetImportPanel : public presetdialogs::PresetImportPanelBase
{
public:
    explicit PelPresetImportPanel (const juce::File& presetFile) : presetdialogs::PresetImportPanelBase ("PelPresetImportPanel", DEVICE_TYPE_TVB550, presetFile) {}
};
