#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR580MK2 save dialog ("Save Preset"). */
class PelPresetSavePanelKR580MK2 : public presetdialogs::PresetSavePanelBase
{
public:
    PelPresetSavePanelKR580MK2() : presetdialogs::PresetSavePanelBase ("PelPresetSavePanelKR580MK2", DEVICE_TYPE_KR580MK2) {}
};
