#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 drum machine and looper page (toolbar drum and loop button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelDrumLoopPanelKR58 : public PlaceholderPanel
{
public:
    PelDrumLoopPanelKR58()
        : PlaceholderPanel ("PelDrumLoopPanelKR58", fullWidth, fullHeight)
    {
    }
};
