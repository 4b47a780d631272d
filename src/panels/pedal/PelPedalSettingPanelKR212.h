#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 footswitch and expression-pedal page (toolbar pedal button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPedalSettingPanelKR212 : public PlaceholderPanel
{
public:
    PelPedalSettingPanelKR212()
        : PlaceholderPanel ("PelPedalSettingPanelKR212", fullWidth, fullHeight)
    {
    }
};
