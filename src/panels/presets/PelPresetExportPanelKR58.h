#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 preset export dialog (toolbar Export button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetExportPanelKR58 : public PlaceholderPanel
{
public:
    PelPresetExportPanelKR58()
        : PlaceholderPanel ("PelPresetExportPanelKR58", fullWidth, fullHeight)
    {
    }
};
