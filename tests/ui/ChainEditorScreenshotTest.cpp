// Pictures of the KR58 and KR58MK2 editors with their side lists, connected to a simulated
// device with a preset that uses every module, at 100 %; and every effect model's parameter
// editor opened in turn, its controls inside the editor and apart from each other.
// The pictures go to build/snapshots/ (editor-*.png, editor-models-*.png).

#include <gtest/gtest.h>

#include "app/core/ModelerConfig.h"
#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "panels/editor/PelSidePanelKR58.h"
#include "panels/editor/PelSidePanelKR58MK2.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/EditorHarness.h"
#include "AmpViewSupport.h"

using editortest::EditorHarness;

namespace
{
using testsupport::collide;
using testsupport::overlaps;
using testsupport::writePng;

/** Pairs the fixed layout puts on each other on purpose: the edited mark and the first
    stomp-switch letter inside the preset name's wide box (the name is centred), each stomp-switch letter reaching under its button's transparent left edge,
    and the S/R block set 10 pixels lower than the others, onto the top of its label. */
bool intended (const juce::String& a, const juce::String& b)
{
    static const std::pair<const char*, const char*> pairs[] = {
        { "presetLabel", "editedMark" },   { "presetLabel", "stompImageA" }, { "stompImageA", "stompButton1" }, { "stompImageB", "stompButton2" },
        { "stompImageC", "stompButton3" }, { "srBlock", "srLabel" },
    };
    for (const auto& [first, second] : pairs)
        if ((a == first && b == second) || (a == second && b == first))
            return true;
    return false;
}

/** The chain's blocks and labels and the switches above the chain that overlap, apart from
    the intended pairs, as text (empty when none do). */
juce::StringArray chainOverlaps (KrChainEditor& editor)
{
    const char* const names[] = { "wahBlock", "cmpBlock", "efxBlock", "nrBlock", "ampBlock", "eqBlock", "modBlock", "dlyBlock",
                                  "rvbBlock", "irBlock", "srBlock", "volBlock", "wahLabel", "cmpLabel", "efxLabel", "gateLabel",
                                  "ampLabel", "eqLabel", "modLabel", "dlyLabel", "rvbLabel", "irLabel", "srLabel", "volLabel",
                                  "linkIcon1", "linkIcon2", "presetLabel", "userFactoryToggle", "sceneButton1", "sceneButton2",
                                  "sceneButton3", "copySceneButton", "editedMark", "stompImageA", "stompImageB",
                                  "stompImageC", "stompButton1", "stompButton2", "stompButton3" };
    juce::StringArray found;
    for (const char* first : names)
        for (const char* second : names)
        {
            auto* a = editor.getChildByMember (first);
            auto* b = editor.getChildByMember (second);
            if (juce::String (first) < juce::String (second) && a != nullptr && b != nullptr && a->isVisible()
                && b->isVisible() && collide (*a, *b) && ! intended (first, second))
                found.add (juce::String (first) + " " + a->getBounds().toString() + " / " + second + " "
                           + b->getBounds().toString());
        }
    return found;
}

template <typename Editor, typename SideList>
void shootConnectedEditor (const sim::KrModelCase& model, const juce::String& name)
{
    EditorHarness h (model);
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<Editor>();
    auto& list = h.makeSideList<SideList>();

    juce::Component content;
    content.setSize (980, 735);
    content.addAndMakeVisible (list);
    content.addAndMakeVisible (editor);
    list.setTopLeftPosition (0, 0);
    editor.setTopLeftPosition (246, 0);
    ASSERT_TRUE (ampview::refreshed (editor));

    // The DLY editor is open over the amplifier view; then the amplifier view alone.
    EXPECT_FALSE (editor.getElementControls().isEmpty());
    EXPECT_FALSE (editor.getAmpControls().isEmpty());
    EXPECT_TRUE (chainOverlaps (editor).isEmpty()) << chainOverlaps (editor).joinIntoString ("\n");
    EXPECT_TRUE (overlaps (editor.getElementControls()).isEmpty()) << overlaps (editor.getElementControls()).joinIntoString ("\n");
    writePng (content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f), "editor-" + name + "-dly");

    editor.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 700.0f }, {}, 1.0f,
                                        0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, juce::Time::getCurrentTime(),
                                        { 20.0f, 700.0f }, juce::Time::getCurrentTime(), 1, false));
    editor.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 700.0f }, {}, 1.0f,
                                      0.0f, 0.0f, 0.0f, 0.0f, &editor, &editor, juce::Time::getCurrentTime(),
                                      { 20.0f, 700.0f }, juce::Time::getCurrentTime(), 1, false));
    ASSERT_TRUE (ampview::refreshed (editor));
    ASSERT_TRUE (editor.getElementControls().isEmpty());
    EXPECT_TRUE (editor.getChildByMember ("micImage")->isVisible());
    juce::Array<juce::Component*> view (editor.getAmpControls());
    for (const char* name2 : { "ampImage", "ampHeadBackImage", "cabinetImage" })
        if (auto* c = editor.getChildByMember (name2); c->isVisible())
            view.add (c);
    EXPECT_TRUE (overlaps (view).isEmpty()) << overlaps (view).joinIntoString ("\n");

    // A head standing on the cabinet reaches into the cabinet's box only by the transparent
    // strip above the cabinet's drawn top (its drawn bottom meets that top); with the other
    // pictures and the controls it shares nothing.
    auto* head = editor.getChildByMember ("ampHeadImage");
    auto* cabinet = editor.getChildByMember ("cabinetImage");
    if (head->isVisible())
    {
        juce::Array<juce::Component*> others (view);
        others.removeFirstMatchingValue (cabinet);
        others.add (head);
        EXPECT_TRUE (overlaps (others).isEmpty()) << overlaps (others).joinIntoString ("\n");
        constexpr int cabinetTopStrip = 4;
        EXPECT_LE (head->getBottom() - cabinet->getY(), cabinetTopStrip)
            << head->getBounds().toString() << " / " << cabinet->getBounds().toString();
    }
    writePng (content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f), "editor-" + name + "-amp");

    content.removeAllChildren();
}

/** The module whose block shows each effect-model name (a swapped list's block). */
std::vector<std::pair<int, juce::String>> effectModels()
{
    auto& c = *ModelerConfig::getInstance();
    const std::pair<int, const juce::StringArray*> lists[] = {
        { iMODULE_WAH, &c.wahNames }, { iMODULE_CMP, &c.cmpNames }, { iMODULE_CMP, &c.efxNames2 },
        { iMODULE_EFX, &c.efxNames }, { iMODULE_EFX, &c.modNames }, { iMODULE_AMP, &c.ampNames },
        { iMODULE_EQ, &c.eqNames },   { iMODULE_NR, &c.nrNames },   { iMODULE_MOD, &c.modNames },
        { iMODULE_MOD, &c.efxNames }, { iMODULE_DLY, &c.dlyNames }, { iMODULE_RVB, &c.rvbNames },
        { iMODULE_RVB, &c.dlyNames2 }, { iMODULE_SR, &c.srNames },   { iMODULE_VOL, &c.volNames },
    };
    std::vector<std::pair<int, juce::String>> models;
    for (const auto& [module, list] : lists)
        for (int i = 1; i < list->size(); ++i)
            models.emplace_back (module, (*list)[i]);
    models.emplace_back (iMODULE_AMP, "NAM");
    models.emplace_back (iMODULE_SR, "SR");
    models.emplace_back (iMODULE_VOL, "VOL");
    return models;
}

template <typename Editor>
void openEveryEffectModel (const sim::KrModelCase& model, const juce::String& name)
{
    EditorHarness h (model);
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<Editor>();
    const auto models = effectModels();
    const int parameterCounts[] = { 2, 4, 6, 8, 12, 4, 6, 8, 4, 6, 3, 2 };

    testsupport::EditorSheet sheet ((int) models.size(), 8, 0.5f);

    for (size_t i = 0; i < models.size(); ++i)
    {
        const auto& [module, modelName] = models[i];
        editor.showElementIfNamed (module, modelName);
        ASSERT_TRUE (ampview::refreshed (editor)) << modelName;
        const auto& controls = module == iMODULE_AMP ? editor.getAmpControls() : editor.getElementControls();

        EXPECT_FALSE (controls.isEmpty()) << modelName;
        EXPECT_TRUE (overlaps (controls).isEmpty()) << modelName << "\n" << overlaps (controls).joinIntoString ("\n");
        for (auto* c : controls)
        {
            EXPECT_TRUE (juce::Rectangle<int> (0, 204, 734, 531).contains (c->getBounds()))
                << modelName << " " << c->getComponentID() << " " << c->getBounds().toString();

            const auto id = juce::StringArray::fromTokens (c->getComponentID(), " ", "");
            if (id.size() == 2 && id[0].getIntValue() == module)
            {
                EXPECT_LT (id[1].getIntValue(), parameterCounts[module]) << modelName;
            }
        }

        sheet.add (editor, modelName);
    }
    sheet.write ("editor-models-" + name);
}
} // namespace

TEST (ChainEditorScreenshot, Kr58Mk2ConnectedWithEveryModuleNoControlOverlapsAnother)
{
    shootConnectedEditor<PelInstrumentPanelKR58MK2, PelSidePanelKR58MK2> (sim::krKr58Mk2(), "kr58mk2");
}

TEST (ChainEditorScreenshot, Kr58ConnectedWithEveryModuleNoControlOverlapsAnother)
{
    shootConnectedEditor<PelInstrumentPanelKR58, PelSidePanelKR58> (sim::krKr58(), "kr58");
}

TEST (ChainEditorScreenshot, EveryKr58Mk2EffectModelOpensWithItsControlsApart)
{
    openEveryEffectModel<PelInstrumentPanelKR58MK2> (sim::krKr58Mk2(), "kr58mk2");
}

TEST (ChainEditorScreenshot, EveryKr58EffectModelOpensWithItsControlsApart)
{
    openEveryEffectModel<PelInstrumentPanelKR58> (sim::krKr58(), "kr58");
}
