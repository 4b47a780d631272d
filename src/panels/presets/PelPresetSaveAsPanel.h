#pragma once

#include "panels/PlaceholderPanel.h"

/** The TVB-550 dialog that saves the current preset under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveAsPanel : public PlaceholderPanel
{
public:
    PelPresetSaveAsPanel()
        : PlaceholderPanel ("PelPresetSaveAsPanel", fullWidth, fullHeight)
    {
    }
};
