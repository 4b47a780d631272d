#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 preset chooser (toolbar Preset button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetChoosePanelKR58 : public PlaceholderPanel
{
public:
    PelPresetChoosePanelKR58()
        : PlaceholderPanel ("PelPresetChoosePanelKR58", fullWidth, fullHeight)
    {
    }
};
