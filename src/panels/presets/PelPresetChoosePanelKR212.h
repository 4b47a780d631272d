#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR212 preset chooser (toolbar Preset). */
class PelPresetChoosePanelKR212 : public presetdialogs::PresetChooserPanel
{
public:
    PelPresetChoosePanelKR212() : presetdialogs::PresetChooserPanel ("PelPresetChoosePanelKR212", DEVICE_TYPE_KR212) {}
};
