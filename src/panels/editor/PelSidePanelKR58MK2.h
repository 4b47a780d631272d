#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 preset side list; the main window places it at (0, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSidePanelKR58MK2 : public PlaceholderPanel
{
public:
    PelSidePanelKR58MK2()
        : PlaceholderPanel ("PelSidePanelKR58MK2", sideListWidth, sideListHeight)
    {
    }
};
