// The hover texts of every KR-family chain editor, block by block, in English and in another
// language: a block that swaps its list on a hold names that swap in every language, every
// other block names itself below it in the other languages and shows nothing in English.

#include <gtest/gtest.h>

#include <map>

#include "AmpViewSupport.h"
#include "app/LanguageManager.h"
#include "app/PelTipsComponent.h"
#include "support/ui/ControlChecks.h"
#include "support/ui/LanguageForTest.h"
#include "support/ui/MouseEvents.h"

using editortest::EditorHarness;

namespace
{
/** What hovering a block shows: its hold hint (every language) or its name (other languages). */
struct BlockHover
{
    const char* key;
    bool hold;
};

using HoverTable = std::map<int, BlockHover>;

const BlockHover cmpHold { "Hold: CMP<-->EFX", true }, efxHold { "Hold: EFX<-->MOD", true },
    modHold { "Hold: MOD<-->EFX", true }, rvbHold { "Hold: RVB<-->DLY", true };

/** The blocks of each model and what hovering them shows. */
HoverTable hoverTableOf (int deviceType)
{
    const HoverTable laterModels { { iMODULE_CMP, cmpHold },          { iMODULE_EFX, efxHold },
                                   { iMODULE_AMP, { "ICON_AMP", false } }, { iMODULE_EQ, { "ICON_EQ", false } },
                                   { iMODULE_NR, { "ICON_NG", false } },   { iMODULE_MOD, modHold },
                                   { iMODULE_DLY, { "ICON_DLY", false } }, { iMODULE_RVB, rvbHold },
                                   { iMODULE_IR, { "ICON_IR", false } },   { 10, { "ICON_PL", false } } };
    switch (deviceType)
    {
        case DEVICE_TYPE_KR58:
        case DEVICE_TYPE_KR58MK2:
        {
            auto t = laterModels;
            t.erase (10);
            t[iMODULE_WAH] = { "ICON_WAH", false };
            t[iMODULE_SR] = { "ICON_SR", false };
            t[iMODULE_VOL] = { "ICON_VOL", false };
            return t;
        }
        case DEVICE_TYPE_KR916: return laterModels;
        case DEVICE_TYPE_KR580MK2:
        {
            // The MOD block never swaps on this model.
            auto t = laterModels;
            t[iMODULE_MOD] = { "ICON_MOD", false };
            return t;
        }
        case DEVICE_TYPE_KR212:
        {
            // No block swaps.
            auto t = laterModels;
            t[iMODULE_CMP] = { "ICON_CMP", false };
            t[iMODULE_EFX] = { "ICON_EFX", false };
            t[iMODULE_MOD] = { "ICON_MOD", false };
            t[iMODULE_RVB] = { "ICON_RVB", false };
            return t;
        }
        default: return {};
    }
}

/** The bubble after the pointer moved onto p: (text, owner, drawn area in the owner's
    top-level coordinates); empty text when none shows. */
struct ShownBubble
{
    juce::String text;
    juce::Component* owner = nullptr;
    juce::Rectangle<int> area;
};

ShownBubble hoverAt (KrChainEditor& editor, juce::Point<int> p)
{
    auto& common = *CommonCode::getInstance();
    common.hideTips();
    editor.mouseMove (testsupport::mouse (editor, p, p));
    auto* tips = common.getTips();
    if (tips == nullptr)
        return {};
    return { tips->getText(), tips->getOwner(), tips->getBubbleArea() };
}
} // namespace

TEST (ChainEditorHover, EveryBlockOfEveryModelShowsTheBubbleItsModelOffers)
{
    ampview::forEachModelEditor ([] (const ampview::ModelCase& c, EditorHarness&, KrChainEditor& editor) {
        ampview::closeBlockEditor (editor);
        const auto table = hoverTableOf (c.deviceType);

        int hovered = 0;
        for (int module = 0; module < iMODULE_COUNT; ++module)
        {
            auto* block = editor.getBlock (module);
            if (block == nullptr || ! block->isVisible())
                continue;
            SCOPED_TRACE ("module " + juce::String (module));
            const auto expected = table.find (module);
            ASSERT_NE (expected, table.end()) << "a block the model does not show";
            const auto& [key, hold] = expected->second;
            ++hovered;

            for (const int language : { LANGUAGE_ENGLISH, LANGUAGE_RUSSIAN })
            {
                SCOPED_TRACE (language == LANGUAGE_ENGLISH ? "English" : "Russian");
                const testsupport::LanguageForTest shown (language);
                const auto bubble = hoverAt (editor, block->getBounds().getCentre());

                if (language == LANGUAGE_ENGLISH && ! hold)
                {
                    EXPECT_EQ (bubble.text, "") << "no bubble in English";
                    continue;
                }
                EXPECT_EQ (bubble.text, juce::translate (key));
                EXPECT_EQ (bubble.owner, block);
                if (! hold && bubble.owner == block)
                {
                    const auto blockArea = block->getTopLevelComponent()->getLocalArea (&editor, block->getBounds());
                    EXPECT_GE (bubble.area.getY(), blockArea.getBottom()) << "below the block, as the other names";
                }
            }
        }
        EXPECT_EQ (hovered, (int) table.size()) << "every block of the model";
    });
}

// A hold acts only where its hint shows: the KR212 has no swaps, so a held block keeps its
// effect and nothing but the click's selection reaches the device.
TEST (ChainEditorHover, HoldingABlockOfTheKr212ChangesNothing)
{
    EditorHarness h (sim::krKr212());
    ASSERT_TRUE (h.connected);
    auto* editor = editortest::makeRegisteredEditor (h, DEVICE_TYPE_KR212);
    ASSERT_NE (editor, nullptr);
    ampview::closeBlockEditor (*editor);

    for (const int module : { iMODULE_CMP, iMODULE_EFX, iMODULE_MOD, iMODULE_RVB })
    {
        SCOPED_TRACE ("module " + juce::String (module));
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        const auto before = h.controlChanges().size();
        const auto head = h.state().getCurrentPresetPart()[module];
        const auto name = editor->getBlock (module)->getName();

        const auto p = editor->getBlock (module)->getBounds().getCentre();
        editor->mouseDown (testsupport::mouse (*editor, p, p));
        // Held until a hold timer the press started has run.
        ASSERT_TRUE (waits::timersRan (KrChainEditor::holdDelayMs));
        editor->mouseUp (testsupport::mouse (*editor, p, p));
        ASSERT_TRUE (h.gatheredSentAndAnswered());
        ampview::closeBlockEditor (*editor);

        EXPECT_EQ (h.state().getCurrentPresetPart()[module], head);
        EXPECT_EQ (editor->getBlock (module)->getName(), name);
        const auto changes = h.controlChanges();
        const std::vector<std::pair<int, int>> sinceHold (changes.begin() + (std::ptrdiff_t) before, changes.end());
        EXPECT_EQ (testsupport::lastValueOf (sinceHold, h.controllerAt (module)), -1) << "no switch value sent";
    }
}
