// The KR212 editor's fixed row: each block carries its place as its ID, and a click sends
// that place as the selected module, the cabinet block included.

#include <gtest/gtest.h>

#include "app/core/ChainModelRules.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/PelInstrumentPanelKR212.h"
#include "protocol/UserDataKR212.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/MouseEvents.h"
#include "AmpViewSupport.h"

using editortest::EditorHarness;
using testsupport::centreOf;
using testsupport::click;
using testsupport::lastValueOf;

namespace
{
// An entry number to pass through controllerAt, not a controller number itself.
constexpr int selectedModuleEntry = 78;

// Moves the patch level block to the start or the end of the row by writing the preset's layout
// byte directly, so the refresh has to be posted by hand. The inner scope releases the state's
// lock before the wait for the editor. A failed ASSERT leaves just this helper, which is why the
// caller wraps it in ASSERT_NO_FATAL_FAILURE.
void placePatchLevel (EditorHarness& h, KrChainEditor& editor, bool first)
{
    {
        const juce::ScopedLock lock (h.state().getLock());
        h.state().getCurrentPresetPart()[h.state().getModel().layout.chainLayout] = first ? 1 : 0;
    }
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    ASSERT_TRUE (ampview::refreshed (editor));
}
} // namespace

TEST (Kr212ChainEditor, BlocksCarryTheirPlaceAsIdAndAClickSendsThatPlace)
{
    struct Case
    {
        bool patchLevelFirst;
        int module;         // the block clicked
        int place;          // its place in the row: the ID and the value sent
        int editorModule;   // whose editor opens; -1 the block editor stays as it was
    };
    // With the patch level first, the other blocks move up by one: NR from 0 to 1, IR from 4 to 5,
    // RVB from 8 to 9, while the patch level itself goes from 9 to 0.
    const Case cases[] = {
        { false, iMODULE_NR, 0, iMODULE_NR },
        { false, iMODULE_AMP, 3, iMODULE_AMP },
        { false, iMODULE_IR, 4, iMODULE_AMP },   // the cabinet block edits the amplifier
        { false, iMODULE_RVB, 8, iMODULE_RVB },
        { false, chainrules::patchLevelModule, 9, chainrules::patchLevelModule },
        { true, chainrules::patchLevelModule, 0, chainrules::patchLevelModule },
        { true, iMODULE_NR, 1, iMODULE_NR },
        { true, iMODULE_IR, 5, iMODULE_AMP },
        { true, iMODULE_RVB, 9, iMODULE_RVB },
    };

    for (const auto& t : cases)
    {
        SCOPED_TRACE (juce::String (t.patchLevelFirst ? "PL first, " : "PL last, ") + "module " + juce::String (t.module));
        // A new harness for each case, so that no selection or open editor carries over from the
        // one before.
        EditorHarness h (sim::krKr212());
        ASSERT_TRUE (h.connected);
        auto& editor = h.makeEditor<PelInstrumentPanelKR212>();
        ASSERT_NO_FATAL_FAILURE (placePatchLevel (h, editor, t.patchLevelFirst));

        const auto& row = editor.getChainBlocks();
        ASSERT_EQ (row.size(), 10);
        for (int i = 0; i < row.size(); ++i)
            EXPECT_EQ (row[i]->getComponentID(), juce::String (i));
        EXPECT_EQ (editor.getBlock (t.module)->getComponentID(), juce::String (t.place));

        // Messages still under way are waited for before counting, so that the growth checked
        // below comes from the click.
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        const auto changesBefore = h.controlChanges().size();
        click (editor, centreOf (editor.getBlock (t.module)));
        EXPECT_EQ (h.state().getSelectedModule(), t.place);
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        // Without this check the last value could be an older one that happens to equal the
        // expected place.
        EXPECT_GT (h.controlChanges().size(), changesBefore);
        EXPECT_EQ (lastValueOf (h.controlChanges(), h.controllerAt (selectedModuleEntry)), t.place);

        // The amplifier has its own set of controls, and the cabinet block opens that set too. The
        // other blocks fill the element controls; for the patch level no open editor is checked.
        if (t.editorModule == iMODULE_AMP)
        {
            EXPECT_FALSE (editor.getAmpControls().isEmpty());
        }
        else if (t.editorModule != chainrules::patchLevelModule)
        {
            EXPECT_FALSE (editor.getElementControls().isEmpty()) << "the block's editor is open";
        }
    }
}

TEST (Kr212ChainEditor, ShowElementIfNamedOpensAnEditorOnlyForANamedModel)
{
    EditorHarness h (sim::krKr212());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR212>();
    auto* shade = editor.getChildByMember ("editorShade");

    // Closed first (a click on the shade), so an empty name visibly leaves it closed.
    click (editor, { 20, 700 });
    ASSERT_FALSE (shade->isVisible());

    editor.showElementIfNamed (iMODULE_DLY, {});
    ASSERT_TRUE (ampview::refreshed (editor));
    EXPECT_FALSE (shade->isVisible());
    EXPECT_TRUE (editor.getElementControls().isEmpty());

    // The block's current name is a valid model name, so the same call now opens the editor.
    // Finding the knob as well shows that the controls were built and not just the shade shown.
    editor.showElementIfNamed (iMODULE_DLY, editor.getBlock (iMODULE_DLY)->getName());
    ASSERT_TRUE (ampview::refreshed (editor));
    EXPECT_TRUE (shade->isVisible());
    EXPECT_NE (testsupport::findControl<PelKnob> (editor.getElementControls(), "7 1"), nullptr);
}

TEST (Kr212ChainEditor, AmplifierTypePastTheListHasNoNameAndOpensNoEditor)
{
    EditorHarness h (sim::krKr212());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR212>();
    auto& s = h.state();
    // Valid types run from 0 to size - 1, so the size itself is the first one without a name.
    const int pastTheList = ModelerConfig::getInstance()->ampNames.size();

    // The value goes straight into the state, and the editor learns of it through the refresh
    // notification.
    s.setCurrentPresetMidiCCValue (h.controllerAt (iMODULE_AMP), (uint8_t) pastTheList);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    ASSERT_TRUE (ampview::refreshed (editor));

    auto* amp = editor.getBlock (iMODULE_AMP);
    EXPECT_EQ (amp->getName(), juce::String()) << "not a neural model: the KR212 has none";
    EXPECT_TRUE (editor.getAmpControls().isEmpty());
    // The pictures of the previous amplifier must not stay on screen for a type that has none.
    for (const auto* picture : { "ampImage", "ampHeadImage" })
        EXPECT_FALSE (editor.getChildByMember (picture)->isVisible()) << picture;

    // A click still selects the block's place.
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    click (editor, centreOf (amp));
    ASSERT_TRUE (ampview::refreshed (editor));
    EXPECT_TRUE (editor.getAmpControls().isEmpty());
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    // The place is sent although the type is unknown: 3 is the amplifier's place when the patch
    // level stands last.
    EXPECT_EQ (lastValueOf (h.controlChanges(), h.controllerAt (selectedModuleEntry)), 3);
}
