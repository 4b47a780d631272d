#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 footswitch and expression-pedal page (toolbar pedal button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPedalSettingPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelPedalSettingPanelKR58MK2()
        : PlaceholderPanel ("PelPedalSettingPanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
