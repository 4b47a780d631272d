#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 drum machine and looper page (toolbar drum and loop button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelDrumLoopPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelDrumLoopPanelKR58MK2()
        : PlaceholderPanel ("PelDrumLoopPanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
