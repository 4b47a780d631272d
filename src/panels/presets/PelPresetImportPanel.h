#pragma once

#include "panels/PlaceholderPanel.h"

/** The TVB-550 slot chooser for a single-preset file chosen with the toolbar's Import button; it imports the file and removes itself.
    Placeholder: the shell creates and places it; its content comes later. */
class PelPresetImportPanel : public PlaceholderPanel
{
public:
    explicit PelPresetImportPanel (const juce::File& presetFile)
        : PlaceholderPanel ("PelPresetImportPanel", fullWidth, fullHeight), file (presetFile)
    {
    }

    /** The preset file to import. */
    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};
