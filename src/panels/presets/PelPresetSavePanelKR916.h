#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR916 save dialog ("Save Preset"). */
class PelPresetSavePanelKR916 : public presetdialogs::PresetSavePanelBase
{
public:
    PelPresetSavePanelKR916() : presetdialogs::PresetSavePanelBase ("PelPresetSavePanelKR916", DEVICE_TYPE_KR916) {}
};
