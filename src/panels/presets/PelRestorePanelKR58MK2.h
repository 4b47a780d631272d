/*
 * Gives the shared restore base the KR58MK2 device type and adds nothing of its own.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR58MK2 factory-restore progress overlay. */
class PelRestorePanelKR58MK2 : public presetdialogs::PresetRestorePanelBase
{
public:
    PelRestorePanelKR58MK2() : presetdialogs::PresetRestorePanelBase ("PelRestorePanelKR58MK2", DEVICE_TYPE_KR58MK2) {}
};
