#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 dialog that saves the current preset under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveAsPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelPresetSaveAsPanelKR58MK2()
        : PlaceholderPanel ("PelPresetSaveAsPanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
