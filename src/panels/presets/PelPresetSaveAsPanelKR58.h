#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 dialog that saves the current preset under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveAsPanelKR58 : public PlaceholderPanel
{
public:
    PelPresetSaveAsPanelKR58()
        : PlaceholderPanel ("PelPresetSaveAsPanelKR58", fullWidth, fullHeight)
    {
    }
};
