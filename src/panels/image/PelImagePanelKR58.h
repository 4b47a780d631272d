#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 model-file import page (toolbar model-import button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelImagePanelKR58 : public PlaceholderPanel
{
public:
    PelImagePanelKR58()
        : PlaceholderPanel ("PelImagePanelKR58", fullWidth, fullHeight)
    {
    }
};
