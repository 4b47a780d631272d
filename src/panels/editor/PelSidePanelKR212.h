#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 preset side list; the main window places it at (0, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSidePanelKR212 : public PlaceholderPanel
{
public:
    PelSidePanelKR212()
        : PlaceholderPanel ("PelSidePanelKR212", sideListWidth, sideListHeight)
    {
    }
};
