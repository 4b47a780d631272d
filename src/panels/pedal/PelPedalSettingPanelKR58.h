#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 footswitch and expression-pedal page (toolbar pedal button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPedalSettingPanelKR58 : public PlaceholderPanel
{
public:
    PelPedalSettingPanelKR58()
        : PlaceholderPanel ("PelPedalSettingPanelKR58", fullWidth, fullHeight)
    {
    }
};
