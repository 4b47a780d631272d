/*
 * Gives the shared restore base the KR58 device type and adds nothing of its own.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58 factory-restore progress overlay. */
class PelRestorePanelKR58 : public presetdialogs::PresetRestorePanelBase
{
public:
    PelRestorePanelKR58() : presetdialogs::PresetRestorePanelBase ("PelRestorePanelKR58", DEVICE_TYPE_KR58) {}
};
