#pragma once

#include "panels/presets/PresetDialogs.h"

/** The TVB-550 preset chooser (toolbar Preset; also the shell's choice for any device type without a row). */
class PelPresetChoosePanel : public presetdialogs::PresetChooserPanel
{
public:
    PelPresetChoosePanel() : presetdialogs::PresetChooserPanel ("PelPresetChoosePanel", DEVICE_TYPE_TVB550) {}
};
