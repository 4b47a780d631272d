#pragma once

#include "panels/PlaceholderPanel.h"
#include "panels/settings/SettingsPanelClosing.h"

/** The KR58MK2 settings page (toolbar Settings button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSettingPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelSettingPanelKR58MK2()
        : PlaceholderPanel ("PelSettingPanelKR58MK2", fullWidth, fullHeight)
    {
    }

    /** Commits the page's values to the device and closes the page (the top window deletes it). */
    void applyAndClose() { closeTopWindowSettingsPanel(); }
};
