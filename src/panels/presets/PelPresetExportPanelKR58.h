#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58 preset export dialog (toolbar Export). */
class PelPresetExportPanelKR58 : public presetdialogs::PresetExportPanelBase
{
public:
    PelPresetExportPanelKR58() : presetdialogs::PresetExportPanelBase ("PelPresetExportPanelKR58", DEVICE_TYPE_KR58) {}
};
