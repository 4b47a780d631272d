#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR212 preset export dialog (toolbar Export). */
class PelPresetExportPanelKR212 : public presetdialogs::PresetExportPanelBase
{
public:
    PelPresetExportPanelKR212() : presetdialogs::PresetExportPanelBase ("PelPresetExportPanelKR212", DEVICE_TYPE_KR212) {}
};
