/*
 * Shows the current preset's impulse response level and lets the user change, import, export or
 * delete the response, keeping the widgets, UserData and the device in step. Fader moves and
 * deletions go out as control changes and are written to UserData straight away. An import takes
 * two steps: importFile sends the file and records it in pending, and the preset is switched over
 * to it only when NOTIFY_IR_UPLOADED arrives. Widgets are reloaded from UserData by refresh(),
 * which the other steps reach by posting NOTIFY_CABINET_REFRESH after they have changed the data.
 */
#include "panels/cabinet/PelCabinetPopupMenu.h"

#include "app/CommonCode.h"
#include "app/FileChoosers.h"
#include "app/UiConstants.h"
#include "panels/cabinet/CabinetTransfers.h"
#include "panels/editor/KrEditorState.h"
#include "protocol/tvb550/PelMidiTransmission.h"
#include "protocol/tvb550/UserData.h"
#include "transport/ConnectionGuard.h"
#include "transport/NotificationId.h"

namespace
{
constexpr juce::uint32 textColour = 0xff4a4a4a;
constexpr int responseNameLength = 10;
constexpr int emptyNameCount = 20;
constexpr int nameFieldBytes = 11;
constexpr int faderHoldMs = 5;
constexpr int stepHoldMs = 20;
} // namespace

PelCabinetPopupMenu::PelCabinetPopupMenu() : CabinetVeil ({ 464, 630, 498, 100 })
{
    const auto bold = fontBold.withHeight (20.0f).boldened();
    const auto plain = fontPlain.withHeight (18.0f);
    addCaption ("levelLabel", "Level", { 472, 686, 118, 23 }, bold, juce::Colour (textColour), juce::Justification::centred);
    addCaption ("titleLabel", "IR", { 472, 646, 118, 23 }, bold, juce::Colour (textColour), juce::Justification::centred);
    addLabel ("levelMinLabel", TRANS ("-20dB"), { 592, 708, 50, 18 }, plain, juce::Colour (textColour), juce::Justification::centred);
    addLabel ("levelMidLabel", TRANS ("0dB"), { 729, 708, 50, 18 }, plain, juce::Colour (textColour), juce::Justification::centred);
    addLabel ("levelMaxLabel", TRANS ("20dB"), { 863, 708, 50, 18 }, plain, juce::Colour (textColour), juce::Justification::centred);

    fader = &own ("levelFader", std::make_unique<PelIRFaderComponent>());
    fader->setTopLeftPosition (609, 687);
    // Fader steps are whole decibels offset by neutralLevel: 0 is -20 dB, 20 is 0 dB and 40 is 20
    // dB.
    fader->setRange (0, maxLevel, 1);
    fader->addListener (this);
    valueLabel = &addLabel ("levelValueLabel", TRANS ("0dB"), { 889, 687, 50, 18 }, plain, juce::Colour (textColour),
                            juce::Justification::centredRight);

    // The order must match ButtonIndex, because buttonClicked and refresh() pick buttons by those
    // indices.
    static const char* const names[] = { "Import", "Export", "Delete" };
    const auto suffix = CommonCode::getInstance()->getLanguageImageSuffix();
    for (int i = 0; i < 3; ++i)
    {
        const juce::String base = juce::String ("UI_Button_") + names[i];
        auto& b = own (juce::String (names[i]).toLowerCase() + "Button", std::make_unique<PelButtonLanguage> (juce::String()));
        b.setImageNames (base + "_N", base + "_O", base + "_D", suffix);
        b.setBounds (594 + 123 * i, 642, 111, 30);
        b.addListener (this);
        buttons[(size_t) i] = &b;
    }
    // Needs the fader, the value label and all three buttons in place, as it dereferences them.
    refresh();
    registerCaptions();
}

// The widgets belong to the base class and outlive this part of the object, so they must drop
// their pointers to it here.
PelCabinetPopupMenu::~PelCabinetPopupMenu()
{
    fader->removeListener (this);
    for (auto* b : buttons)
        b->removeListener (this);
}

juce::String PelCabinetPopupMenu::levelText (int value)
{
    // Held to the range first, then shifted: 27 gives "7dB", 0 gives "-20dB", and 55 is cut to 40
    // and gives "20dB".
    return juce::String (juce::jlimit (0, maxLevel, value) - neutralLevel) + "dB";
}

juce::String PelCabinetPopupMenu::responseName (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const int dot = fileName.lastIndexOfChar ('.');
    // "Room.v2.wav" gives the stem "Room.v2"; a name without a dot gives an empty stem. The cut to
    // ten comes after the filter, so characters it removes do not use up the length.
    const auto stem = dot < 0 ? juce::String() : fileName.substring (0, dot);
    return CommonCode::filterFileNameCharacters (stem).substring (0, responseNameLength);
}

void PelCabinetPopupMenu::setVisible (bool shouldBeVisible)
{
    juce::Component::setVisible (shouldBeVisible);
    // Posted on hiding as well as on showing; the handler answers with refresh(), so the page
    // picks up changes made to UserData meanwhile.
    post (NOTIFY_CABINET_REFRESH);
    if (shouldBeVisible)
        post (NOTIFY_LANGUAGE_CHANGED);
}

void PelCabinetPopupMenu::showLevel()
{
    // Reads the fader, so callers must set its value first.
    valueLabel->setText (levelText (fader->getValue()), juce::dontSendNotification);
}

void PelCabinetPopupMenu::refresh()
{
    auto& s = *UserData::getInstance();
    // Without a valid response name there is nothing to adjust, export or delete, so only Import
    // stays enabled.
    const bool valid = s.isCurrentPresetShortNameValid();
    fader->setEditable (valid);
    buttons[exportIndex]->setEnabled (valid);
    buttons[deleteIndex]->setEnabled (valid);
    fader->setValue (s.getCurrentPresetCabLevel(), false);
    showLevel();
}

void PelCabinetPopupMenu::irFaderValueChanged (PelIRFaderComponent* f)
{
    if (f != fader)
        return;
    const int v = juce::jlimit (0, maxLevel, fader->getValue());
    showLevel();
    krstate::sendControlChange (levelController, v, faderHoldMs);
    UserData::getInstance()->setCurrentPresetCabLevel (v);
}

void PelCabinetPopupMenu::buttonClicked (juce::Button* button)
{
    auto& s = *UserData::getInstance();
    if (button == buttons[importIndex])
    {
        FileChoosers::chooseFileToOpen (TRANS ("Choose a wav file to load."), juce::File (CommonCode::getInstance()->getText()),
                                        "*.wav", ConnectionGuard().bind ([safe = juce::Component::SafePointer<PelCabinetPopupMenu> (this)] (const juce::File& f) {
                                            // The page may be gone by the time a file is chosen,
                                            // and an empty File means the choice was cancelled.
                                            if (safe != nullptr && f != juce::File())
                                                safe->importFile (f);
                                        }));
    }
    else if (button == buttons[exportIndex])
    {
        PelMidiTransmission::getInstance()->getIR ({}, s.getCurrentPresetIndex());
    }
    else if (button == buttons[deleteIndex])
    {
        // Without a device the preset would lose its response here only: refused, and said.
        if (! cabinettransfers::deviceConnected())
        {
            tellNotConfirmed();
            return;
        }
        krstate::sendControlChange (deleteController, 0, stepHoldMs);
        // The first byte takes emptyNameCount and the remaining ten are zero.
        uint8_t empty[nameFieldBytes] = { (uint8_t) emptyNameCount };
        s.setCurrentPresetShortName (empty);
        s.setCurrentPresetCabLevel (neutralLevel);
        // The editor drops the deleted response's name from the cabinet at once.
        post (NOTIFY_IR_NAME_CHANGED);
        // Posted after the name and level have been reset, so that refresh() reads the new values.
        post (NOTIFY_CABINET_REFRESH);
    }
}

void PelCabinetPopupMenu::importFile (const juce::File& file)
{
    CommonCode::getInstance()->setText (file.getParentDirectory().getFullPathName());
    // A new import replaces whatever an earlier one left waiting.
    pending.reset();

    // Taken once and kept with the import, because the user may change presets before the upload
    // is done.
    const int preset = UserData::getInstance()->getCurrentPresetIndex();
    juce::String error;
    PelMidiTransmission::getInstance()->importIR (error, {}, preset, file);
    // A refused import leaves pending empty, so a later NOTIFY_IR_UPLOADED changes nothing here.
    if (! importAccepted (error, file))
        return;

    pending = std::make_unique<PendingImport>();
    pending->name = responseName (file);
    pending->preset = preset;
}

void PelCabinetPopupMenu::handleNotification (int id, void* data, int size)
{
    if (id == NOTIFY_CABINET_REFRESH)
    {
        refresh();
    }
    else if (id == NOTIFY_MIDI_CC_RECEIVED && data != nullptr && size >= (int) sizeof (int))
    {
        // The controller sits in the second byte and the value in the lowest: 18201 is 71 * 256 +
        // 25, so the fader goes to 25 and the text to "5dB".
        const int n = *static_cast<const int*> (data);
        if (((n >> 8) & 0xFF) == levelController)
        {
            fader->setValue (n & 0xFF, false);
            showLevel();
        }
    }
    else if (id == NOTIFY_IR_UPLOADED && pending != nullptr)
    {
        // Only this pop-up's own upload, and only for the preset it was sent for.
        const auto done = std::move (pending);
        auto& s = *UserData::getInstance();
        CommonCode::getInstance()->showHints (HINT_IR_UPDATE);
        // The setters below act on the current preset. If the import was sent for preset 3 and
        // preset 5 is now current, the hint is shown but nothing is applied. pending is already
        // empty, so a repeated notification does nothing.
        if (s.getCurrentPresetIndex() != done->preset)
            return;

        s.setCurrentPresetCabLevel (neutralLevel);
        s.setModuleState (cabinetModule, userIRSetting);
        s.setSelectedModule (cabinetModule);
        PelMidiTransmission::getInstance()->setPresetName (done->name, done->preset, true);
        // These three messages give the device what the UserData setters above stored: level 20,
        // module 9 selected, and the cabinet set to 100, the user response.
        krstate::sendControlChange (levelController, neutralLevel, stepHoldMs);
        krstate::sendControlChange (selectController, cabinetModule, stepHoldMs);
        krstate::sendControlChange (cabinetController, userIRSetting, stepHoldMs);
        post (NOTIFY_CABINET_REFRESH);
    }
}
