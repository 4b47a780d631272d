#pragma once

#include "panels/presets/PresetDialogs.h"

/** The TVB-550 save dialog ("Save Preset"). */
class PelPresetSavePanel : public presetdialogs::PresetSavePanelBase
{
public:
    PelPresetSavePanel() : presetdialogs::PresetSavePanelBase ("PelPresetSavePanel", DEVICE_TYPE_TVB550) {}
};
