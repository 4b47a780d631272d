#pragma once

#include <juce_core/juce_core.h>

#include "app/core/SharedTypes.h"

#include <array>

/** What the application shell (top window, main window) knows of each model: the port name
    that identifies it, the toolbar it gets, and which preset files its Import button takes.
    One row per model; the code asks the row, not the model name.

    Pure data and functions, any thread.
*/
struct ShellModel
{
    /** An inclusive range of file sizes in bytes. */
    struct SizeRange
    {
        juce::int64 lowest = -1;
        juce::int64 highest = -1;

        bool contains (juce::int64 size) const noexcept { return lowest >= 0 && size >= lowest && size <= highest; }
    };

    DeviceType deviceType;
    const char* portName;             ///< both port names must contain it
    int tempoLowest, tempoHighest;    ///< BPM range of the tempo label
    int presetNameLength;             ///< longest preset name the device stores
    const char* pedalHint;            ///< hint of the pedal button; nullptr hides the button
    bool hasDrumLoopButton;
    bool hasModelImportButton;
    bool hasVolumeControl;            ///< toolbar master volume
    bool saveAlwaysOffersChoice;      ///< Save offers save/save-as on any preset (else by bank)
    bool namesUsePresetCharacters;    ///< toolbar names keep only preset-name characters (else printable)
    bool sendsPresetName;             ///< a name edited in the toolbar is sent at once (else only stored)
    const char* presetFilePattern;    ///< file chooser pattern of the Import button
    std::array<SizeRange, 2> allPresetFileSizes;     ///< file sizes read as "every preset"
    std::array<SizeRange, 2> singlePresetFileSizes;  ///< file sizes read as "one preset"
};

/** Number of models the shell knows. */
inline constexpr int shellModelCount = 6;

/** The rows in identification order: "PEL KR-580V2", "PEL TVB-550", "PEL KR-58 MKII",
    "PEL KR-58", "PEL KR-916", "PEL KR-212" (the longer KR58 name is tried first, since
    "PEL KR-58" is part of it). */
const std::array<ShellModel, shellModelCount>& shellModels() noexcept;

/** The row of a DeviceType, or nullptr. */
const ShellModel* findShellModel (int deviceType) noexcept;

/** The model whose name both port names contain, taking the first of identification order
    (case-sensitive substring tests; a name only the input contains is passed over).
    nullptr when no name fits both. */
const ShellModel* identifyModel (const juce::String& inputPortName, const juce::String& outputPortName) noexcept;

/** What a chosen preset file is, by its size. */
enum class PresetFileKind
{
    none,         ///< no size of the model fits: ignored
    allPresets,   ///< every preset: goes to the protocol object's import
    onePreset     ///< one preset: opens the model's import panel
};

/** Classifies a preset file of `size` bytes for a model (by exact size; the TVB-550 by range). */
PresetFileKind classifyPresetFile (const ShellModel& model, juce::int64 size) noexcept;

/** The tempo typed into the toolbar: the text read as an integer (not a number reads as 0),
    clamped to the model's range. */
int clampToolbarTempo (const ShellModel& model, const juce::String& text);

/** The toolbar's text for a preset's tempo: the number inside the model's range, "--"
    outside it (a value the device should not hold never shows as a cut-off number). */
juce::String toolbarTempoText (const ShellModel& model, int bpm);

/** A preset name typed into the toolbar: filtered for the model, cut to its length, and the
    last accepted name when nothing is left. */
juce::String filterToolbarPresetName (const ShellModel& model, const juce::String& typed, const juce::String& lastName);

//==============================================================================
/** One zoom step of the top window. */
struct ZoomStep
{
    int index;              ///< 1 to 8
    double scale;           ///< 0.8 to 1.5
    int heightCorrection;   ///< pixels added to the scaled window height
    const char* label;      ///< "80%" to "150%"
};

/** The zoom index the window starts with (100 %). */
inline constexpr int defaultZoomIndex = 3;

/** The eight zoom steps, index 1 first. */
const std::array<ZoomStep, 8>& zoomSteps() noexcept;

/** The step of an index; an index outside 1 to 8 gives scale 1.0, correction 0 and no label. */
ZoomStep zoomStepFor (int index) noexcept;

/** Window width and height at a zoom index: base x scale and base x scale + correction,
    each truncated to whole pixels. */
struct ZoomedSize
{
    int width;
    int height;
};
ZoomedSize zoomedWindowSize (int index, int baseWidth, int baseHeight) noexcept;
