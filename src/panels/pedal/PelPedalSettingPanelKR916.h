#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 footswitch and expression-pedal page (toolbar pedal button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPedalSettingPanelKR916 : public PlaceholderPanel
{
public:
    PelPedalSettingPanelKR916()
        : PlaceholderPanel ("PelPedalSettingPanelKR916", fullWidth, fullHeight)
    {
    }
};
