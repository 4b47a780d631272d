#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 dialog that saves the current preset under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveAsPanelKR916 : public PlaceholderPanel
{
public:
    PelPresetSaveAsPanelKR916()
        : PlaceholderPanel ("PelPresetSaveAsPanelKR916", fullWidth, fullHeight)
    {
    }
};
