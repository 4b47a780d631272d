#pragma once

#include "panels/PlaceholderPanel.h"

/** The TVB-550 preset chooser (toolbar Preset button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetChoosePanel : public PlaceholderPanel
{
public:
    PelPresetChoosePanel()
        : PlaceholderPanel ("PelPresetChoosePanel", fullWidth, fullHeight)
    {
    }
};
