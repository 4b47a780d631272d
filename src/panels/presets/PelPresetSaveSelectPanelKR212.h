#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR212 save or save-as choice (toolbar Save). */
class PelPresetSaveSelectPanelKR212 : public presetdialogs::PresetSaveSelectPanelBase
{
public:
    PelPresetSaveSelectPanelKR212() : presetdialogs::PresetSaveSelectPanelBase ("PelPresetSaveSelectPanelKR212", DEVICE_TYPE_KR212) {}
};
