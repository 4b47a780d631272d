#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR580MK2 preset export dialog (toolbar Export). */
class PelPresetExportPanelKR580MK2 : public presetdialogs::PresetExportPanelBase
{
public:
    PelPresetExportPanelKR580MK2() : presetdialogs::PresetExportPanelBase ("PelPresetExportPanelKR580MK2", DEVICE_TYPE_KR580MK2) {}
};
