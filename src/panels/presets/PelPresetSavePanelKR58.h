#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58 save dialog ("Save Preset"). */
class PelPresetSavePanelKR58 : public presetdialogs::PresetSavePanelBase
{
public:
    PelPresetSavePanelKR58() : presetdialogs::PresetSavePanelBase ("PelPresetSavePanelKR58", DEVICE_TYPE_KR58) {}
};
