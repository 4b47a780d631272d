#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 cabinet page of a built-in cabinet, opened by the signal-chain editor over the whole window.
    Placeholder: the editor creates, shows, hides and deletes it; its content comes later. */
class PelCabinetParameterPanelKR58 : public PlaceholderPanel
{
public:
    PelCabinetParameterPanelKR58()
        : PlaceholderPanel ("PelCabinetParameterPanelKR58", fullWidth, fullHeight)
    {
    }
};
