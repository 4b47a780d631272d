#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58 MIDI controller assignment overlay.
    Placeholder: the shell creates and places it; its content comes later. */
class PelMidiSettingPanelKR58 : public PlaceholderPanel
{
public:
    PelMidiSettingPanelKR58()
        : PlaceholderPanel ("PelMidiSettingPanelKR58", fullWidth, fullHeight)
    {
    }
};
