#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 preset chooser (toolbar Preset button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetChoosePanelKR58MK2 : public PlaceholderPanel
{
public:
    PelPresetChoosePanelKR58MK2()
        : PlaceholderPanel ("PelPresetChoosePanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
