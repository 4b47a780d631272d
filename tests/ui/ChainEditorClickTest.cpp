// Clicks through the window system's mouse path on the simulated KR58 and KR58MK2: a click
// on a block opens its editor for every effect model, a click on the dimmed area closes it
// and changes no effect; the dimmed area never outlives its editor.

#include <gtest/gtest.h>

#include <optional>

#include "app/CommonCode.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/MouseEvents.h"
#include "AmpViewSupport.h"

using editortest::EditorHarness;

namespace
{
using testsupport::peerClick;

juce::Component* child (KrChainEditor& e, const char* member)
{
    return e.getChildByMember (member);
}

/** A point of the page's own picture, near its left or right edge, where the picture is
    transparent (the dimmed area shows through), in the editor's coordinates. */
std::optional<juce::Point<int>> transparentMargin (const PelImage& page)
{
    const auto& p = page.getImage();
    if (! p.isValid())
        return std::nullopt;
    for (int y : { page.getHeight() * 3 / 4, page.getHeight() / 2 })
        for (int x : { 2, page.getWidth() - 3 })
            if (p.getPixelAt (x * p.getWidth() / page.getWidth(), y * p.getHeight() / page.getHeight()).getAlpha() == 0)
                return page.getPosition() + juce::Point<int> (x, y);
    return std::nullopt;
}

/** Heads of the twelve modules in the program's device state. */
std::vector<uint8_t> heads (UserDataBase& s)
{
    std::vector<uint8_t> h;
    for (int m = 0; m < 12; ++m)
        h.push_back ((uint8_t) (s.getModuleType ((uint8_t) m) | (s.isModuleOn ((uint8_t) m) ? 0 : 0x40)));
    return h;
}

/** Every model of every block through the registry's editor of a model: a click opens its
    page, a click on the dimmed area closes it and changes nothing. False when the model's
    editor is not of the KR58 design. */
bool clickEveryModelOpenAndCloseOutside (const editortest::EditorCase& c)
{
    EditorHarness h (c.make(), 7, false);
    EXPECT_TRUE (h.connected);
    auto* made = editortest::makeRegisteredEditor (h, c.deviceType);
    if (made == nullptr)
        return false;
    auto& editor = *made;
    editor.addToDesktop (0);
    editor.setVisible (true);
    EXPECT_TRUE (ampview::refreshed (editor));

    auto& s = h.state();
    const auto& quirks = editor.getEditorModel().quirks;
    const auto selectedController = h.controllerAt (quirks.selectedModuleEntry);

    // Later models store the selection as a row position, which their own tests check.
    const bool selectionIsModule = ! quirks.selectionIsChainPosition;
    const auto selects = [&] (int module) { return ! selectionIsModule || s.getSelectedModule() == module; };
    auto* shade = child (editor, "editorShade");
    auto* page = child (editor, "blockEditorBackground");
    auto* ampPage = child (editor, "ampEditorBackground");
    const auto sentBefore = h.controlChanges().size();
    int opened = 0, reported = 0;

    for (int m = 0; m <= iMODULE_RVB && reported < 10; ++m)
    {
        krstate::setSwapped (s, m, false);
        const int size = editortest::ownListSize (m);
        for (int t = 1; t < size && reported < 10 && editor.getBlock (m) != nullptr; ++t)
        {
            s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, (uint8_t) m), (uint8_t) t);
            editor.refreshAll();
            const auto name = editor.getBlock (m)->getName();

            peerClick (editor, editor.getBlock (m)->getBounds().getCentre());
            ++opened;
            const bool open = m == iMODULE_AMP ? ampPage->isVisible() : page->isVisible() && shade->isVisible();
            if (! open || ! selects (m))
            {
                ADD_FAILURE() << "module " << m << " type " << t << " \"" << name << "\": no editor after a click";
                ++reported;
                continue;
            }
            if (m == iMODULE_AMP)
                continue;

            // Clicks on the dimmed area on both sides of the page and below it close it and
            // change no module.
            const auto before = heads (s);
            const auto pageBounds = page->getBounds();
            const juce::Point<int> outside[] = { { pageBounds.getX() - 12, pageBounds.getCentreY() },
                                                 { pageBounds.getRight() + 12, pageBounds.getCentreY() },
                                                 { 8, editor.getHeight() - 8 } };
            auto point = outside[(size_t) ((t / 2) % 3)];
            if (t % 2 == 0)
                if (const auto margin = transparentMargin (*static_cast<PelImage*> (page)))
                    point = *margin;
            peerClick (editor, point);
            if (shade->isVisible() || page->isVisible() || ! editor.getElementControls().isEmpty() || heads (s) != before)
            {
                ADD_FAILURE() << "module " << m << " type " << t << " \"" << name << "\": a click at " << point.toString()
                              << " on the dimmed area did not just close the editor";
                ++reported;
            }
        }
    }

    // The blocks without models of their own: IR opens the amplifier page but selects the
    // cabinet; S/R and VOL open their pages.
    const std::pair<int, juce::Component*> fixed[] = { { iMODULE_IR, ampPage }, { iMODULE_SR, page }, { iMODULE_VOL, page } };
    for (const auto& [module, expectedPage] : fixed)
    {
        if (editor.getBlock (module) == nullptr)
            continue;
        peerClick (editor, { 8, editor.getHeight() - 8 });
        peerClick (editor, editor.getBlock (module)->getBounds().getCentre());
        EXPECT_TRUE (expectedPage->isVisible()) << "module " << module;
        EXPECT_TRUE (selects (module)) << "module " << module;
        if (expectedPage == page)
        {
            EXPECT_FALSE (editor.getElementControls().isEmpty()) << "module " << module;
        }
    }
    peerClick (editor, { 8, editor.getHeight() - 8 });

    EXPECT_GT (opened, 40);
    EXPECT_TRUE (h.gatheredSentAndAnswered());
    const auto changes = h.controlChanges();
    for (size_t i = sentBefore; i < changes.size(); ++i)
        EXPECT_EQ (changes[i].first, selectedController) << "controller " << changes[i].first << " value " << changes[i].second;
    return true;
}

template <typename Editor>
void dimmedAreaGoesWithItsEditorAcrossAPresetChange (const sim::KrModelCase& modelCase)
{
    EditorHarness h (modelCase, 7, false);
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<Editor>();
    auto& s = h.state();

    // The DLY editor is open, then the preset changes to one whose DLY holds a type no
    // list knows (as an out-of-range byte from a device would).
    s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_DLY), 1);
    s.setSelectedModule (iMODULE_DLY);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    ASSERT_TRUE (ampview::refreshed (editor));
    ASSERT_TRUE (child (editor, "editorShade")->isVisible());

    s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_DLY), 0x3F);
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
    ASSERT_TRUE (ampview::refreshed (editor));
    EXPECT_FALSE (child (editor, "editorShade")->isVisible());
    EXPECT_FALSE (child (editor, "blockEditorBackground")->isVisible());
    EXPECT_TRUE (editor.getElementControls().isEmpty());
    EXPECT_TRUE (editor.getBlock (iMODULE_DLY)->getName().isEmpty());
}
} // namespace

TEST (ChainEditorClick, Kr58EveryModelOpensOnAClickAndTheDimmedAreaOnlyCloses)
{
    EXPECT_TRUE (clickEveryModelOpenAndCloseOutside (editortest::editorCases[0]));
}

TEST (ChainEditorClick, Kr58Mk2EveryModelOpensOnAClickAndTheDimmedAreaOnlyCloses)
{
    EXPECT_TRUE (clickEveryModelOpenAndCloseOutside (editortest::editorCases[1]));
}

TEST (ChainEditorClick, OtherEditorsOfTheFamilyOpenOnAClickAndTheDimmedAreaOnlyCloses)
{
    for (size_t i = 2; i < std::size (editortest::editorCases); ++i)
        clickEveryModelOpenAndCloseOutside (editortest::editorCases[i]);
}

TEST (ChainEditorClick, Kr58DimmedAreaGoesWithItsEditorAcrossAPresetChange)
{
    dimmedAreaGoesWithItsEditorAcrossAPresetChange<PelInstrumentPanelKR58> (sim::krKr58());
}

TEST (ChainEditorClick, Kr58Mk2DimmedAreaGoesWithItsEditorAcrossAPresetChange)
{
    dimmedAreaGoesWithItsEditorAcrossAPresetChange<PelInstrumentPanelKR58MK2> (sim::krKr58Mk2());
}

TEST (ChainEditorClick, NeuralAmplifierPageShowsANameOrAPlaceholderNeverANumber)
{
    EditorHarness h (sim::krKr58Mk2(), 7, false);
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58MK2>();
    auto& s = h.state();
    s.setBlackBoxName (0, "Tweed");

    const auto shownName = [&] (int ampType) -> juce::String {
        s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_AMP), (uint8_t) ampType);
        s.setSelectedModule (iMODULE_AMP);
        juce::PelMessageManager::getInstance()->postNotification (NOTIFY_PRESET_REFRESH, nullptr, 0);
        EXPECT_TRUE (ampview::refreshed (editor));
        for (auto* c : editor.getAmpControls())
            if (auto* label = dynamic_cast<juce::Label*> (c); label != nullptr && label->getName() == "NamLabel")
                return label->getText();
        return "(no label)";
    };

    // Slot 0 has a name; slot 9 has none; 132 is past the ten slots (a head byte of 186).
    EXPECT_EQ (shownName (krstate::neuralTypeBase), "Tweed");
    EXPECT_EQ (shownName (krstate::neuralTypeBase + 9), "--");
    EXPECT_EQ (shownName (krstate::neuralTypeBase + 132), "--");
}
