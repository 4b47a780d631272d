#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR916 preset export dialog (toolbar Export). */
class PelPresetExportPanelKR916 : public presetdialogs::PresetExportPanelBase
{
public:
    PelPresetExportPanelKR916() : presetdialogs::PresetExportPanelBase ("PelPresetExportPanelKR916", DEVICE_TYPE_KR916) {}
};
