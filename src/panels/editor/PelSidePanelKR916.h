#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 preset side list; the main window places it at (0, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSidePanelKR916 : public PlaceholderPanel
{
public:
    PelSidePanelKR916()
        : PlaceholderPanel ("PelSidePanelKR916", sideListWidth, sideListHeight)
    {
    }
};
