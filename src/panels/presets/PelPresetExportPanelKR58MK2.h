#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 preset export dialog (toolbar Export button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetExportPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelPresetExportPanelKR58MK2()
        : PlaceholderPanel ("PelPresetExportPanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
