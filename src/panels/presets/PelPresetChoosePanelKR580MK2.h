#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR580MK2 preset chooser (toolbar Preset). */
class PelPresetChoosePanelKR580MK2 : public presetdialogs::PresetChooserPanel
{
public:
    PelPresetChoosePanelKR580MK2() : presetdialogs::PresetChooserPanel ("PelPresetChoosePanelKR580MK2", DEVICE_TYPE_KR580MK2) {}
};
