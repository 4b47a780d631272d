#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR916 slot chooser for an imported single-preset file. */
class PelPresetImportPanelKR916 : public presetdialogs::PresetImportPanelBase
{
public:
    explicit PelPresetImportPanelKR916 (const juce::File& presetFile) : presetdialogs::PresetImportPanelBase ("PelPresetImportPanelKR916", DEVICE_TYPE_KR916, presetFile) {}
};
