#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58MK2 save or save-as choice (toolbar Save). */
class PelPresetSaveSelectPanelKR58MK2 : public presetdialogs::PresetSaveSelectPanelBase
{
public:
    PelPresetSaveSelectPanelKR58MK2() : presetdialogs::PresetSaveSelectPanelBase ("PelPresetSaveSelectPanelKR58MK2", DEVICE_TYPE_KR58MK2) {}
};
