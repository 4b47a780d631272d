#pragma once

#include "panels/PlaceholderPanel.h"

/** The KR58MK2 slot chooser for a single-preset file chosen with the toolbar's Import button; it imports the file and removes itself.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetImportPanelKR58MK2 : public PlaceholderPanel
{
public:
    explicit PelPresetImportPanelKR58MK2 (const juce::File& presetFile)
        : PlaceholderPanel ("PelPresetImportPanelKR58MK2", fullWidth, fullHeight), file (presetFile)
    {
    }

    /** The preset file to import. */
    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};
