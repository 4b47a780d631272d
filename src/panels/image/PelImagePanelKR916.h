#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 model-file import page (toolbar model-import button).
    Placeholder: the shell creates and places it; its content comes later. */
class PelImagePanelKR916 : public PlaceholderPanel
{
public:
    PelImagePanelKR916()
        : PlaceholderPanel ("PelImagePanelKR916", fullWidth, fullHeight)
    {
    }
};
