#pragma once

#include "panels/PlaceholderPanel.h"

/** The TVB-550 preset side list; the main window places it at (0, 0).
    Placeholder: the shell creates and places it; its content comes later. */
class PelSidePanel : public PlaceholderPanel
{
public:
    PelSidePanel()
        : PlaceholderPanel ("PelSidePanel", sideListWidth, sideListHeight)
    {
    }
};
