#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR580MK2 save or save-as choice (toolbar Save). */
class PelPresetSaveSelectPanelKR580MK2 : public presetdialogs::PresetSaveSelectPanelBase
{
public:
    PelPresetSaveSelectPanelKR580MK2() : presetdialogs::PresetSaveSelectPanelBase ("PelPresetSaveSelectPanelKR580MK2", DEVICE_TYPE_KR580MK2) {}
};
