// Pictures of the KR916, KR580MK2 and KR212 editors with their side lists, connected to a
// simulated device with a preset that uses every block, at 80, 100 and 150 %; and every
// effect model's parameter editor opened in turn, its controls inside the editor and apart.
// The pictures go to build/snapshots/ (model-editor-*.png, model-editor-models-*.png).

#include <gtest/gtest.h>

#include "app/core/ModelerConfig.h"
#include "panels/editor/KrPopupMenu.h"
#include "panels/editor/PelInstrumentPanelKR212.h"
#include "panels/editor/PelInstrumentPanelKR580MK2.h"
#include "panels/editor/PelInstrumentPanelKR916.h"
#include "panels/editor/PelSidePanelKR212.h"
#include "panels/editor/PelSidePanelKR580MK2.h"
#include "panels/editor/PelSidePanelKR916.h"
#include "support/ui/ControlChecks.h"
#include "panels/editor/PelSidePanel.h"
#include "support/ui/EditorHarness.h"
#include "AmpViewSupport.h"
#include "support/ui/Tvb550EditorHarness.h"

using editortest::EditorHarness;
using testsupport::overlaps;
using testsupport::writePng;

namespace
{
/** The blocks and labels of the row that overlap, as text (empty when none do). */
juce::StringArray rowOverlaps (KrChainEditor& editor)
{
    // Blocks and labels go into one list, so a label that runs into a neighbouring block is found
    // as well as two blocks that collide.
    juce::Array<juce::Component*> row;
    for (auto* block : editor.getChainBlocks())
        row.add (block);
    // Modules without a label give null and are skipped.
    for (int module = 0; module < iMODULE_COUNT; ++module)
        if (auto* label = editor.getBlockLabel (module))
            row.add (label);
    return overlaps (row);
}

void clickAt (juce::Component& c, juce::Point<float> p)
{
    // The event goes straight to the component's handlers, so no window or real pointer is needed.
    // Press and release share one position and the event is marked as not dragged, which makes it
    // a plain click. The modifiers are empty; a right click needs an event of its own.
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c,
                              &c, now, p, now, 1, false);
    c.mouseDown (e);
    c.mouseUp (e);
}

template <typename Editor, typename SideList>
void shootConnectedEditor (const sim::KrModelCase& model, const juce::String& name)
{
    // The steps build on each other: the block editor open at the start is pictured first, then
    // the amplifier list, then the view with that editor closed, and last the PL editor. A failed
    // ASSERT leaves this helper, and the later pictures are not written.
    EditorHarness h (model);
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<Editor>();
    auto& list = h.makeSideList<SideList>();

    // This component only borrows the list and the editor, which the harness made. Being declared
    // after the harness, it is destroyed first, also when an ASSERT returns early.
    juce::Component content;
    content.setSize (980, 735);
    content.addAndMakeVisible (list);
    content.addAndMakeVisible (editor);
    list.setTopLeftPosition (0, 0);
    // The list takes the left 246 pixels and the editor the other 734, which together give the 980
    // of the content.
    editor.setTopLeftPosition (246, 0);
    // These editors do not show a change at once, so the refresh has to be through before
    // positions are measured or pictures taken.
    ASSERT_TRUE (ampview::refreshed (editor));

    EXPECT_TRUE (rowOverlaps (editor).isEmpty()) << rowOverlaps (editor).joinIntoString ("\n");
    EXPECT_TRUE (overlaps (editor.getElementControls()).isEmpty()) << overlaps (editor.getElementControls()).joinIntoString ("\n");
    // The zoom scales the drawing, not the layout, so one overlap check covers the three pictures.
    // Rounding keeps the file name whole: 0.8f * 100 becomes 80.
    for (const float zoom : { 0.8f, 1.0f, 1.5f })
        writePng (content.createComponentSnapshot (content.getLocalBounds(), true, zoom),
                  "model-editor-" + name + "-dly-" + juce::String (juce::roundToInt (zoom * 100)));

    // The amplifier list, drawn on its own (it lives in the top window's content).
    auto& popup = *editor.getEffectModelPopup();
    // The position is relative to the editor, because the editor itself receives the event and
    // works out which block lies under it.
    const auto amp = editor.getBlock (iMODULE_AMP)->getBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent right (juce::Desktop::getInstance().getMainMouseSource(), amp,
                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &editor, &editor, now, amp, now, 1, false);
    editor.mouseDown (right);
    editor.mouseUp (right);
    ASSERT_TRUE (popup.isVisible());
    writePng (popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f), "model-editor-" + name + "-amp-list");
    // The list is hidden without a choice, so the preset keeps its amplifier for the pictures that
    // follow.
    popup.setVisible (false);

    // The amplifier view alone, then the PL editor.
    clickAt (editor, { 20.0f, 700.0f });
    // The click at the lower left closed the open block editor. The amplifier view below has its
    // own controls and remains.
    ASSERT_TRUE (ampview::refreshed (editor));
    ASSERT_TRUE (editor.getElementControls().isEmpty());
    writePng (content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f), "model-editor-" + name + "-amp-100");

    // Module 10 is the PL block on these models; the TVB-550 test below uses 20 for it.
    clickAt (editor, editor.getBlock (10)->getBounds().getCentre().toFloat());
    ASSERT_TRUE (ampview::refreshed (editor));
    EXPECT_FALSE (editor.getElementControls().isEmpty()) << "the PL block's patch-level display";
    writePng (content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f), "model-editor-" + name + "-pl-100");

    // The children are detached, not deleted, since they belong to the harness.
    content.removeAllChildren();
}

/** The module whose block shows each effect-model name of the connected model's lists
    (swapped lists on the blocks that host them). */
std::vector<std::pair<int, juce::String>> effectModels()
{
    // The configuration is shared and follows the connected device, so a harness must be connected
    // before this is called. The names are copied into the result.
    auto& c = *ModelerConfig::getInstance();
    // A list can stand under two modules: modNames is shown by both EFX and MOD, and each pairing
    // is opened separately.
    const std::pair<int, const juce::StringArray*> lists[] = {
        { iMODULE_CMP, &c.cmpNames }, { iMODULE_CMP, &c.efxNames2 }, { iMODULE_EFX, &c.efxNames },
        { iMODULE_EFX, &c.modNames }, { iMODULE_AMP, &c.ampNames },  { iMODULE_EQ, &c.eqNames },
        { iMODULE_NR, &c.nrNames },   { iMODULE_MOD, &c.modNames },  { iMODULE_DLY, &c.dlyNames },
        { iMODULE_RVB, &c.rvbNames }, { iMODULE_RVB, &c.dlyNames2 },
    };
    std::vector<std::pair<int, juce::String>> models;
    // Names carry their own index, as "2. CLASSIC CHORUS" does, so the loop starts at the model
    // numbered 1. A pair already present is skipped, for instance when both CMP lists hold the
    // same name.
    for (const auto& [module, list] : lists)
        for (int i = 1; i < list->size(); ++i)
            if (std::find (models.begin(), models.end(), std::make_pair (module, (*list)[i])) == models.end())
                models.emplace_back (module, (*list)[i]);
    // The patch level is in none of the lists and is added by hand.
    models.emplace_back (10, "PL");
    return models;
}

template <typename Editor>
void openEveryEffectModel (const sim::KrModelCase& model, const juce::String& name)
{
    EditorHarness h (model);
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<Editor>();
    const auto models = effectModels();

    // The sheet is sized from the number of models beforehand, so each model adds one picture.
    testsupport::EditorSheet sheet ((int) models.size(), 10, 0.4f);

    for (size_t i = 0; i < models.size(); ++i)
    {
        const auto& [module, modelName] = models[i];
        editor.showElementIfNamed (module, modelName);
        ASSERT_TRUE (ampview::refreshed (editor)) << modelName;
        // The amplifier's controls are kept apart from those of the other blocks, so the module
        // decides which list is checked. It is fetched after the refresh, when it holds the
        // controls of this model.
        const auto& controls = module == iMODULE_AMP ? editor.getAmpControls() : editor.getElementControls();

        EXPECT_FALSE (controls.isEmpty()) << modelName;
        EXPECT_TRUE (overlaps (controls).isEmpty()) << modelName << "\n" << overlaps (controls).joinIntoString ("\n");
        // The area is the editor below the block row: 204 + 531 = 735 reaches its lower edge, and
        // 734 is its full width.
        for (auto* c : controls)
            EXPECT_TRUE (juce::Rectangle<int> (0, 204, 734, 531).contains (c->getBounds()))
                << modelName << " " << c->getComponentID() << " " << c->getBounds().toString();

        // The checks above do not stop the loop, so a model that fails them still gets its
        // picture.
        sheet.add (editor, modelName);
    }
    sheet.write ("model-editor-models-" + name);
}
} // namespace

TEST (ModelChainEditorScreenshot, Kr916ConnectedAtThreeZooms)
{
    shootConnectedEditor<PelInstrumentPanelKR916, PelSidePanelKR916> (sim::krKr916(), "kr916");
}

TEST (ModelChainEditorScreenshot, Kr580Mk2ConnectedAtThreeZooms)
{
    shootConnectedEditor<PelInstrumentPanelKR580MK2, PelSidePanelKR580MK2> (sim::krKr580Mk2(), "kr580mk2");
}

TEST (ModelChainEditorScreenshot, Kr212ConnectedAtThreeZooms)
{
    shootConnectedEditor<PelInstrumentPanelKR212, PelSidePanelKR212> (sim::krKr212(), "kr212");
}

TEST (ModelChainEditorScreenshot, EveryKr916EffectModelOpensWithItsControlsApart)
{
    openEveryEffectModel<PelInstrumentPanelKR916> (sim::krKr916(), "kr916");
}

TEST (ModelChainEditorScreenshot, EveryKr580Mk2EffectModelOpensWithItsControlsApart)
{
    openEveryEffectModel<PelInstrumentPanelKR580MK2> (sim::krKr580Mk2(), "kr580mk2");
}

TEST (ModelChainEditorScreenshot, EveryKr212EffectModelOpensWithItsControlsApart)
{
    openEveryEffectModel<PelInstrumentPanelKR212> (sim::krKr212(), "kr212");
}

TEST (ModelChainEditorScreenshot, Tvb550ConnectedAtThreeZoomsAndEveryEffectModel)
{
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    PelSidePanel list;
    // The list is created after the harness has connected, so the notice is posted by hand for it
    // to pick up.
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_LIST_CHANGED, nullptr, 0);

    // Declared after the list and the harness, this parent is destroyed before both of them.
    juce::Component content;
    content.setSize (980, 735);
    content.addAndMakeVisible (list);
    content.addAndMakeVisible (editor);
    editor.setTopLeftPosition (246, 0); // the TVB-550's editor and list show a change at once

    EXPECT_TRUE (overlaps (editor.getElementControls()).isEmpty()) << overlaps (editor.getElementControls()).joinIntoString ("\n");
    for (const float zoom : { 0.8f, 1.0f, 1.5f })
        writePng (content.createComponentSnapshot (content.getLocalBounds(), true, zoom),
                  "model-editor-tvb550-dly-" + juce::String (juce::roundToInt (zoom * 100)));
    clickAt (editor, { 20.0f, 700.0f });
    writePng (content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f), "model-editor-tvb550-amp-100");
    editor.showElement (20, "PL");
    for (const float zoom : { 1.0f, 1.5f })
        writePng (content.createComponentSnapshot (content.getLocalBounds(), true, zoom),
                  "model-editor-tvb550-pl-" + juce::String (juce::roundToInt (zoom * 100)));

    // Every effect model of every list, and the patch level.
    auto& c = *ModelerConfig::getInstance();
    // Here each list belongs to one module and none is swapped in, so no check for repeated pairs
    // is needed. Empty names are passed over, as there is no model to open for them.
    const std::pair<int, const juce::StringArray*> lists[] = {
        { 1, &c.cmpNames }, { 2, &c.efxNames }, { 3, &c.ampNames }, { 4, &c.eqNames },
        { 5, &c.nrNames },  { 6, &c.modNames }, { 7, &c.dlyNames }, { 8, &c.rvbNames },
    };
    std::vector<std::pair<int, juce::String>> models;
    for (const auto& [module, list2] : lists)
        for (int i = 1; i < list2->size(); ++i)
            if ((*list2)[i].isNotEmpty())
                models.emplace_back (module, (*list2)[i]);
    models.emplace_back (20, "PL");

    testsupport::EditorSheet sheet ((int) models.size(), 10, 0.4f);
    for (size_t i = 0; i < models.size(); ++i)
    {
        const auto& [module, name] = models[i];
        // No wait for a refresh follows, unlike in the template above, because this editor changes
        // at once.
        editor.showElement (module, name);
        // Module 3 is the amplifier, whose controls are kept in a list of their own.
        const auto& controls = module == 3 ? editor.getAmpControls() : editor.getElementControls();
        EXPECT_FALSE (controls.isEmpty()) << name;
        EXPECT_TRUE (overlaps (controls).isEmpty()) << name << "\n" << overlaps (controls).joinIntoString ("\n");
        for (auto* control : controls)
            EXPECT_TRUE (juce::Rectangle<int> (0, 204, 734, 531).contains (control->getBounds()))
                << name << " " << control->getComponentID() << " " << control->getBounds().toString();
        sheet.add (editor, name);
    }
    sheet.write ("model-editor-models-tvb550");
    content.removeAllChildren();
}
