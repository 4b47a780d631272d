#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 boot-up picture page.
    Placeholder: the shell creates and places it; its content comes later. */
class PelCustomBootUpPicturePanelKR58MK2 : public PlaceholderPanel
{
public:
    PelCustomBootUpPicturePanelKR58MK2()
        : PlaceholderPanel ("PelCustomBootUpPicturePanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
