#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58 preset chooser (toolbar Preset). */
class PelPresetChoosePanelKR58 : public presetdialogs::PresetChooserPanel
{
public:
    PelPresetChoosePanelKR58() : presetdialogs::PresetChooserPanel ("PelPresetChoosePanelKR58", DEVICE_TYPE_KR58) {}
};
