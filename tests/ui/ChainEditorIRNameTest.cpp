// The name of the preset's own impulse response, edited in the signal-chain editor: what is
// kept, what the device receives and what the stored record carries.

#include <gtest/gtest.h>

#include "app/core/ModelerConfig.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "protocol/SysexCodec.h"
#include "protocol/tvb550/UserData.h"
#include "support/sim/BusRecorder.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/Pixels.h"
#include "AmpViewSupport.h"
#include "widgets/PelImage.h"

using editortest::EditorHarness;
using editortest::editorCases;
using editortest::makeRegisteredEditor;

namespace
{
// Written to controller 9 by UserCabinet only; the tests that walk several models take the number
// from the model's ownIRType instead.
constexpr int userIRType = 20;

/** The editor with the current preset on the "USER" cabinet holding a response "Old Name",
    stored. */
struct UserCabinet
{
    explicit UserCabinet (EditorHarness& harness) : h (harness)
    {
        // The preset is put on the user cabinet before the editor is made, so the editor comes up
        // with the name already showing and no refresh has to be posted.
        auto& s = h.state();
        index = s.getCurrentPresetIndex();
        s.setCurrentPresetMidiCCValue (h.controllerAt (9), userIRType);
        s.setPresetIRName (index, "Old Name");

        // The stored copy of the response, as the start-up download leaves it.
        IRFileRecord record {};
        // This is a copy, so the CRC and the name reach the record only through setEntry below.
        auto entry = record.getEntry();
        entry.setCrc (1);
        entry.setName ("Old Name");
        record.setEntry (entry);
        record.setSlot (index);
        s.writePresetIRFile (&record);

        editor = &h.makeEditor<PelInstrumentPanelKR58MK2>();
        // The cast is unchecked: irNameField must stay a juce::Label, or each test using this
        // pointer breaks.
        field = static_cast<juce::Label*> (editor->getChildByMember ("irNameField"));
    }

    // The synchronous notification runs the label's listeners before setText returns, so a test
    // can check the outcome on its next line. A juce::Label notifies only when the text differs
    // from what it holds; typing the present name again would exercise nothing.
    void type (const juce::String& text) { field->setText (text, juce::sendNotificationSync); }

    // The harness is borrowed and has to outlive this object, so each test declares it first. The
    // editor and field pointers are not owned here either.
    EditorHarness& h;
    uint8_t index = 0;
    PelInstrumentPanelKR58MK2* editor = nullptr;
    juce::Label* field = nullptr;
};

/** True when the device received an entry message (09 01) for slot n. */
bool deviceReceivedEntryFor (const EditorHarness& h, uint8_t n)
{
    // The size is tested first, so a short message is never read past its end: at least eight
    // bytes are needed before indexes 4 to 6 (command, sub-command, slot) are looked at.
    for (const auto& m : h.received())
        if (m.getRawDataSize() > 7 && m.getRawData()[4] == sysex::CMD_IR_ENTRY && m.getRawData()[5] == sysex::SUB_SET
            && m.getRawData()[6] == n)
            return true;
    return false;
}
} // namespace

TEST (ChainEditorIRName, FieldShowsTheResponseNameOnTheUserCabinet)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    UserCabinet cab (h);

    EXPECT_TRUE (cab.field->isVisible());
    // The name field takes the microphone's turn on this cabinet: one shows while the other is
    // hidden.
    EXPECT_FALSE (cab.editor->getChildByMember ("micImage")->isVisible());
    EXPECT_EQ (cab.field->getText(), "Old Name");
    EXPECT_EQ (cab.editor->getIRNameText(), "Old Name");
}

TEST (ChainEditorIRName, EditsKeepAllowedCharactersCutLongNamesAndRestoreEmptyOnes)
{
    struct Case
    {
        const char* typed;
        const char* kept;
    };
    // The rows run in order on one editor and build on each other. The 25 letters of the second
    // row are cut to 20 (a to t), and that name is what the last two rows must bring back: an
    // empty text, and one with nothing left once its forbidden characters are dropped.
    const Case cases[] = {
        { "My/IR*1", "MyIR1" },
        { "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst" },
        { "", "abcdefghijklmnopqrst" },
        { "//**", "abcdefghijklmnopqrst" },
    };

    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    UserCabinet cab (h);

    for (const auto& c : cases)
    {
        cab.type (c.typed);
        EXPECT_EQ (cab.field->getText(), c.kept) << c.typed;
        EXPECT_EQ (cab.editor->getIRNameText(), c.kept) << c.typed;
        EXPECT_EQ (h.state().getPresetIRName (cab.index), c.kept) << c.typed;
        EXPECT_EQ (h.state().readPresetIRFile (cab.index).getEntry().getName(), c.kept) << c.typed;
        // Rewriting the record for a new name must not lose the slot it was stored under.
        EXPECT_EQ (h.state().readPresetIRFile (cab.index).getSlot(), cab.index) << c.typed;
    }

    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_TRUE (deviceReceivedEntryFor (h, cab.index));
}

TEST (ChainEditorIRName, RenamingWithoutAStoredCopyWritesNoRecord)
{
    EditorHarness h (sim::krKr58Mk2());
    ASSERT_TRUE (h.connected);
    UserCabinet cab (h);

    // The neighbouring slot is a control: its file must come through the rename untouched, whether
    // or not it exists.
    const auto other = (uint8_t) (cab.index + 1);
    const auto otherFile = h.state().getPresetIRFilePath (other);
    const auto ownFile = h.state().getPresetIRFilePath (cab.index);
    // Removed after the editor was built, so the state still holds the name while the stored
    // record is gone.
    ownFile.deleteFile();
    const bool otherExisted = otherFile.existsAsFile();
    juce::MemoryBlock otherBefore;
    if (otherExisted)
        otherFile.loadFileAsData (otherBefore);

    cab.type ("Fresh");
    EXPECT_EQ (h.state().getPresetIRName (cab.index), "Fresh");
    EXPECT_FALSE (ownFile.existsAsFile()); // the next entry refresh downloads the response
    EXPECT_EQ (otherFile.existsAsFile(), otherExisted);
    juce::MemoryBlock otherAfter;
    if (otherExisted)
        otherFile.loadFileAsData (otherAfter);
    // Without a neighbour file both blocks are empty and equal; the existence check above then
    // does the work.
    EXPECT_EQ (otherAfter, otherBefore);
}

TEST (ChainEditorIRName, ATvb550CustomCabinetPresetSeenEarlierHidesNoOtherModelsName)
{
    // A TVB-550 was connected on one of its custom-cabinet presets (37): its state stays.
    constexpr int customCabinetPreset = 37;
    // A destructor does the clean-up because a failing ASSERT returns from the test early, and the
    // singleton would otherwise leak into later tests.
    struct TvbStateGone
    {
        ~TvbStateGone() { UserData::deleteInstance(); }
    } tvbStateGone;
    UserData::getInstance()->setCurrentPresetIndex (customCabinetPreset);
    // Confirms the precondition; without the custom cabinet reported here, the loop below would
    // prove nothing.
    ASSERT_TRUE (ModelerConfig::getInstance()->isCustomCabinet());

    for (const auto& c : editorCases)
    {
        const auto model = c.make();
        EditorHarness h (model, 7, c.kr58Layout);
        ASSERT_TRUE (h.connected) << model.name;
        auto& s = h.state();
        const auto index = s.getCurrentPresetIndex();
        IREntry entry {};
        entry.setCrc (1);
        entry.setName ("Room Tone");
        s.setPresetIREntry (index, &entry);
        s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_IR),
                                       (uint8_t) s.getModel().ownIRType);

        auto* editor = makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr) << model.name;
        const auto* field = static_cast<juce::Label*> (editor->getChildByMember ("irNameField"));
        EXPECT_TRUE (field->isVisible()) << model.name;
        EXPECT_EQ (field->getText(), "Room Tone") << model.name;
    }
}

TEST (ChainEditorIRName, NameStandsOnAPlateOfTheUserCabinet)
{
    // The user cabinet carries a plate where the field writes the response's name: under the
    // field lies one even surface (no speaker cone, no weave), on which both the shown name
    // and the black text of an edit read.
    for (const auto& c : editorCases)
    {
        EditorHarness h (c.make());
        ASSERT_TRUE (h.connected);
        auto& s = h.state();
        const int user = s.getModel().ownIRType;
        ASSERT_EQ (krstate::cabinetName (*ModelerConfig::getInstance(), user), "USER") << c.deviceType;
        s.setCurrentPresetMidiCCValue ((uint8_t) s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_IR), (uint8_t) user);
        // Exactly 20 characters, the longest name the edit test above lets through.
        s.setPresetIRName (s.getCurrentPresetIndex(), "CLOSE 57 BRIGHT EDGE");
        auto* editor = makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr) << c.deviceType;
        krstate::post (NOTIFY_PRESET_REFRESH);
        ASSERT_TRUE (ampview::refreshed (*editor));

        const auto* field = dynamic_cast<juce::Label*> (editor->getChildByMember ("irNameField"));
        const auto* cabinet = dynamic_cast<PelImage*> (editor->getChildByMember ("cabinetImage"));
        ASSERT_TRUE (field != nullptr && cabinet != nullptr);
        ASSERT_TRUE (field->isVisible()) << c.deviceType;
        // The surface is sampled in the cabinet's picture, which means something only when the
        // whole field lies over it.
        ASSERT_TRUE (cabinet->isVisible() && cabinet->getBounds().contains (field->getBounds())) << c.deviceType;
        const auto surface = testsupport::surfaceUnder (*cabinet, cabinet->getImage(), field->getBounds().reduced (2));
        EXPECT_TRUE (surface.opaque) << c.deviceType;
        EXPECT_LE (surface.unevenness, 8) << c.deviceType << ": the name stands on speakers or cloth";
        // Contrast is taken against the mean colour, which represents the surface only because the
        // unevenness was bounded just above. The shown name and the text being edited have
        // separate colours, so each is measured.
        EXPECT_GE (testsupport::contrastRatio (field->findColour (juce::Label::textColourId), surface.mean), 3.0)
            << c.deviceType << " " << surface.mean.toString();
        EXPECT_GE (testsupport::contrastRatio (field->findColour (juce::TextEditor::textColourId), surface.mean), 3.0)
            << c.deviceType << " " << surface.mean.toString();
    }
}
