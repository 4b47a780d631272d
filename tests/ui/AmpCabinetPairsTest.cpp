// Every amplifier with every cabinet on the amplifier view of every model's editor: a cabinet
// is drawn as a cabinet, with no control panel, unless the chosen amplifier is the combo whose
// box it is (then the combo stands over it, the microphone still in front); and every head
// stands whole, beside a cabinet that takes none on that cabinet's floor, as a combo beside a
// cabinet does, and every head on a cabinet stands over its middle; every head stands clear
// of the amplifier's panel (open over the view while an amplifier is chosen), by the
// components' bounds and by what they draw.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "AmpViewSupport.h"
#include "app/CommonCode.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/PelInstrumentPanel.h"
#include "support/PictureManifest.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/Pixels.h"
#include "support/ui/Tvb550EditorHarness.h"
#include "widgets/PelImage.h"

namespace
{
/** The pictures of one editor's amplifier view, in the editor's stacking order where it matters. */
struct PairView
{
    juce::Component& editor;
    juce::Component& cabinet;
    juce::Component& head; ///< a head on the cabinet, or what the cabinet's record shows with it
    juce::Component& back; ///< a head beside a cabinet that takes none
    juce::Component& amp;  ///< a combo beside the cabinet
    juce::Component& micHolder;
    juce::Component& mic;
    juce::Component& nameField;
    juce::Component& panel; ///< the amplifier's editor, its controls over it
    const juce::Array<juce::Component*>& panelControls;
};

PairView krPairView (KrChainEditor& e)
{
    return { e, *e.getChildByMember ("cabinetImage"), *e.getChildByMember ("ampHeadImage"),
             *e.getChildByMember ("ampHeadBackImage"), *e.getChildByMember ("ampImage"),
             *e.getChildByMember ("micHolderImage"),
             *e.getChildByMember ("micImage"), *e.getChildByMember ("irNameField"),
             *e.getChildByMember ("ampEditorBackground"), e.getAmpControls() };
}

PairView tvbPairView (PelInstrumentPanel& e)
{
    return { e, e.getCabinetImage(), e.getHeadImage(), e.getAmpHeadBackImage(), e.getAmpImage(), e.getMicHolder(), e.getMicImage(),
             e.getIRNameField(), e.getAmpEditorBackground(), e.getAmpControls() };
}

const juce::Image& pairPicture (juce::Component& c)
{
    return static_cast<PelImage&> (c).getImage();
}

juce::Image pairDrawing (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** A head stands inside the editor and nothing drawn in front of it covers any of it. */
void expectHeadUncovered (PairView& v, juce::Component& head, const juce::String& where)
{
    const auto drawn = testsupport::drawnArea (pairDrawing (head)).translated (head.getX(), head.getY());
    ASSERT_FALSE (drawn.isEmpty()) << where;
    EXPECT_TRUE (v.editor.getLocalBounds().contains (drawn)) << where << ": " << drawn.toString();
    const int index = v.editor.getIndexOfChildComponent (&head);
    for (auto* front : { &v.cabinet, &v.head, &v.micHolder, &v.mic, static_cast<juce::Component*> (&v.nameField) })
    {
        if (front == &head || v.editor.getIndexOfChildComponent (front) < index)
            continue;
        EXPECT_FALSE (testsupport::drawsOver (*front, drawn))
            << where << ": " << front->getComponentID() << " " << front->getBounds().toString() << " covers the head "
            << drawn.toString();
    }
}

/** Rows a head keeps from what the amplifier's panel draws, so the two read apart at any zoom. */
constexpr int panelGap = 4;

/** A head stands clear of the amplifier's panel: its component meets neither the panel's nor
    any of the panel's controls', and what it draws keeps panelGap rows from what the panel
    draws, whichever of them is in front. */
void expectClearOfPanel (PairView& v, juce::Component& head, const juce::String& where)
{
    ASSERT_TRUE (v.panel.isVisible()) << where << ": the amplifier's panel is not open";
    const auto box = head.getBounds();
    EXPECT_FALSE (box.intersects (v.panel.getBounds()))
        << where << ": the head " << box.toString() << " reaches into the amplifier's panel " << v.panel.getBounds().toString();
    for (auto* control : v.panelControls)
    {
        const auto at = v.editor.getLocalArea (control->getParentComponent(), control->getBounds());
        EXPECT_FALSE (control->isVisible() && at.intersects (box))
            << where << ": the head " << box.toString() << " reaches the panel's control at " << at.toString();
    }
    const auto drawn = testsupport::drawnArea (pairDrawing (head)).translated (head.getX(), head.getY());
    const auto panel = testsupport::drawnArea (pairDrawing (v.panel)).translated (v.panel.getX(), v.panel.getY());
    EXPECT_FALSE (drawn.intersects (panel.expanded (panelGap)))
        << where << ": the head drawn " << drawn.toString() << " comes within " << panelGap
        << " pixels of the panel drawn " << panel.toString();
}

/** The lowest row (editor coordinates) the component draws opaque: where it stands. */
int pairFloor (juce::Component& c)
{
    return c.getY() + testsupport::drawnArea (pairDrawing (c), 0xf0).getBottom();
}

/** What the component draws opaque, in editor coordinates (shadows left out). */
juce::Rectangle<int> pairBody (juce::Component& c)
{
    return testsupport::drawnArea (pairDrawing (c), 0xf0).translated (c.getX(), c.getY());
}

/** The checks of one amplifier with one cabinet, the page refreshed. own: the amplifier is
    the combo whose box the cabinet is (the model shows the combo then). */
struct PairChecks
{
    PairView view;
    const std::map<juce::String, juce::StringPairArray>& manifest;
    int cabinetFloor = -1; ///< measured once a cabinet
    int pairs = 0, besideHeads = 0, besideCombos = 0, combosOverBoxes = 0, headsOnCabinets = 0;

    void check (const juce::String& ampName, const juce::String& cabinetName, bool own, const juce::String& where)
    {
        auto& common = *CommonCode::getInstance();
        const auto* cabinet = common.getAmpCabinetConfig (cabinetName);
        const auto* amp = common.getAmpCabinetConfig (ampName);
        if (cabinet == nullptr || ! view.cabinet.isVisible())
            return;
        ++pairs;

        // The cabinet shows its record's picture, and that is a cabinet (or a guitar): no panel.
        ASSERT_TRUE (pairPicture (view.cabinet) == common.loadResourceImage (cabinet->image)) << where;
        const auto style = manifest.count (cabinet->image) > 0 ? manifest.at (cabinet->image)["style"] : juce::String();
        EXPECT_TRUE (style == "cab" || style == "guitar")
            << where << ": the cabinet's picture " << cabinet->image << " is drawn as \"" << style << "\"";

        const auto headPicture = amp != nullptr ? common.loadResourceImage (amp->imageHead) : juce::Image();
        if (! own)
        {
            // Nothing but the amplifier's own head stands with a cabinet of another amplifier.
            if (view.head.isVisible())
            {
                EXPECT_TRUE (headPicture.isValid() && pairPicture (view.head) == headPicture)
                    << where << ": another picture with the cabinet";
            }
        }
        else if (amp != nullptr && ! headPicture.isValid())
        {
            // The combo itself stands over its box, whole; the microphone stands in front of it.
            ++combosOverBoxes;
            const auto combo = common.loadResourceImage (amp->image);
            EXPECT_TRUE (view.head.isVisible()) << where << ": the combo is not shown";
            if (view.head.isVisible())
            {
                EXPECT_LT (testsupport::lookDifference (pairDrawing (view.head), combo), 20.0f)
                    << where << ": the picture over the cabinet is not the combo";
                EXPECT_GT (view.editor.getIndexOfChildComponent (&view.mic),
                           view.editor.getIndexOfChildComponent (&view.head))
                    << where << ": the microphone is behind the combo";
            }
        }

        if (cabinetFloor < 0)
            cabinetFloor = pairFloor (view.cabinet);
        if (! headPicture.isValid())
        {
            // A combo beside the cabinet stands on the floor a head beside it stands on.
            if (! own && view.amp.isVisible())
            {
                ++besideCombos;
                EXPECT_NEAR (pairFloor (view.amp), cabinetFloor, 2) << where << ": the combo does not stand on the cabinet's floor";
            }
            return;
        }
        if (view.head.isVisible() && pairPicture (view.head) == headPicture)
        {
            expectHeadUncovered (view, view.head, where);
            expectClearOfPanel (view, view.head, where);
            // A head on a cabinet stands over the cabinet's middle.
            ++headsOnCabinets;
            const auto cabinetCentre = pairBody (view.cabinet).getCentreX();
            EXPECT_NEAR (pairBody (view.head).getCentreX(), cabinetCentre, 4)
                << where << ": the head's centre is not over the cabinet's, at " << cabinetCentre;
        }
        if (view.back.isVisible())
        {
            ++besideHeads;
            EXPECT_TRUE (pairPicture (view.back) == headPicture) << where;
            expectHeadUncovered (view, view.back, where);
            expectClearOfPanel (view, view.back, where);
            EXPECT_NEAR (pairFloor (view.back), cabinetFloor, 2)
                << where << ": the head does not stand on the cabinet's floor";
        }
    }

    /** Forget what was measured of the cabinet (another one is shown next). */
    void nextCabinet() { cabinetFloor = -1; }
};
} // namespace

TEST (AmpCabinetPairs, KrFamilyCabinetsAreCabinetsAndHeadsStandWhole)
{
    const auto manifest = testsupport::manifestOptions();
    ampview::forEachModelEditor ([&] (const ampview::ModelCase& c, editortest::EditorHarness& h, KrChainEditor& editor) {
        testsupport::click (editor, ampview::closeEditorPoint);
        PairChecks checks { krPairView (editor), manifest };
        const auto& config = *ModelerConfig::getInstance();
        const auto& cabinets = config.cabNames;
        for (int index = 1; index < cabinets.size(); ++index)
        {
            const int irType = config.cabNumbers.isEmpty() ? index : config.cabNumbers[index];
            const auto* cabinet = CommonCode::getInstance()->getAmpCabinetConfig (cabinets[index]);
            checks.nextCabinet();
            // One past the list: a neural model on the models that have them ("NAM").
            for (int a = 1; a <= config.ampNames.size(); ++a)
            {
                auto& s = h.state();
                s.setCurrentPresetMidiCCValue ((uint8_t) s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_IR), (uint8_t) irType);
                s.setCurrentPresetMidiCCValue ((uint8_t) s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_AMP), (uint8_t) a);
                krstate::post (NOTIFY_PRESET_REFRESH);
                ampview::closeBlockEditor (editor);
                const auto ampName = a < config.ampNames.size() ? config.ampNames[a] : juce::String ("NAM");
                checks.check (ampName, cabinets[index], cabinet != nullptr && cabinet->sameAmp == a,
                              juce::String (c.make().name) + " " + ampName + " with " + cabinets[index]);
            }
        }
        EXPECT_GT (checks.pairs, 500);
        EXPECT_GT (checks.besideHeads, 40);
        EXPECT_GT (checks.headsOnCabinets, 150);
        EXPECT_GT (checks.besideCombos, 100);
        EXPECT_GE (checks.combosOverBoxes, 5);
    });
}

TEST (AmpCabinetPairs, Tvb550CabinetsAreCabinetsAndHeadsStandWhole)
{
    const auto manifest = testsupport::manifestOptions();
    editortest::TvbEditorHarness h;
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor();
    testsupport::click (editor, ampview::closeEditorPoint);

    PairChecks checks { tvbPairView (editor), manifest };
    const auto& config = *ModelerConfig::getInstance();
    for (int c = 1; c < config.cabNames.size(); ++c)
    {
        if (config.cabNames[c].isEmpty())
            continue;
        checks.nextCabinet();
        for (int a = 1; a < config.ampNames.size(); ++a)
        {
            if (config.ampNames[a].isEmpty())
                continue;
            auto& s = h.tvb.state();
            s.setModuleState (3, a);
            s.setModuleState (9, c);
            juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
            if (editor.getEditorShade().isVisible())
                testsupport::click (editor, ampview::closeEditorPoint);
            checks.check (config.ampNames[a], config.cabNames[c], a == c,
                          "TVB-550 " + config.ampNames[a] + " with " + config.cabNames[c]);
        }
    }
    EXPECT_GT (checks.pairs, 500);
    EXPECT_GT (checks.besideHeads, 40);
    EXPECT_GT (checks.headsOnCabinets, 150);
    EXPECT_GT (checks.besideCombos, 300);
    EXPECT_GE (checks.combosOverBoxes, 10);
}
