// Every effect model of every model's chain editor, at every place of the chain: no two
// blocks and no two labels overlap, every label's text fits, and the fixed texts of the
// editors and the toolbar fit in every language.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "app/ModelPanels.h"
#include "app/StandaloneFilterWindow.h"
#include "app/core/ModelerConfig.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/ShellHarness.h"

using editortest::EditorHarness;

namespace
{
/** The models with a simulated device, with the device type the shell's registry knows them by. */
struct EditorCase
{
    int deviceType;
    sim::KrModelCase (*make)();
    bool kr58Layout;  ///< the harness's every-module preset fits its parts
};

const EditorCase editorCases[] = {
    { DEVICE_TYPE_KR58, sim::krKr58, true },         { DEVICE_TYPE_KR58MK2, sim::krKr58Mk2, true },
    { DEVICE_TYPE_KR212, sim::krKr212, false },      { DEVICE_TYPE_KR916, sim::krKr916, false },
    { DEVICE_TYPE_KR580MK2, sim::krKr580Mk2, false },
};

/** The model's chain editor through the shell's registry, or nullptr when it is not of the KR58 design. */
KrChainEditor* makeRegisteredEditor (EditorHarness& h, int deviceType)
{
    const auto* row = findModelPanels (deviceType);
    if (row == nullptr || row->editor == nullptr)
        return nullptr;
    auto made = row->editor();
    auto* editor = dynamic_cast<KrChainEditor*> (made.get());
    if (editor != nullptr)
        h.editor = std::move (made);
    return editor;
}

bool textFits (const juce::Label& label)
{
    const auto room = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    return label.getText().isEmpty()
           || (label.getFont().getStringWidthFloat (label.getText()) <= (float) room.getWidth() + 0.5f
               && label.getFont().getHeight() <= (float) room.getHeight() + 0.5f);
}

/** What is wrong with the chain as it stands (empty when nothing). */
juce::StringArray chainFaults (KrChainEditor& editor)
{
    constexpr int modules = 12;
    juce::StringArray faults;
    for (int a = 0; a < modules; ++a)
    {
        const auto* block = editor.getBlock (a);
        const auto* label = editor.getBlockLabel (a);
        const auto name = "module " + juce::String (a) + " (" + block->getName() + ")";

        constexpr int smallestBlock = 20;
        if (block->getWidth() < smallestBlock || block->getHeight() < smallestBlock)
            faults.add (name + " has no picture to show: " + block->getBounds().toString());
        if (block->getX() < 0 || block->getRight() > editor.getWidth())
            faults.add (name + " leaves the editor: " + block->getBounds().toString());
        if (block->getBottom() > label->getY())
            faults.add (name + " reaches into the label row: " + block->getBounds().toString());
        if (! textFits (*label))
            faults.add (name + " label \"" + label->getText() + "\" does not fit " + label->getBounds().toString());

        for (int b = a + 1; b < modules; ++b)
        {
            if (block->getBounds().intersects (editor.getBlock (b)->getBounds()))
                faults.add (name + " overlaps module " + juce::String (b) + ": " + block->getBounds().toString() + " / "
                            + editor.getBlock (b)->getBounds().toString());
            if (label->getBounds().intersects (editor.getBlockLabel (b)->getBounds()))
                faults.add (name + " label overlaps module " + juce::String (b) + "'s");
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
    for (int k = 1; k < editortest::swappedListSize (module); ++k)
        types.push_back ({ k + own - 1, true });
    if (module == iMODULE_AMP)
        for (int t : { lastBuiltInAmpType + 1, krstate::neuralTypeBase, krstate::neuralTypeBase + 9 })
            types.push_back ({ t, false });
    types.push_back ({ unknownType, false });
    return types;
}
} // namespace

TEST (ChainEditorLayoutWalk, EveryEffectModelAtEveryPlaceLaysOutWithoutOverlapsAndItsLabelsFit)
{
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

        const auto deviceOrder = s.getCurrentPresetModuleOrderCopy();
        int reported = 0;

        for (size_t i = 0; i < longest && reported < 10; ++i)
        {
            for (int m = 0; m <= iMODULE_RVB; ++m)
            {
                const auto& walked = types[(size_t) m][i % types[(size_t) m].size()];
                krstate::setSwapped (s, m, walked.swapped);
                s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, (uint8_t) m),
                                               (uint8_t) walked.type);
            }

            // Each block visits each place of the chain.
            for (int shift = 0; shift < 12 && reported < 10; ++shift)
            {
                std::vector<uint8_t> order (deviceOrder);
                std::rotate (order.begin(), order.begin() + shift, order.end());
                s.setCurrentPresetModuleOrder (order.data());
                editor->refreshAll();

                auto faults = chainFaults (*editor);
                if (shift == 0)
                    for (int m = 0; m <= iMODULE_RVB; ++m)
                    {
                        // A model the catalogue knows shows its own icon.
                        const auto name = krstate::effectModelName (s, *ModelerConfig::getInstance(), m, lastAmp);
                        const auto* entry = CommonCode::getInstance()->getDisplayConfig (name);
                        if (entry == nullptr)
                            continue;
                        const auto* block = editor->getBlock (m);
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
    for (const auto& c : { editorCases[0], editorCases[1] })
    {
        EditorHarness h (c.make());
        ASSERT_TRUE (h.connected);

        for (int language = LANGUAGE_ENGLISH; language <= LANGUAGE_RUSSIAN; ++language)
        {
            LanguageManager::getInstance()->setLanguage (language);
            auto* editor = makeRegisteredEditor (h, c.deviceType);
            ASSERT_NE (editor, nullptr);
            for (int m = 0; m < 12; ++m)
            {
                const auto* label = editor->getBlockLabel (m);
                EXPECT_TRUE (textFits (*label)) << "language " << language << " \"" << label->getText() << "\" in "
                                                << label->getBounds().toString();
            }
            h.editor.reset();
        }
    }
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
        sim::pumpFor (5);
        for (auto widget : { Widget::tempoLabel, Widget::bpmLabel, Widget::programNameLabel, Widget::zoomLabel,
                             Widget::presetNameLabel })
        {
            auto* label = dynamic_cast<juce::Label*> (w.getWidget (widget));
            if (label == nullptr || ! label->isVisible())
                continue;
            EXPECT_TRUE (textFits (*label)) << "language " << language << " widget " << (int) widget << " \""
                                            << label->getText() << "\" in " << label->getBounds().toString();
        }
    }
    LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
}
