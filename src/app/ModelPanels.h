#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Which panel class the shell creates for each model.

    One row per model holds a maker for every panel the main window, the toolbar and
    CommonCode create; a maker is null where the model has no such panel. The shell decides
    when to create what (and for which device types); the row only says which class. A
    panel's own issue replaces its class's content and leaves this table alone, unless the
    class's constructor changes.

    Message thread.
*/
struct ModelPanels
{
    using Make = std::unique_ptr<juce::Component> (*)();
    using MakeForFile = std::unique_ptr<juce::Component> (*) (const juce::File& presetFile);
    using MakeForSlot = std::unique_ptr<juce::Component> (*) (int presetIndex);
    using Act = bool (*) (juce::Component& panel);

    int deviceType;

    // Main window
    Make editor;             ///< signal-chain editor
    Make sideList;           ///< preset side list

    // Toolbar panels
    Make settings;
    Make presetChooser;
    Make presetExport;
    Make presetSaveAs;
    Make presetSaveSelect;
    Make pedal;
    Make drumLoop;
    Make modelImport;
    MakeForFile presetImport;   ///< slot chooser for a single-preset file

    // CommonCode overlays
    MakeForSlot presetSave;     ///< the save dialog, given the target preset index
    Make restore;               ///< factory-restore progress
    Make midiSetting;           ///< MIDI controller assignment
    Make bootPicture;           ///< boot-up picture page

    /** When panel is this model's settings page: applies it and lets it close; else false. */
    Act applySettings;

    /** When panel is this model's restore overlay: shows it finished; else false. */
    Act finishRestore;
};

/** The row of a DeviceType, or nullptr. */
const ModelPanels* findModelPanels (int deviceType) noexcept;

/** The row of a DeviceType, or the TVB-550's for any type without a row (the rule of the
    toolbar and of the preset-save overlay). Never null. */
const ModelPanels& findModelPanelsOrTvb550 (int deviceType) noexcept;

/** Applies panel if it is a settings page of any model; false when it is none. */
bool applyAnySettingsPanel (juce::Component& panel);
