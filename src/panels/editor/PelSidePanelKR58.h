#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 preset side list; the main window places it at (0, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSidePanelKR58 : public PlaceholderPanel
{
public:
    PelSidePanelKR58()
        : PlaceholderPanel ("PelSidePanelKR58", sideListWidth, sideListHeight)
    {
    }
};
