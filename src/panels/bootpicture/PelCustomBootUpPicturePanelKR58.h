#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 boot-up picture page.
    Placeholder: the shell creates and places it; its content comes later. */
class PelCustomBootUpPicturePanelKR58 : public PlaceholderPanel
{
public:
    PelCustomBootUpPicturePanelKR58()
        : PlaceholderPanel ("PelCustomBootUpPicturePanelKR58", fullWidth, fullHeight)
    {
    }
};
