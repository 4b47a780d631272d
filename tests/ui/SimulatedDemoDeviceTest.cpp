// The devices --simulated-device plays, as a user meets them: the KR58 and KR58MK2 MIDI page
// shows each row's own range, and a preset whose cabinet is a response of the collection
// opens the collection page on a filled slot.

#include <gtest/gtest.h>

#include "app/core/ModelerConfig.h"
#include "demo/KrFamilyProfile.h"
#include "panels/cabinet/CabinetPages.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "panels/midi/MidiAssignPage.h"
#include "panels/midi/MidiRows.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/ShellHarness.h"
#include "support/Waits.h"


namespace
{
/** The top window with the device the command line plays for a model. */
struct DemoShell
{
    explicit DemoShell (const juce::String& modelName)
    {
        device = shell.ports().addDevice (sim::makeKrProfile (modelName));
        shell.open();
        // Requests queued after the current preset may still be answered: the last of them too.
        connected = shell.bus.waitFor ([this] (const sim::BusRecorder&) { return shell.sawConnectionState (1); })
                    && waits::sentAndAnswered (shell.engine(), shell.ports());
    }

    ShellHarness shell;
    std::shared_ptr<sim::SimDevice> device;
    bool connected = false;
};

/** The effect-model list of a module switch row (0 WAH .. 11 patch volume). */
const juce::StringArray& listOfModule (int module)
{
    auto& c = *ModelerConfig::getInstance();
    const juce::StringArray* lists[] = { &c.wahNames, &c.cmpNames, &c.efxNames, &c.ampNames, &c.eqNames, &c.nrNames,
                                         &c.modNames, &c.dlyNames, &c.rvbNames, &c.cabNames, &c.srNames, &c.volNames };
    return *lists[module];
}
} // namespace

TEST (SimulatedDemoDevice, Kr58FamilyMidiPageRowsShowTheirOwnRanges)
{
    for (const char* name : { "KR58", "KR58MK2" })
    {
        SCOPED_TRACE (name);
        DemoShell demo (name);
        ASSERT_TRUE (demo.connected);

        CommonCode::getInstance()->showMidiSettingPanelKR58();
        ASSERT_TRUE (waits::timersRan (MidiAssignCellRoot::placementDelayMs));   // the list's placement once its viewport holds it
        auto* page = dynamic_cast<MidiAssignPage*> (CommonCode::getInstance()->getOverlay());
        ASSERT_NE (page, nullptr);
        auto* root = page->getCellRoot();
        ASSERT_EQ (root->getNumRows(), 86);

        // The device's default table: every entry is its own controller.
        for (int r = 0; r < root->getNumRows(); ++r)
            EXPECT_EQ (root->getRow (r)->newCCLabel.getText(), midirows::ccText ((uint8_t) r)) << "row " << r;

        // The module switches read the range of their own module's list ("Wah" the wahs).
        for (int module = 0; module < 12; ++module)
            EXPECT_EQ (root->getRow (module)->rangeLabel.getText(), "1-" + juce::String (listOfModule (module).size() - 1))
                << root->getRow (module)->nameLabel.getText();
        CommonCode::getInstance()->closeOverlay();
    }
}

TEST (SimulatedDemoDevice, PresetsWithACollectionResponseOpenTheCollectionPageOnAFilledSlot)
{
    for (auto makeCase : { sim::krKr58, sim::krKr58Mk2, sim::krKr212, sim::krKr580Mk2, sim::krKr916 })
    {
        const auto modelCase = makeCase();
        SCOPED_TRACE (modelCase.name);
        editortest::EditorHarness h (modelCase, 7);
        ASSERT_TRUE (h.connected);
        auto* editor = editortest::makeRegisteredEditor (h, h.state().getModel().deviceType);
        ASSERT_NE (editor, nullptr);

        auto& s = h.state();
        const auto& profile = h.kr.profile();
        const int collectionType = s.getModel().collectionIRType;
        const int micEntry = h.controllerAt (66);
        int checked = 0;

        for (int n = 0; n < profile.getModel().presetCount; ++n)
        {
            const auto stored = s.getPresetCopy ((uint32_t) n);
            {
                const juce::ScopedLock lock (s.getLock());
                std::copy (stored.begin(), stored.end(), s.getCurrentPreset());
            }
            if (s.getModuleType (iMODULE_IR) != collectionType)
                continue;

            SCOPED_TRACE ("preset " + juce::String (n));
            const int slot = s.getCurrentPresetValueByMidiCC ((uint8_t) micEntry, false);
            ASSERT_LT (slot, profile.getModel().collectionSlots);
            EXPECT_FALSE (profile.isNeverFilledCollectionSlot (slot)) << "slot " << slot;

            // Opened as a user opens it: the cabinet picture of the preset, clicked.
            krstate::post (NOTIFY_PRESET_REFRESH);
            ASSERT_TRUE (waits::handOversRan() && waits::timersRan (KrChainEditor::refreshDelayMs));
            if (editor->getChildByMember ("editorShade")->isVisible())
                testsupport::click (*editor, { 20, 700 });
            auto* cabinet = editor->getChildByMember ("cabinetImage");
            ASSERT_TRUE (cabinet->isVisible());
            testsupport::click (*editor, cabinet->getBounds().getCentre());
            ASSERT_TRUE (waits::handOversRan() && waits::timersRan (KrChainEditor::refreshDelayMs));
            auto* page = dynamic_cast<CollectionPage*> (editor->getCabinetPage (collectionType));
            ASSERT_NE (page, nullptr);
            ASSERT_TRUE (page->isVisible());
            EXPECT_EQ (page->getSelectedSlot(), slot);
            EXPECT_EQ (page->getNameLabel (slot).getText(), profile.collectionNameOf (slot));
            EXPECT_NE (page->getNameLabel (slot).getText(), "");
            page->setVisible (false);
            ++checked;
        }
        EXPECT_GT (checked, 0) << "the demo offers presets with a response of the collection";
    }
}
