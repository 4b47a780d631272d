#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 footswitch and expression-pedal page (toolbar pedal button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPedalSettingPanelKR580MK2 : public PlaceholderPanel
{
public:
    PelPedalSettingPanelKR580MK2()
        : PlaceholderPanel ("PelPedalSettingPanelKR580MK2", fullWidth, fullHeight)
    {
    }
};
