#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR212 save dialog ("Save Preset"). */
class PelPresetSavePanelKR212 : public presetdialogs::PresetSavePanelBase
{
public:
    PelPresetSavePanelKR212() : presetdialogs::PresetSavePanelBase ("PelPresetSavePanelKR212", DEVICE_TYPE_KR212) {}
};
