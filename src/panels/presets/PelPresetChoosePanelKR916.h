#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR916 preset chooser (toolbar Preset). */
class PelPresetChoosePanelKR916 : public presetdialogs::PresetChooserPanel
{
public:
    PelPresetChoosePanelKR916() : presetdialogs::PresetChooserPanel ("PelPresetChoosePanelKR916", DEVICE_TYPE_KR916) {}
};
