#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 preset export dialog (toolbar Export button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetExportPanelKR916 : public PlaceholderPanel
{
public:
    PelPresetExportPanelKR916()
        : PlaceholderPanel ("PelPresetExportPanelKR916", fullWidth, fullHeight)
    {
    }
};
