#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 save dialog ("Save Preset").
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetSavePanelKR58MK2 : public PlaceholderPanel
{
public:
    PelPresetSavePanelKR58MK2()
        : PlaceholderPanel ("PelPresetSavePanelKR58MK2", fullWidth, fullHeight)
    {
    }

    /** The slot the current preset will be saved to. */
    void setPresetIndex (int index) { presetIndex = static_cast<juce::int16> (index); }

    /** The slot given with setPresetIndex. */
    int getPresetIndex() const noexcept { return presetIndex; }

private:
    juce::int16 presetIndex = 0;
};
