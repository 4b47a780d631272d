#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58MK2 preset chooser (toolbar Preset). */
class PelPresetChoosePanelKR58MK2 : public presetdialogs::PresetChooserPanel
{
public:
    PelPresetChoosePanelKR58MK2() : presetdialogs::PresetChooserPanel ("PelPresetChoosePanelKR58MK2", DEVICE_TYPE_KR58MK2) {}
};
