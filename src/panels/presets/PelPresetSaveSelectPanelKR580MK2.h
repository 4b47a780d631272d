#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 choice between saving in place and saving under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveSelectPanelKR580MK2 : public PlaceholderPanel
{
public:
    PelPresetSaveSelectPanelKR580MK2()
        : PlaceholderPanel ("PelPresetSaveSelectPanelKR580MK2", fullWidth, fullHeight)
    {
    }
};
