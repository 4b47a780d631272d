/*
 * Fixes the shared save-as base to the KR212 through its constructor arguments, adding no
 * behaviour.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR212 save-as slot chooser. */
class PelPresetSaveAsPanelKR212 : public presetdialogs::PresetSaveAsPanelBase
{
public:
    PelPresetSaveAsPanelKR212() : presetdialogs::PresetSaveAsPanelBase ("PelPresetSaveAsPanelKR212", DEVICE_TYPE_KR212) {}
};
