#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 model-file import page (toolbar model-import button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelImagePanelKR580MK2 : public PlaceholderPanel
{
public:
    PelImagePanelKR580MK2()
        : PlaceholderPanel ("PelImagePanelKR580MK2", fullWidth, fullHeight)
    {
    }
};
