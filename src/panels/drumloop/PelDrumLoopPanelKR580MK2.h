#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 drum machine and looper page (toolbar drum and loop button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelDrumLoopPanelKR580MK2 : public PlaceholderPanel
{
public:
    PelDrumLoopPanelKR580MK2()
        : PlaceholderPanel ("PelDrumLoopPanelKR580MK2", fullWidth, fullHeight)
    {
    }
};
