#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The settings pages as data: which controls a model's page has, where, with which text
    key and font. One page design (SettingsPage) builds any of them. */
namespace settingslayout
{
/** Every control a settings page may have. */
enum class Ctl
{
    dialogArea,
    recordingValue,
    playbackValue,
    routingPicture,
    reampToggle,
    normalToggle,
    dryOutToggle,
    straightToggle,
    roundToggle,
    title,
    usbSettings,
    recordingLevel,
    playbackLevel,
    routingMode,
    normalLabel,
    reampLabel,
    dryOutLabel,
    knobControl,
    straightLabel,
    roundLabel,
    resetLabel,
    recordingSlider,
    playbackSlider,
    bootPictureLabel,
    customMidiLabel,
    customMidiIcon,
    bootPictureIcon,
    resetIcon,
    versionLabel,
    firmwareLabel,
    cpu1Label,
    cpu2Label,
    loopbackToggle,
    loopbackLabel,
    wetSyncToggle,
    wetSyncLabel,
    outputPair12Toggle,
    outputPair12Label,
    outputPair34Toggle,
    outputPair34Label,
    dryWetKnob,
    dryWetLabel,
    languageLabel,
    languageBox,
    cancelButton,
    okButton,
    midiButton,
    midiLabel,
    micVolumeKnob,
    gateThresholdKnob,
    gateDecayKnob,
    micVolumeLabel,
    gateThresholdLabel,
    gateDecayLabel,
    noiseGateLabel,
    auxInVolumeKnob,
    auxInVolumeLabel,
    micSettingsLabel,
    auxInLabel,
    count
};

/** What kind of widget a control is. */
enum class Kind
{
    area,
    label,
    toggle,
    slider,
    knob,
    icon,
    picture,
    combo,
    button
};

/** The widget kind of a control. */
Kind kindOf (Ctl id) noexcept;

/** Fonts of the labels: bold 24, bold 20, plain 18, plain 16 (the long KR58 routing
    options), plain 14. */
enum class Font
{
    none,
    title,
    heading,
    item,
    small,
    value
};

enum class Align
{
    left,
    centre,
    right
};

/** One control of one model's page. Labels carry their language key; the hidden ones
    (CPU labels of the KR58 line) are built but not shown. */
struct Row
{
    Ctl id;
    int x, y, w, h;
    const char* key = "";
    Font font = Font::none;
    Align align = Align::left;
    bool hidden = false;
};

/** How a family of pages talks to its device. */
enum class Family
{
    kr58,   ///< KR58, KR58MK2: system block, faders and knob coalesced by a 100 ms timer
    mic,    ///< KR212, KR580MK2, KR916: control changes from the controller table
    tvb550  ///< TVB-550: control changes 67, 68, 69, device state written by OK only
};

/** A model's page: its rows in creation (and z) order and the box it draws. */
struct Profile
{
    const char* name;
    Family family;
    int levelMax;                    ///< 100, or 24 on the TVB-550
    juce::Rectangle<int> box;        ///< the white dialog box
    std::vector<int> separatorYs;
    int separatorX, separatorWidth;
    bool hasRouting;                 ///< normal / reamp / dry out toggles
    bool hasMicKnobs;                ///< microphone and AUX IN knobs
    bool slidersSendBlock;           ///< KR916: every level move sends the whole block
    bool pollsCpu;                   ///< KR916: CPU loads every second
    bool loopbackOnlyWithNormal;     ///< loopback hidden unless Normal
    std::vector<Row> rows;

    /** The row of a control, or null when the model has none. */
    const Row* find (Ctl id) const noexcept;
};

const Profile& kr58Profile();
const Profile& kr58Mk2Profile();
const Profile& kr212Profile();
const Profile& kr580Mk2Profile();
const Profile& kr916Profile();
const Profile& tvb550Profile();
} // namespace settingslayout
