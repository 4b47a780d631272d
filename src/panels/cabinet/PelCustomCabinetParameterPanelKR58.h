#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 page of the preset's own impulse response (cabinet USER), opened by the signal-chain editor over the whole window.
    Placeholder: the editor creates, shows, hides and deletes it; its content comes later. */
class PelCustomCabinetParameterPanelKR58 : public PlaceholderPanel
{
public:
    PelCustomCabinetParameterPanelKR58()
        : PlaceholderPanel ("PelCustomCabinetParameterPanelKR58", fullWidth, fullHeight)
    {
    }
};
