/*
 * Describes six models' settings pages as tables of positioned controls, which SettingsPage walks
 * from top to bottom to create its components. Each accessor fills one Profile in a function-local
 * static and hands it out as a const reference, so the pointers find() gives into the rows stay
 * valid. Both KR58 models share makeKr58(), KR580MK2 and KR212 share micRows(), and the other two
 * list their rows in place. A row doesn't name its widget type: kindOf() derives that from the id.
 * Coordinates are pixels on the page, used unscaled.
 */
#include "panels/settings/SettingsLayout.h"

namespace settingslayout
{
// Decides which widget SettingsPage::create() makes, and so how it reads a row's key: a label
// shows it as text, an icon or picture loads it as an image, and a button adds state suffixes to
// it.
Kind kindOf (Ctl id) noexcept
{
    switch (id)
    {
        case Ctl::dialogArea: return Kind::area;
        case Ctl::routingPicture: return Kind::picture;
        case Ctl::reampToggle:
        case Ctl::normalToggle:
        case Ctl::dryOutToggle:
        case Ctl::straightToggle:
        case Ctl::roundToggle:
        case Ctl::loopbackToggle:
        case Ctl::wetSyncToggle:
        case Ctl::outputPair12Toggle:
        case Ctl::outputPair34Toggle: return Kind::toggle;
        case Ctl::recordingSlider:
        case Ctl::playbackSlider: return Kind::slider;
        case Ctl::dryWetKnob:
        case Ctl::micVolumeKnob:
        case Ctl::gateThresholdKnob:
        case Ctl::gateDecayKnob:
        case Ctl::auxInVolumeKnob: return Kind::knob;
        case Ctl::customMidiIcon:
        case Ctl::bootPictureIcon:
        case Ctl::resetIcon: return Kind::icon;
        case Ctl::languageBox: return Kind::combo;
        case Ctl::cancelButton:
        case Ctl::okButton:
        case Ctl::midiButton: return Kind::button;
        // A new caption needs no case, but any other new widget does: without one it would be
        // built as a juce::Label, and typed lookups such as SettingsPage::toggle() would give null
        // for it.
        default: return Kind::label;
    }
}

// Gives the address of the first match inside the rows vector. An id should occur once per table:
// a second row would never be found here, while in SettingsPage::create() its component would take
// the first one's slot.
const Row* Profile::find (Ctl id) const noexcept
{
    for (const auto& r : rows)
        if (r.id == id)
            return &r;
    return nullptr;
}

namespace
{
using F = Font;
using A = Align;

// The routing choices left of the routing picture (x 419) take the room up to it, so that
// long translations ("Trockenausgang", "Réamplification") show whole.
constexpr int routingLabelWidth = 155;

// The name pointer is stored as it is, so it must outlive the profile, as the string literals
// passed by the two accessors do.
Profile makeKr58 (const char* name)
{
    // The values fill Profile by position. Five bools stand side by side, so swapping two still
    // compiles; here hasRouting alone is true. In a Row, trailing members left out keep their
    // defaults, which is why the CPU labels spell out A::left to reach hidden. Normal is only 80
    // wide, ending at 258 + 80 = 338, because the Dry/Wet knob stands at x 358. Reamp and Dry Out
    // end at 258 + 155 = 413, short of the picture at 419.
    return { name, Family::kr58, 100, { 178, 53, 625, 630 }, { 102, 216, 458, 510 }, 207, 567,
             true, false, false, false, false,
             {
                 { Ctl::dialogArea, 178, 54, 625, 630 },
                 { Ctl::recordingValue, 700, 135, 60, 25, "", F::value },
                 { Ctl::playbackValue, 700, 170, 60, 25, "", F::value },
                 { Ctl::reampToggle, 222, 321, 19, 19 },
                 { Ctl::normalToggle, 222, 266, 19, 19 },
                 { Ctl::dryOutToggle, 222, 396, 19, 19 },
                 { Ctl::straightToggle, 537, 472, 19, 19 },
                 { Ctl::roundToggle, 662, 472, 19, 19 },
                 { Ctl::title, 390, 65, 200, 24, "Settings", F::title, A::centre },
                 { Ctl::usbSettings, 204, 107, 200, 18, "USB Settings", F::heading },
                 { Ctl::recordingLevel, 258, 140, 150, 18, "Recording Level", F::item },
                 { Ctl::playbackLevel, 258, 177, 150, 18, "Playback Level", F::item },
                 { Ctl::routingMode, 204, 222, 200, 18, "Routing Mode", F::heading },
                 { Ctl::normalLabel, 258, 267, 80, 18, "Normal", F::heading },
                 { Ctl::reampLabel, 258, 322, routingLabelWidth, 18, "Reamp", F::heading },
                 { Ctl::dryOutLabel, 258, 397, routingLabelWidth, 18, "Dry Out", F::heading },
                 { Ctl::knobControl, 204, 464, 190, 18, "Knob Control", F::heading },
                 { Ctl::straightLabel, 400, 473, 133, 18, "Straight", F::item, A::right },
                 { Ctl::roundLabel, 578, 473, 80, 18, "Round", F::item, A::right },
                 { Ctl::resetLabel, 250, 570, 260, 45, "Setting Reset To Default", F::heading },
                 { Ctl::recordingSlider, 416, 140, 280, 18 },
                 { Ctl::playbackSlider, 416, 175, 280, 18 },
                 { Ctl::bootPictureLabel, 250, 549, 280, 18, "Custom Boot Up Picture", F::heading },
                 { Ctl::customMidiLabel, 250, 515, 280, 18, "Custom MIDI", F::heading },
                 { Ctl::customMidiIcon, 220, 515, 20, 20, "Setting_Image_Icon_2_png" },
                 { Ctl::bootPictureIcon, 220, 549, 20, 20, "Setting_Image_Icon_1_png" },
                 { Ctl::resetIcon, 220, 583, 20, 20, "Setting_Image_Icon_3_png" },
                 { Ctl::versionLabel, 250, 617, 256, 18, "Version", F::item },
                 { Ctl::firmwareLabel, 250, 651, 256, 18, "Firmware", F::item },
                 { Ctl::cpu1Label, 514, 593, 120, 18, "Cpu1", F::item, A::left, true },
                 { Ctl::cpu2Label, 653, 593, 120, 18, "Cpu2", F::item, A::left, true },
                 { Ctl::loopbackToggle, 222, 286, 19, 19 },
                 { Ctl::loopbackLabel, 258, 287, 80, 18, "Loopback", F::item },
                 { Ctl::wetSyncToggle, 222, 416, 19, 19 },
                 { Ctl::wetSyncLabel, 258, 417, 158, 18, "Wet Sync in Input 3/4", F::small },
                 { Ctl::outputPair12Toggle, 222, 341, 19, 19 },
                 { Ctl::outputPair12Label, 258, 342, 158, 18, "Input 1/2 - Output 1/2", F::small },
                 { Ctl::outputPair34Toggle, 222, 361, 19, 19 },
                 { Ctl::outputPair34Label, 258, 362, 158, 18, "Input 1/2 - Output 3/4", F::small },
                 { Ctl::dryWetKnob, 358, 263, 30, 30 },
                 { Ctl::dryWetLabel, 338, 294, 70, 20, "Dry/Wet", F::item, A::centre },
                 { Ctl::languageLabel, 546, 515, 120, 18, "Language", F::heading },
                 { Ctl::languageBox, 590, 540, 150, 24 },
                 { Ctl::cancelButton, 514, 641, 124, 33, "UI_Button_Cancel" },
                 { Ctl::okButton, 653, 641, 124, 33, "UI_Button_OK" },
                 { Ctl::routingPicture, 419, 257, 326, 177, "Setting_Image2_1" },
             } };
}

/** The KR580MK2 page; KR212 takes it with its differences. */
std::vector<Row> micRows (bool routing)
{
    // Rows both models have at the same places; those that depend on routing are appended below.
    // The reset label is 45 high with vertically centred text, which brings it level with its
    // icon: 577 + 22.5 = 599.5 against 590 + 10 = 600.
    std::vector<Row> rows {
        { Ctl::dialogArea, 178, 100, 625, 530 },
        { Ctl::recordingValue, 700, 174, 60, 25, "", F::value },
        { Ctl::playbackValue, 700, 209, 60, 25, "", F::value },
        { Ctl::straightToggle, 537, 450, 19, 19 },
        { Ctl::roundToggle, 662, 450, 19, 19 },
        { Ctl::title, 390, 108, 200, 24, "Settings", F::title, A::centre },
        { Ctl::usbSettings, 204, 146, 200, 18, "USB Settings", F::heading },
        { Ctl::recordingLevel, 258, 179, 150, 18, "Recording Level", F::item },
        { Ctl::playbackLevel, 258, 216, 150, 18, "Playback Level", F::item },
        { Ctl::knobControl, 204, 442, 190, 18, "Knob Control", F::heading },
        { Ctl::straightLabel, 400, 451, 133, 18, "Straight", F::item, A::right },
        { Ctl::roundLabel, 578, 451, 80, 18, "Round", F::item, A::right },
        { Ctl::resetLabel, 250, 577, 250, 45, "Setting Reset To Default", F::heading },
        { Ctl::recordingSlider, 416, 179, 280, 18 },
        { Ctl::playbackSlider, 416, 214, 280, 18 },
        { Ctl::resetIcon, 220, 590, 20, 20, "Setting_Image_Icon_3_png" },
        { Ctl::versionLabel, 220, 509, 256, 18, "Version", F::item },
        { Ctl::firmwareLabel, 220, 544, 256, 18, "Firmware", F::item },
        { Ctl::languageLabel, 506, 509, 120, 18, "Language", F::heading },
        { Ctl::languageBox, 550, 543, 150, 24 },
        { Ctl::cancelButton, 514, 586, 124, 33, "UI_Button_Cancel" },
        { Ctl::okButton, 653, 586, 124, 33, "UI_Button_OK" },
        { Ctl::midiButton, 416, 384, 124, 33, "UI_Button_List" },
        { Ctl::midiLabel, 204, 367, 200, 18, "MIDI", F::heading },
    };

    // The knob captions are 60 wide around the knob's centre so that neighbours do not overlap.
    // "Noise Gate" sits under the "Microphone Settings" heading: a few pixels lower than the
    // heading's row allows, so the heading's descenders do not touch it.
    constexpr int noiseGateY = 276;
    // The inset turns a labelX value into the caption's left edge: 185 + 30 = 215, so the first
    // caption spans 215 to 275, centred on 245 like its knob at 230 + 15. The second starts at
    // 275, so a wider caption would overlap its neighbour.
    constexpr int knobLabelWidth = 60, knobLabelInset = 30;
    // The entries are volume, threshold, decay and AUX IN. A knob and its caption share an index,
    // so both arrays have to be changed together.
    const int knobX[] = { 230, 290, 350, 452 }, labelX[] = { 185, 245, 307, 407 };
    // On KR212 the three microphone knobs and captions sit 25 further right, and the AUX IN pair
    // 59 further right.
    const int knob212X[] = { 255, 315, 375, 511 }, label212X[] = { 210, 270, 332, 466 };
    const auto* kx = routing ? knobX : knob212X;
    const auto* lx = routing ? labelX : label212X;
    // Noise Gate is centred between the threshold and decay knobs: 275 + 60 = 335 lies midway
    // between 305 and 365, and on KR212 300 + 60 = 360 between 330 and 390. Its bottom edge, 276 +
    // 18 = 294, is two pixels above the knobs.
    const Row more[] = {
        { Ctl::micVolumeKnob, kx[0], 296, 30, 30 },
        { Ctl::gateThresholdKnob, kx[1], 296, 30, 30 },
        { Ctl::gateDecayKnob, kx[2], 296, 30, 30 },
        { Ctl::micVolumeLabel, lx[0] + knobLabelInset, 335, knobLabelWidth, 18, "Volume", F::item, A::centre },
        { Ctl::gateThresholdLabel, lx[1] + knobLabelInset, 335, knobLabelWidth, 18, "Thre", F::item, A::centre },
        { Ctl::gateDecayLabel, lx[2] + knobLabelInset, 335, knobLabelWidth, 18, "Decay", F::item, A::centre },
        { Ctl::noiseGateLabel, routing ? 275 : 300, noiseGateY, 120, 18, "Noise Gate", F::item, A::centre },
        { Ctl::auxInVolumeKnob, kx[3], 296, 30, 30 },
        { Ctl::auxInVolumeLabel, lx[3] + knobLabelInset, 335, knobLabelWidth, 18, "Volume", F::item, A::centre },
        { Ctl::micSettingsLabel, 200, 252, 200, 18, "Microphone Settings", F::heading },
        { Ctl::auxInLabel, routing ? 411 : 456, 253, 115, 18, "AUX IN", F::heading },
    };
    // The rows are copied, and their keys point to string literals, so nothing refers to the local
    // arrays after the return.
    rows.insert (rows.end(), std::begin (more), std::end (more));

    // This flag has to agree with hasRouting in the profile that takes the rows: true for
    // KR580MK2, false for KR212.
    if (routing)
    {
        // The three choices stand 30 pixels apart, with Loopback beside Normal. Normal's caption
        // is therefore 58 wide: 610 + 58 = 668 stops just before the Loopback toggle at 670.
        const Row routingRows[] = {
            { Ctl::reampToggle, 574, 307, 19, 19 },
            { Ctl::normalToggle, 574, 277, 19, 19 },
            { Ctl::dryOutToggle, 574, 337, 19, 19 },
            { Ctl::normalLabel, 610, 278, 58, 18, "Normal", F::item },
            { Ctl::reampLabel, 610, 308, 150, 18, "Reamp", F::item },
            { Ctl::dryOutLabel, 610, 338, 150, 18, "Dry Out", F::item },
            { Ctl::loopbackToggle, 670, 277, 19, 19 },
            { Ctl::loopbackLabel, 706, 278, 92, 18, "Loopback", F::item },
            { Ctl::routingMode, 530, 253, 200, 18, "Routing Mode", F::heading },
        };
        rows.insert (rows.end(), std::begin (routingRows), std::end (routingRows));
    }
    else
    {
        // The normal, reamp and dry out ids are left out altogether, so on this page isOn()
        // reports them as off, and setOn() and setShown() do nothing for them.
        const Row loopbackRows[] = {
            { Ctl::loopbackToggle, 636, 304, 19, 19 },
            { Ctl::loopbackLabel, 672, 304, 80, 18, "Loopback", F::item },
            { Ctl::routingMode, 612, 253, 180, 18, "Routing Mode", F::heading },
        };
        rows.insert (rows.end(), std::begin (loopbackRows), std::end (loopbackRows));
    }
    return rows;
}
} // namespace

// The profile is built on the first call, and C++ runs that initialisation once even if several
// threads arrive together. Later calls give the same object.
const Profile& kr58Profile()
{
    static const Profile p = makeKr58 ("KR58");
    return p;
}

const Profile& kr58Mk2Profile()
{
    static const Profile p = makeKr58 ("KR58MK2");
    return p;
}

const Profile& kr580Mk2Profile()
{
    // The flags set are hasRouting, hasMicKnobs and loopbackOnlyWithNormal. Separators may come in
    // any order, since paint() draws each on its own. The box is what paint() fills and the
    // dialogArea row is what mouseUp() tests, so moving one means moving the other.
    static const Profile p { "KR580MK2", Family::mic, 100, { 178, 101, 625, 530 }, { 360, 437, 503, 140, 249 }, 207, 567,
                             true, true, false, false, true, micRows (true) };
    return p;
}

const Profile& kr212Profile()
{
    // Box and separators repeat those of KR580MK2 because micRows() places the common rows alike;
    // a shift has to be made in both accessors and in micRows(). Only hasMicKnobs is set.
    static const Profile p { "KR212", Family::mic, 100, { 178, 101, 625, 530 }, { 360, 437, 503, 140, 249 }, 207, 567,
                             false, true, false, false, false, micRows (false) };
    return p;
}

const Profile& kr916Profile()
{
    // The family doesn't tell whether microphone knobs exist: this is Family::mic, yet hasMicKnobs
    // is false and the table has no knob rows. The other four flags are true. Unlike in the KR58
    // table, the CPU labels are visible: Cpu1 spans 220 to 340 and Cpu2 starts at 361.
    static const Profile p {
        "KR916", Family::mic, 100, { 178, 51, 625, 635 }, { 98, 259, 501, 552, 199 }, 207, 567,
        true, false, true, true, true,
        {
            { Ctl::dialogArea, 178, 51, 625, 635 },
            { Ctl::recordingValue, 700, 130, 60, 25, "", F::value },
            { Ctl::playbackValue, 700, 165, 60, 25, "", F::value },
            { Ctl::routingPicture, 419, 298, 326, 177, "Setting_Image2" },
            { Ctl::reampToggle, 222, 387, 19, 19 },
            { Ctl::normalToggle, 222, 317, 19, 19 },
            { Ctl::dryOutToggle, 222, 452, 19, 19 },
            { Ctl::straightToggle, 537, 513, 19, 19 },
            { Ctl::roundToggle, 662, 513, 19, 19 },
            { Ctl::title, 390, 57, 200, 24, "Settings", F::title, A::centre },
            { Ctl::usbSettings, 204, 102, 200, 18, "USB Settings", F::heading },
            { Ctl::recordingLevel, 258, 135, 150, 18, "Recording Level", F::item },
            { Ctl::playbackLevel, 258, 172, 150, 18, "Playback Level", F::item },
            { Ctl::routingMode, 204, 263, 200, 18, "Routing Mode", F::heading },
            { Ctl::normalLabel, 258, 318, 80, 18, "Normal", F::heading },
            { Ctl::reampLabel, 258, 388, routingLabelWidth, 18, "Reamp", F::heading },
            { Ctl::dryOutLabel, 258, 453, routingLabelWidth, 18, "Dry Out", F::heading },
            { Ctl::knobControl, 204, 505, 190, 18, "Knob Control", F::heading },
            { Ctl::straightLabel, 400, 514, 133, 18, "Straight", F::item, A::right },
            { Ctl::roundLabel, 578, 514, 80, 18, "Round", F::item, A::right },
            { Ctl::resetLabel, 250, 637, 250, 45, "Setting Reset To Default", F::heading },
            { Ctl::recordingSlider, 416, 135, 280, 18 },
            { Ctl::playbackSlider, 416, 170, 280, 18 },
            { Ctl::resetIcon, 220, 651, 20, 20, "Setting_Image_Icon_3_png" },
            { Ctl::versionLabel, 220, 556, 160, 18, "Version", F::item },
            { Ctl::firmwareLabel, 220, 586, 256, 18, "Firmware", F::item },
            { Ctl::cpu1Label, 220, 617, 120, 18, "Cpu1", F::item },
            { Ctl::cpu2Label, 361, 617, 120, 18, "Cpu2", F::item },
            { Ctl::loopbackToggle, 222, 342, 19, 19 },
            { Ctl::loopbackLabel, 258, 343, 80, 18, "Loopback", F::item },
            { Ctl::languageLabel, 506, 556, 120, 18, "Language", F::heading },
            { Ctl::languageBox, 550, 590, 150, 24 },
            { Ctl::cancelButton, 514, 633, 124, 33, "UI_Button_Cancel" },
            { Ctl::okButton, 653, 633, 124, 33, "UI_Button_OK" },
            { Ctl::midiButton, 416, 220, 124, 33, "UI_Button_List" },
            { Ctl::midiLabel, 204, 203, 200, 18, "MIDI", F::heading },
        }
    };
    return p;
}

const Profile& tvb550Profile()
{
    // The 24 is both the top of the slider range and the value SettingsPage::showLevel() compares
    // with to pick levelText24(); any other maximum gets levelText100(). Routing captions stand
    // left of their toggles here: 225 + 100 = 325 ends one pixel before the toggles at 326, so
    // routingLabelWidth would be too wide. There are no firmware or CPU rows, and setValueTexts()
    // skips those labels.
    static const Profile p {
        "TVB550", Family::tvb550, 24, { 178, 105, 625, 525 }, { 147, 263, 480, 530 }, 205, 570,
        true, false, false, false, false,
        {
            { Ctl::dialogArea, 178, 104, 625, 525 },
            { Ctl::recordingValue, 700, 180, 60, 25, "", F::value },
            { Ctl::playbackValue, 700, 215, 60, 25, "", F::value },
            { Ctl::routingPicture, 419, 284, 326, 177, "Setting_Image2" },
            { Ctl::reampToggle, 326, 378, 19, 19 },
            { Ctl::normalToggle, 326, 311, 19, 19 },
            { Ctl::dryOutToggle, 326, 443, 19, 19 },
            { Ctl::straightToggle, 537, 493, 19, 19 },
            { Ctl::roundToggle, 662, 493, 19, 19 },
            { Ctl::title, 390, 112, 200, 24, "Settings", F::title, A::centre },
            { Ctl::usbSettings, 204, 152, 200, 18, "USB Settings", F::heading },
            { Ctl::recordingLevel, 225, 185, 160, 18, "Recording Level", F::item },
            { Ctl::playbackLevel, 225, 222, 160, 18, "Playback Level", F::item },
            { Ctl::routingMode, 204, 267, 200, 18, "Routing Mode", F::heading },
            { Ctl::normalLabel, 225, 312, 100, 18, "Normal", F::heading },
            { Ctl::reampLabel, 225, 379, 100, 18, "Reamp", F::heading },
            { Ctl::dryOutLabel, 225, 444, 100, 18, "Dry Out", F::heading },
            { Ctl::knobControl, 204, 485, 190, 18, "Knob Control", F::heading },
            { Ctl::straightLabel, 400, 494, 133, 18, "Straight", F::item, A::right },
            { Ctl::roundLabel, 578, 494, 80, 18, "Round", F::item, A::right },
            { Ctl::resetLabel, 204, 579, 300, 45, "RESET TO DEFAULT", F::heading },
            { Ctl::recordingSlider, 416, 185, 280, 18 },
            { Ctl::playbackSlider, 416, 220, 280, 18 },
            { Ctl::versionLabel, 545, 550, 200, 24, "Version", F::item },
            { Ctl::loopbackToggle, 326, 338, 19, 19 },
            { Ctl::loopbackLabel, 225, 340, 100, 18, "Loopback", F::item },
            { Ctl::languageLabel, 204, 535, 120, 18, "Language", F::heading },
            { Ctl::languageBox, 326, 550, 150, 24 },
            { Ctl::cancelButton, 514, 585, 124, 33, "UI_Button_Cancel" },
            { Ctl::okButton, 653, 585, 124, 33, "UI_Button_OK" },
        }
    };
    return p;
}
} // namespace settingslayout
