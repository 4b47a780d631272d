#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 preset chooser (toolbar Preset button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetChoosePanelKR212 : public PlaceholderPanel
{
public:
    PelPresetChoosePanelKR212()
        : PlaceholderPanel ("PelPresetChoosePanelKR212", fullWidth, fullHeight)
    {
    }
};
