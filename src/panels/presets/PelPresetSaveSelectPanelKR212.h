#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 choice between saving in place and saving under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveSelectPanelKR212 : public PlaceholderPanel
{
public:
    PelPresetSaveSelectPanelKR212()
        : PlaceholderPanel ("PelPresetSaveSelectPanelKR212", fullWidth, fullHeight)
    {
    }
};
