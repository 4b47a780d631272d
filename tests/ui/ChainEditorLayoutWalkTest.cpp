// Every effect model of every model's chain editor, at every place of the chain: no two
// blocks and no two labels overlap, every label's text fits, and the fixed texts of the
// editors, the toolbar and the drum loop page fit in every language.

#include <gtest/gtest.h>

#include "DrumLoopMidiSupport.h"
#include "app/CommonCode.h"
#include "app/ModelPanels.h"
#include "app/StandaloneFilterWindow.h"
#include "app/core/ModelerConfig.h"
#include "panels/drumloop/PelDrumLoopPanelKR212.h"
#include "panels/drumloop/PelDrumLoopPanelKR58.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/ShellHarness.h"

using editortest::EditorHarness;
using editortest::editorCases;
using editortest::makeRegisteredEditor;

namespace
{
bool textFits (const juce::Label& label)
{
    // The text is drawn inside the label's border, so only what remains after it counts as room.
    const auto room = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    // An empty text fits any room. Otherwise one unsqueezed line is measured with half a pixel of
    // tolerance: in a room 40 px wide, 40.4 px passes and 40.6 px fails. A text that the label
    // would squeeze horizontally to fit is therefore still a fault.
    return label.getText().isEmpty()
           || (label.getFont().getStringWidthFloat (label.getText()) <= (float) room.getWidth() + 0.5f
               && label.getFont().getHeight() <= (float) room.getHeight() + 0.5f);
}

/** What is wrong with the chain as it stands (empty when nothing). Blocks a model does not
    have, or hides, are left out. */
juce::StringArray chainFaults (KrChainEditor& editor)
{
    constexpr int modules = 12;
    constexpr int smallestBlock = 20;

    struct Shown
    {
        int module;
        const PelImage* block;
        const juce::Label* label;
    };
    // Only visible blocks are collected, so the pair comparison below needs no further check on
    // them. The label may be null and is tested before each use.
    std::vector<Shown> shown;
    for (int m = 0; m < modules; ++m)
        if (const auto* block = editor.getBlock (m); block != nullptr && block->isVisible())
            shown.push_back ({ m, block, editor.getBlockLabel (m) });

    juce::StringArray faults;
    for (size_t a = 0; a < shown.size(); ++a)
    {
        const auto& [module, block, label] = shown[a];
        const auto name = "module " + juce::String (module) + " (" + block->getName() + ")";

        if (block->getWidth() < smallestBlock || block->getHeight() < smallestBlock)
            faults.add (name + " has no picture to show: " + block->getBounds().toString());
        if (block->getX() < 0 || block->getRight() > editor.getWidth())
            faults.add (name + " leaves the editor: " + block->getBounds().toString());
        // Touching is allowed: a block whose bottom is 600 passes above a label that starts at
        // 600.
        if (label != nullptr && block->getBottom() > label->getY())
            faults.add (name + " reaches into the label row: " + block->getBounds().toString());
        if (label != nullptr && ! textFits (*label))
            faults.add (name + " label \"" + label->getText() + "\" does not fit " + label->getBounds().toString());

        // Starting at a + 1 compares each pair once and never a block with itself; twelve shown
        // blocks give 66 pairs.
        for (size_t b = a + 1; b < shown.size(); ++b)
        {
            const auto& other = shown[b];
            // Rectangles that merely share an edge do not intersect, and an empty one intersects
            // nothing, so a collapsed block is caught by the size check above and not here.
            if (block->getBounds().intersects (other.block->getBounds()))
                faults.add (name + " overlaps module " + juce::String (other.module) + ": " + block->getBounds().toString()
                            + " / " + other.block->getBounds().toString());
            // Label visibility matters only for this check; the fit and label row checks also
            // cover hidden labels.
            if (label != nullptr && other.label != nullptr && label->isVisible() && other.label->isVisible()
                && label->getBounds().intersects (other.label->getBounds()))
                faults.add (name + " label overlaps module " + juce::String (other.module) + "'s");
        }
    }
    return faults;
}

/** One head a block is walked through: its type and the block's swap flag. */
struct Walked
{
    int type;
    bool swapped;
};

/** What a module's block is walked through: BYPASS, every model of its own list, every
    model of the other kind's list with the swap flag set, for the amplifier the neural
    types, and one type no list holds. */
std::vector<Walked> walkedTypes (int module, int lastBuiltInAmpType)
{
    constexpr int unknownType = 0x3F;
    std::vector<Walked> types;
    const int own = editortest::ownListSize (module);
    for (int t = 0; t < own; ++t)
        types.push_back ({ t, false });
    // The other kind's models are numbered on from the end of the own list, leaving out its entry
    // 0. With 5 own entries and 4 swapped ones, k = 1 to 3 gives types 5, 6 and 7. A swapped list
    // of one entry or none adds nothing.
    for (int k = 1; k < editortest::swappedListSize (module); ++k)
        types.push_back ({ k + own - 1, true });
    // The first number past the built-in amplifiers, then the first and the tenth neural type.
    if (module == iMODULE_AMP)
        for (int t : { lastBuiltInAmpType + 1, krstate::neuralTypeBase, krstate::neuralTypeBase + 9 })
            types.push_back ({ t, false });
    // Added for each module, so the list is never empty and the walk can take a remainder by its
    // size.
    types.push_back ({ unknownType, false });
    return types;
}
} // namespace

TEST (ChainEditorLayoutWalk, EveryEffectModelAtEveryPlaceLaysOutWithoutOverlapsAndItsLabelsFit)
{
    // Models without an editor are skipped, so the count checked at the end keeps the test from
    // passing with next to nothing walked.
    int editorsWalked = 0;

    for (const auto& c : editorCases)
    {
        EditorHarness h (c.make(), 7, c.kr58Layout);
        ASSERT_TRUE (h.connected);
        auto* editor = makeRegisteredEditor (h, c.deviceType);
        if (editor == nullptr)
            continue;
        ++editorsWalked;

        auto& s = h.state();
        const int lastAmp = editor->getEditorModel().lastBuiltInAmpType;
        std::vector<std::vector<Walked>> types;
        size_t longest = 0;
        for (int m = 0; m <= iMODULE_RVB; ++m)
        {
            types.push_back (walkedTypes (m, lastAmp));
            longest = std::max (longest, types.back().size());
        }

        // Taken once before the walk: each rotation starts from this order, so shifts do not add
        // up.
        const auto deviceOrder = s.getCurrentPresetModuleOrderCopy();
        int reported = 0;

        // All modules advance together instead of in every combination, and shorter lists wrap
        // round: with 5 types, step 7 takes index 2. As the steps follow the longest list, each
        // type has its turn unless ten faults end this editor's walk early.
        for (size_t i = 0; i < longest && reported < 10; ++i)
        {
            for (int m = 0; m <= iMODULE_RVB; ++m)
            {
                const auto& walked = types[(size_t) m][i % types[(size_t) m].size()];
                // The flag is written at each step along with the type, so a swapped block of the
                // step before does not stay swapped.
                krstate::setSwapped (s, m, walked.swapped);
                s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, (uint8_t) m),
                                               (uint8_t) walked.type);
            }

            // Each block visits each place of the chain.
            for (int shift = 0; shift < 12 && reported < 10; ++shift)
            {
                // A shift of 3 moves the block at place 5 to place 2 and the first three blocks to
                // the end. The order must hold at least eleven entries for the largest shift to
                // stay within it.
                std::vector<uint8_t> order (deviceOrder);
                std::rotate (order.begin(), order.begin() + shift, order.end());
                s.setCurrentPresetModuleOrder (order.data());
                // Called directly, without a notification, so that the positions read next belong
                // to this order.
                editor->refreshAll();

                auto faults = chainFaults (*editor);
                // Rotating changes places and not types, so one icon check per step is enough.
                if (shift == 0)
                    for (int m = 0; m <= iMODULE_RVB; ++m)
                    {
                        // A model the catalogue knows shows its own icon.
                        const auto name = krstate::effectModelName (s, *ModelerConfig::getInstance(), m, lastAmp);
                        const auto* entry = CommonCode::getInstance()->getDisplayConfig (name);
                        if (entry == nullptr)
                            continue;
                        const auto* block = editor->getBlock (m);
                        if (block == nullptr)
                            continue;
                        // juce::Image compares the shared pixel data and not the pixels, so this
                        // relies on loadResourceImage returning the same image for the same icon.
                        // Validity is tested separately because two null images compare equal.
                        if (block->getName() != entry->name || ! block->getImage().isValid()
                            || block->getImage() != CommonCode::loadResourceImage (entry->icon))
                            faults.add ("module " + juce::String (m) + " \"" + name + "\" does not show its icon "
                                        + entry->icon);
                    }

                for (const auto& fault : faults)
                    if (reported++ < 10)
                        ADD_FAILURE() << editor->getName() << " step " << i << " shift " << shift << ": " << fault;
            }
        }
    }

    EXPECT_GE (editorsWalked, 2);
}

TEST (ChainEditorLayoutWalk, BlockLabelsFitInEveryLanguage)
{
    int editorsChecked = 0;
    for (const auto& c : editorCases)
    {
        EditorHarness h (c.make(), 7, c.kr58Layout);
        ASSERT_TRUE (h.connected);

        // Counts through the language constants, which must stay consecutive with English first
        // and Russian last for the loop to reach each one between them.
        for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
        {
            // Set before the editor is built, so its labels are created in this language.
            LanguageManager::getInstance()->setLanguage (language);
            auto* editor = makeRegisteredEditor (h, c.deviceType);
            // Leaves the language loop, since the editor is missing for the model and not for one
            // language.
            if (editor == nullptr)
                break;
            // Counted in one language only, so that a model adds one and not one per language.
            editorsChecked += language == LANGUAGE_ENGLISH ? 1 : 0;
            for (int m = 0; m < 12; ++m)
            {
                const auto* label = editor->getBlockLabel (m);
                if (label == nullptr)
                    continue;
                EXPECT_TRUE (textFits (*label)) << "language " << language << " \"" << label->getText() << "\" in "
                                                << label->getBounds().toString();
            }
            h.editor.reset();
        }
    }
    EXPECT_GE (editorsChecked, 2);
}

TEST (ChainEditorLayoutWalk, ToolbarTextsFitInEveryLanguage)
{
    ShellHarness shell;
    auto& w = shell.open();
    juce::String port ("PEL KR-58 MKII MIDI 1");
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_DEVICE_IDENTIFIED, &port, 4);

    using Widget = StandaloneFilterWindow::Widget;
    for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
    {
        LanguageManager::getInstance()->setLanguage (language);
        for (auto widget : { Widget::tempoLabel, Widget::bpmLabel, Widget::programNameLabel, Widget::zoomLabel,
                             Widget::presetNameLabel })
        {
            auto* label = dynamic_cast<juce::Label*> (w.getWidget (widget));
            // A widget that is absent or hidden is passed over, not reported.
            if (label == nullptr || ! label->isVisible())
                continue;
            EXPECT_TRUE (textFits (*label)) << "language " << language << " widget " << (int) widget << " \""
                                            << label->getText() << "\" in " << label->getBounds().toString();
        }
    }
    // The language manager is a shared instance; left in Russian, it would change the texts later
    // tests see.
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
}

namespace
{
/** Width of the see-through middle of a knob's picture on the row through its centre: the
    caption drawn beneath the knob shows only there. */
int knobOpeningWidth (juce::Component& knob)
{
    // At scale 1 a picture pixel equals a component pixel, so the result can be compared directly
    // with a text width.
    const auto picture = knob.createComponentSnapshot (knob.getLocalBounds(), false, 1.0f);
    const int y = picture.getHeight() / 2;
    const auto clear = [&] (int x) { return picture.getPixelAt (x, y).getAlpha() < 128; };
    int left = picture.getWidth() / 2, right = left;
    // An opaque centre means no opening, and any caption with a width is then reported as too
    // wide.
    if (! clear (left))
        return 0;
    while (left > 0 && clear (left - 1))
        --left;
    while (right < picture.getWidth() - 1 && clear (right + 1))
        ++right;
    // Both ends are clear pixels and belong to the opening: from 20 to 49 it is 30 wide.
    return right - left + 1;
}

// Gives both page classes one function signature, so the case table can hold plain function
// pointers.
template <typename Page>
std::unique_ptr<DrumLoopPanel> makeDrumPage()
{
    return std::make_unique<Page>();
}
} // namespace

TEST (ChainEditorLayoutWalk, DrumLoopPageCaptionsFitInEveryLanguageAndLooperState)
{
    struct Case
    {
        sim::KrModelCase (*kr)();
        std::unique_ptr<DrumLoopPanel> (*make)();
    };
    const Case cases[] = { { sim::krKr58, makeDrumPage<PelDrumLoopPanelKR58> },
                           { sim::krKr212, makeDrumPage<PelDrumLoopPanelKR212> } };
    const int looperStates[] = { drumloop::looperIdle,    drumloop::looperRec,      drumloop::looperPlay,
                                 drumloop::looperDub,     drumloop::looperWaitRec,  drumloop::looperPlayRedo,
                                 drumloop::looperPlayUndo };

    int reported = 0;
    // Only the first 20 faults are printed, but the walk goes on to its end.
    const auto report = [&] (const juce::String& fault) {
        if (reported++ < 20)
            ADD_FAILURE() << fault;
    };

    for (const auto& c : cases)
    {
        dlmtest::Device device (c.kr());
        ASSERT_TRUE (device.connected);

        for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
        {
            LanguageManager::getInstance()->setLanguage (language);
            auto page = c.make();
            const auto where = page->getName() + " language " + juce::String (language) + ": ";
            const int opening = knobOpeningWidth (*page->drumVolumeKnob);

            for (const int state : looperStates)
            {
                const auto code = (uint8_t) state;
                // The state byte alone changes nothing on the page; the notification that follows
                // makes it take up the new looper state before its labels are measured.
                device.state().setLooperBytes (drumloop::loopStateByte, &code, 1);
                juce::PelMessageManager::getInstance()->postNotification (NOTIFY_DRUM_LOOP_CHANGED, nullptr, 0);

                // Direct children only: a label nested inside another component would not be
                // measured.
                for (auto* child : page->getChildren())
                {
                    auto* label = dynamic_cast<juce::Label*> (child);
                    if (label == nullptr || ! label->isVisible())
                        continue;
                    const auto text = label->getText();
                    if (! textFits (*label))
                        report (where + "\"" + text + "\" does not fit " + label->getBounds().toString() + " (looper state "
                                + juce::String (state) + ")");

                    // The level knob's caption shows through the knob's open middle only.
                    const float width = label->getFont().getStringWidthFloat (text);
                    // A caption exactly as wide as the opening passes.
                    if (label == page->volKnobCaption.get() && width > (float) opening)
                        report (where + "\"" + text + "\" (" + juce::String (width, 1) + " px) is wider than the knob's opening ("
                                + juce::String (opening) + " px)");
                }
            }
        }
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);

        // Every pattern name the menu offers, in the genre field.
        auto page = c.make();
        for (int pattern = 0; pattern < page->getPatternNames().size(); ++pattern)
        {
            // Menu results count from 1, because a JUCE popup menu returns 0 when dismissed;
            // pattern 0 is therefore sent as 1. The genre label is read straight after, so the
            // handler has to update it before returning.
            DrumLoopPanel::onGenreMenuResult (page->getModel(), pattern + 1);
            if (! textFits (*page->genreLabel))
                report (page->getName() + " pattern \"" + page->genreLabel->getText() + "\" does not fit "
                        + page->genreLabel->getBounds().toString());
        }
    }
}
