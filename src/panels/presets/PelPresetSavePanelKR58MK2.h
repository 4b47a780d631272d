#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58MK2 save dialog ("Save Preset"). */
class PelPresetSavePanelKR58MK2 : public presetdialogs::PresetSavePanelBase
{
public:
    PelPresetSavePanelKR58MK2() : presetdialogs::PresetSavePanelBase ("PelPresetSavePanelKR58MK2", DEVICE_TYPE_KR58MK2) {}
};
