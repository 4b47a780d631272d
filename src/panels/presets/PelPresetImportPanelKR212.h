#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR212 slot chooser for an imported single-preset file. */
class PelPresetImportPanelKR212 : public presetdialogs::PresetImportPanelBase
{
public:
    explicit PelPresetImportPanelKR212 (const juce::File& presetFile) : presetdialogs::PresetImportPanelBase ("PelPresetImportPanelKR212", DEVICE_TYPE_KR212, presetFile) {}
};
