#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR916 save or save-as choice (toolbar Save). */
class PelPresetSaveSelectPanelKR916 : public presetdialogs::PresetSaveSelectPanelBase
{
public:
    PelPresetSaveSelectPanelKR916() : presetdialogs::PresetSaveSelectPanelBase ("PelPresetSaveSelectPanelKR916", DEVICE_TYPE_KR916) {}
};
