#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 choice between saving in place and saving under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveSelectPanelKR58 : public PlaceholderPanel
{
public:
    PelPresetSaveSelectPanelKR58()
        : PlaceholderPanel ("PelPresetSaveSelectPanelKR58", fullWidth, fullHeight)
    {
    }
};
