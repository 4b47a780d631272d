#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 page of the preset's own impulse response (cabinet USER), opened by the signal-chain editor over the whole window.
    Placeholder: the editor creates, shows, hides and deletes it; its content comes later. */
class PelCustomCabinetParameterPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelCustomCabinetParameterPanelKR58MK2()
        : PlaceholderPanel ("PelCustomCabinetParameterPanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
