/*
 * Fixes the shared save-as base to the KR916; it adds no state or overrides.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR916 save-as slot chooser. */
class PelPresetSaveAsPanelKR916 : public presetdialogs::PresetSaveAsPanelBase
{
public:
    PelPresetSaveAsPanelKR916() : presetdialogs::PresetSaveAsPanelBase ("PelPresetSaveAsPanelKR916", DEVICE_TYPE_KR916) {}
};
