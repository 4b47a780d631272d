#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 preset side list; the main window places it at (0, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSidePanelKR580MK2 : public PlaceholderPanel
{
public:
    PelSidePanelKR580MK2()
        : PlaceholderPanel ("PelSidePanelKR580MK2", sideListWidth, sideListHeight)
    {
    }
};
