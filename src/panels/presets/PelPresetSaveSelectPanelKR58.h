#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58 save or save-as choice (toolbar Save). */
class PelPresetSaveSelectPanelKR58 : public presetdialogs::PresetSaveSelectPanelBase
{
public:
    PelPresetSaveSelectPanelKR58() : presetdialogs::PresetSaveSelectPanelBase ("PelPresetSaveSelectPanelKR58", DEVICE_TYPE_KR58) {}
};
