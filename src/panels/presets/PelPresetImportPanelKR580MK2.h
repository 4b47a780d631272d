#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR580MK2 slot chooser for an imported single-preset file. */
class PelPresetImportPanelKR580MK2 : public presetdialogs::PresetImportPanelBase
{
public:
    explicit PelPresetImportPanelKR580MK2 (const juce::File& presetFile) : presetdialogs::PresetImportPanelBase ("PelPresetImportPanelKR580MK2", DEVICE_TYPE_KR580MK2, presetFile) {}
};
