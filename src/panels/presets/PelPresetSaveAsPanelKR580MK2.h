#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 dialog that saves the current preset under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveAsPanelKR580MK2 : public PlaceholderPanel
{
public:
    PelPresetSaveAsPanelKR580MK2()
        : PlaceholderPanel ("PelPresetSaveAsPanelKR580MK2", fullWidth, fullHeight)
    {
    }
};
