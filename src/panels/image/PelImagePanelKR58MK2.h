#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 model-file import page (toolbar model-import button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelImagePanelKR58MK2 : public PlaceholderPanel
{
public:
    PelImagePanelKR58MK2()
        : PlaceholderPanel ("PelImagePanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
