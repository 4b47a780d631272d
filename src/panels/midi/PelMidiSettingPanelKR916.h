#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR916 MIDI controller assignment overlay.
    Placeholder: the shell creates and places it; its content comes later. */
class PelMidiSettingPanelKR916 : public PlaceholderPanel
{
public:
    PelMidiSettingPanelKR916()
        : PlaceholderPanel ("PelMidiSettingPanelKR916", fullWidth, fullHeight)
    {
    }
};
