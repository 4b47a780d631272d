/*
 * Gives the shared restore base the KR580MK2 device type, with no state of its own.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR580MK2 factory-restore progress overlay. */
class PelRestorePanelKR580MK2 : public presetdialogs::PresetRestorePanelBase
{
public:
    PelRestorePanelKR580MK2() : presetdialogs::PresetRestorePanelBase ("PelRestorePanelKR580MK2", DEVICE_TYPE_KR580MK2) {}
};
