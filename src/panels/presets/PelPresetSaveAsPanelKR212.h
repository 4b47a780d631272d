#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 dialog that saves the current preset under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveAsPanelKR212 : public PlaceholderPanel
{
public:
    PelPresetSaveAsPanelKR212()
        : PlaceholderPanel ("PelPresetSaveAsPanelKR212", fullWidth, fullHeight)
    {
    }
};
