#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 choice between saving in place and saving under a new name.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSaveSelectPanelKR916 : public PlaceholderPanel
{
public:
    PelPresetSaveSelectPanelKR916()
        : PlaceholderPanel ("PelPresetSaveSelectPanelKR916", fullWidth, fullHeight)
    {
    }
};
