/*
 * Fixes the shared save-as base to the KR580MK2; the class adds no state or overrides.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR580MK2 save-as slot chooser. */
class PelPresetSaveAsPanelKR580MK2 : public presetdialogs::PresetSaveAsPanelBase
{
public:
    PelPresetSaveAsPanelKR580MK2() : presetdialogs::PresetSaveAsPanelBase ("PelPresetSaveAsPanelKR580MK2", DEVICE_TYPE_KR580MK2) {}
};
