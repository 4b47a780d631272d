#pragma once

#include "panels/PlaceholderPanel.h"
#include "panels/settings/SettingsPanelClosing.h"

/** The KR212 settings page (toolbar Settings button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSettingPanelKR212 : public PlaceholderPanel
{
public:
    PelSettingPanelKR212()
        : PlaceholderPanel ("PelSettingPanelKR212", fullWidth, fullHeight)
    {
    }

    /** Commits the page's values to the device and closes the page (the top window deletes it). */
    void applyAndClose() { closeTopWindowSettingsPanel(); }
};
