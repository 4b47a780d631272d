/*
 * Gives the shared restore base the KR916 device type and adds nothing of its own.
 */
#pragma once

#include "panels/presets/PresetDialogs.h"

/** The KR916 factory-restore progress overlay. */
class PelRestorePanelKR916 : public presetdialogs::PresetRestorePanelBase
{
public:
    PelRestorePanelKR916() : presetdialogs::PresetRestorePanelBase ("PelRestorePanelKR916", DEVICE_TYPE_KR916) {}
};
