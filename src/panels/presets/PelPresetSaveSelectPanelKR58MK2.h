#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 choice between saving in place and saving under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveSelectPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelPresetSaveSelectPanelKR58MK2()
        : PlaceholderPanel ("PelPresetSaveSelectPanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
