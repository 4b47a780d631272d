/*
 * Fixes the shared save-as base to the KR58 through its constructor arguments, adding no
 * behaviour.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58 save-as slot chooser. */
class PelPresetSaveAsPanelKR58 : public presetdialogs::PresetSaveAsPanelBase
{
public:
    PelPresetSaveAsPanelKR58() : presetdialogs::PresetSaveAsPanelBase ("PelPresetSaveAsPanelKR58", DEVICE_TYPE_KR58) {}
};
