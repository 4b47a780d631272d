#pragma once

#include "panels/presets/PresetDialogs.h"

/** The TVB-550 preset export dialog (toolbar Export). */
class PelPresetExportPanel : public presetdialogs::PresetExportPanelBase
{
public:
    PelPresetExportPanel() : presetdialogs::PresetExportPanelBase ("PelPresetExportPanel", DEVICE_TYPE_TVB550) {}
};
