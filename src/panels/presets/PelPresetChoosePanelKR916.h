#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 preset chooser (toolbar Preset button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetChoosePanelKR916 : public PlaceholderPanel
{
public:
    PelPresetChoosePanelKR916()
        : PlaceholderPanel ("PelPresetChoosePanelKR916", fullWidth, fullHeight)
    {
    }
};
