#pragma once

#include "panels/PlaceholderPanel.h"
#include "panels/settings/SettingsPanelClosing.h"

/** The TVB-550 settings page (toolbar Settings button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSettingPanel : public PlaceholderPanel
{
public:
    PelSettingPanel()
        : PlaceholderPanel ("PelSettingPanel", fullWidth, fullHeight)
    {
    }

    /** Commits the page's values to the device and closes the page (the top window deletes it). */
    void applyAndClose() { closeTopWindowSettingsPanel(); }
};
