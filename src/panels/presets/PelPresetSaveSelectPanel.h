#pragma once

#include "panels/presets/PresetDialogs.h"

/** The TVB-550 save or save-as choice (toolbar Save). */
class PelPresetSaveSelectPanel : public presetdialogs::PresetSaveSelectPanelBase
{
public:
    PelPresetSaveSelectPanel() : presetdialogs::PresetSaveSelectPanelBase ("PelPresetSaveSelectPanel", DEVICE_TYPE_TVB550) {}
};
