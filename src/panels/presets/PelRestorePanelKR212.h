/*
 * Gives the shared restore base the KR212 device type and adds nothing of its own.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR212 factory-restore progress overlay. */
class PelRestorePanelKR212 : public presetdialogs::PresetRestorePanelBase
{
public:
    PelRestorePanelKR212() : presetdialogs::PresetRestorePanelBase ("PelRestorePanelKR212", DEVICE_TYPE_KR212) {}
};
