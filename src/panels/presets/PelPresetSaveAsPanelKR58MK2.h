/*
 * Fixes the shared save-as base to the KR58MK2; it adds no state or overrides.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58MK2 save-as slot chooser. */
class PelPresetSaveAsPanelKR58MK2 : public presetdialogs::PresetSaveAsPanelBase
{
public:
    PelPresetSaveAsPanelKR58MK2() : presetdialogs::PresetSaveAsPanelBase ("PelPresetSaveAsPanelKR58MK2", DEVICE_TYPE_KR58MK2) {}
};
