#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR212 MIDI controller assignment overlay.
    Placeholder: the shell creates and places it; its content comes later. */
class PelMidiSettingPanelKR212 : public PlaceholderPanel
{
public:
    PelMidiSettingPanelKR212()
        : PlaceholderPanel ("PelMidiSettingPanelKR212", fullWidth, fullHeight)
    {
    }
};
