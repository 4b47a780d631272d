#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 drum machine and looper page (toolbar drum and loop button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelDrumLoopPanelKR916 : public PlaceholderPanel
{
public:
    PelDrumLoopPanelKR916()
        : PlaceholderPanel ("PelDrumLoopPanelKR916", fullWidth, fullHeight)
    {
    }
};
