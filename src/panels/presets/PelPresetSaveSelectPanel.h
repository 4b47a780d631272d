#pragma once

#include "panels/PlaceholderPanel.h"

/** The TVB-550 choice between saving in place and saving under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveSelectPanel : public PlaceholderPanel
{
public:
    PelPresetSaveSelectPanel()
        : PlaceholderPanel ("PelPresetSaveSelectPanel", fullWidth, fullHeight)
    {
    }
};
