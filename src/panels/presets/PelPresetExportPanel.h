#pragma once

#include "panels/PlaceholderPanel.h"

/** The TVB-550 preset export dialog (toolbar Export button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetExportPanel : public PlaceholderPanel
{
public:
    PelPresetExportPanel()
        : PlaceholderPanel ("PelPresetExportPanel", fullWidth, fullHeight)
    {
    }
};
