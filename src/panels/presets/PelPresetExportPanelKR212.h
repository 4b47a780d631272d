#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 preset export dialog (toolbar Export button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetExportPanelKR212 : public PlaceholderPanel
{
public:
    PelPresetExportPanelKR212()
        : PlaceholderPanel ("PelPresetExportPanelKR212", fullWidth, fullHeight)
    {
    }
};
