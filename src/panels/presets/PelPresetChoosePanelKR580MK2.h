#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 preset chooser (toolbar Preset button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetChoosePanelKR580MK2 : public PlaceholderPanel
{
public:
    PelPresetChoosePanelKR580MK2()
        : PlaceholderPanel ("PelPresetChoosePanelKR580MK2", fullWidth, fullHeight)
    {
    }
};
