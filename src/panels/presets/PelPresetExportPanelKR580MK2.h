#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 preset export dialog (toolbar Export button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetExportPanelKR580MK2 : public PlaceholderPanel
{
public:
    PelPresetExportPanelKR580MK2()
        : PlaceholderPanel ("PelPresetExportPanelKR580MK2", fullWidth, fullHeight)
    {
    }
};
