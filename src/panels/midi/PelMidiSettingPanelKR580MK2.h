#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR580MK2 MIDI controller assignment overlay.
    Placeholder: the shell creates and places it; its content comes later. */
class PelMidiSettingPanelKR580MK2 : public PlaceholderPanel
{
public:
    PelMidiSettingPanelKR580MK2()
        : PlaceholderPanel ("PelMidiSettingPanelKR580MK2", fullWidth, fullHeight)
    {
    }
};
