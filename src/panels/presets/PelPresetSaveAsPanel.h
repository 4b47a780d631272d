/*
 * Passes the TVB-550 device type and panel name to the shared save-as base.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The TVB-550 save-as slot chooser. */
class PelPresetSaveAsPanel : public presetdialogs::PresetSaveAsPanelBase
{
public:
    PelPresetSaveAsPanel() : presetdialogs::PresetSaveAsPanelBase ("PelPresetSaveAsPanel", DEVICE_TYPE_TVB550) {}
};
