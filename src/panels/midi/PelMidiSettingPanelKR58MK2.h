#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 MIDI controller assignment overlay.
    Placeholder: the shell creates and places it; its content comes later. */
class PelMidiSettingPanelKR58MK2 : public PlaceholderPanel
{
public:
    PelMidiSettingPanelKR58MK2()
        : PlaceholderPanel ("PelMidiSettingPanelKR58MK2", fullWidth, fullHeight)
    {
    }
};
