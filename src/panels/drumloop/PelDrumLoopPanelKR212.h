#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 drum machine and looper page (toolbar drum and loop button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelDrumLoopPanelKR212 : public PlaceholderPanel
{
public:
    PelDrumLoopPanelKR212()
        : PlaceholderPanel ("PelDrumLoopPanelKR212", fullWidth, fullHeight)
    {
    }
};
