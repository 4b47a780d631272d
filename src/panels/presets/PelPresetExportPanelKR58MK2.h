#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58MK2 preset export dialog (toolbar Export). */
class PelPresetExportPanelKR58MK2 : public presetdialogs::PresetExportPanelBase
{
public:
    PelPresetExportPanelKR58MK2() : presetdialogs::PresetExportPanelBase ("PelPresetExportPanelKR58MK2", DEVICE_TYPE_KR58MK2) {}
};
