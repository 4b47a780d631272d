// Where the chain editors open their lists: every list of every KR-family editor stays inside
// the top window at every zoom, with its last rows reachable, and each model's lists stand
// where its own table puts them.

#include <gtest/gtest.h>

#include <optional>

#include "app/core/ModelerConfig.h"
#include "demo/KrFamilyProfile.h"
#include "demo/Tvb550Profile.h"
#include "panels/editor/KrChainEditor.h"
#include "panels/editor/KrEditorState.h"
#include "panels/editor/KrPopupMenu.h"
#include "panels/editor/PelInstrumentPanel.h"
#include "panels/editor/PelPopupMenu.h"
#include "panels/editor/PelPopupMenuKR580MK2.h"
#include "panels/editor/PelPopupMenuKR916.h"
#include "support/ui/EditorHarness.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/ShellHarness.h"
#include "support/ui/SnapshotSheet.h"
#include "support/ui/TextFit.h"
#include "AmpViewSupport.h"

using editortest::EditorHarness;
using testsupport::centreOf;
using testsupport::click;

namespace
{
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

/** Scaled edges land between pixels: a list ending on the window's edge may pass it by this much. */
constexpr float edgeTolerance = 0.01f;

/** What of the open list lies outside the top window, as text (empty when nothing). */
juce::StringArray outsideWindow (StandaloneFilterWindow& window, const KrPopupMenu& list)
{
    juce::StringArray faults;
    const auto area = window.getLocalBounds();
    const auto check = [&] (const juce::Component& c, const juce::String& what) {
        const auto r = window.getLocalArea (&list, c.getBounds().toFloat());
        if (! area.toFloat().expanded (edgeTolerance).contains (r))
            faults.add (what + " at " + r.toString() + " outside " + area.toString());
    };
    check (list.getItemBackground(), "panel");
    for (auto* label : list.getItemLabels())
        if (label->isVisible())
            check (*label, "row \"" + label->getText() + "\"");
    return faults;
}

/** The same for the TVB-550's list. */
juce::StringArray outsideWindow (StandaloneFilterWindow& window, const PelPopupMenu& list)
{
    juce::StringArray faults;
    const auto area = window.getLocalBounds();
    const auto check = [&] (juce::Rectangle<int> inList, const juce::String& what) {
        const auto r = window.getLocalArea (&list, inList.toFloat());
        if (! area.toFloat().expanded (edgeTolerance).contains (r))
            faults.add (what + " at " + r.toString() + " outside " + area.toString());
    };
    check (list.getItemBackground(), "panel");
    for (auto* label : list.getItemLabels())
        if (label->isVisible())
            check (label->getBounds(), "row \"" + label->getText() + "\"");
    return faults;
}

/** The rows of an open list whose text does not show whole on its white panel (list
    coordinates): characters cut, or ink past the panel. Each row is also tried in the font
    of the marked row when one is given (any row is marked once it is the block's model). */
juce::StringArray rowsOffThePanel (const juce::OwnedArray<juce::Label>& rows, juce::Rectangle<int> panel,
                                   std::optional<juce::Font> marked = {})
{
    constexpr float inkTolerance = 0.5f;
    juce::StringArray faults;
    const auto check = [&] (const juce::Label& row, const juce::String& what) {
        if (const auto fault = testsupport::labelTextFault (row); fault.isNotEmpty())
            faults.add (what + fault);
        const auto ink = testsupport::inkBounds (testsupport::labelGlyphs (row)) + row.getPosition().toFloat();
        if (! panel.toFloat().expanded (inkTolerance).contains (ink))
            faults.add (what + "ink " + ink.toString() + " past the panel " + panel.toString());
    };
    for (auto* row : rows)
    {
        if (! row->isVisible() || row->getText().isEmpty())
            continue;
        check (*row, "\"" + row->getText() + "\" ");
        if (marked)
        {
            juce::Label copy;
            copy.setBounds (row->getBounds());
            copy.setBorderSize (row->getBorderSize());
            copy.setJustificationType (row->getJustificationType());
            copy.setMinimumHorizontalScale (row->getMinimumHorizontalScale());
            copy.setFont (*marked);
            copy.setText (row->getText(), juce::dontSendNotification);
            check (copy, "\"" + row->getText() + "\" marked: ");
        }
    }
    return faults;
}

/** A point on the dimmed area around a block editor. */
const juce::Point<int> closeEditorPoint { 20, 700 };

/** The model's editor once the shell shows it and the read-out's follow-ups went out, or
    nullptr when it does not come. */
juce::Component* shownEditor (ShellHarness& shell)
{
    const bool shown = waits::until ([&] { return shell.main().getEditor() != nullptr && shell.engine().getQueueLength() == 0; },
                                       30000);
    return shown ? shell.main().getEditor() : nullptr;
}

/** The TVB-550's editor in the shell's window, connected to its simulated device and with no
    block editor open; nullptr when it does not come. */
PelInstrumentPanel* openTvb550Editor (ShellHarness& shell)
{
    auto& w = shell.open();
    shell.ports().addDevice (sim::makeTvb550Profile());
    if (! waits::until ([&] { return w.isConnected(); }))
        return nullptr;
    auto* editor = dynamic_cast<PelInstrumentPanel*> (shownEditor (shell));
    if (editor != nullptr)
        click (*editor, closeEditorPoint);
    return editor;
}

/** Where a user opens the TVB-550's lists (editor points): each visible block, the
    microphone and the cabinet picture (beside the microphone standing on it). */
std::vector<std::pair<juce::Point<int>, juce::String>> tvbListOpeners (PelInstrumentPanel& editor)
{
    std::vector<std::pair<juce::Point<int>, juce::String>> targets;
    for (int slot = tvbchain::cmp; slot < tvbchain::pl; ++slot)
        if (auto* block = editor.getSlotBlock ((tvbchain::Slot) slot); block != nullptr && block->isVisible())
            targets.emplace_back (centreOf (block), "block " + juce::String (slot));
    if (editor.getMicImage().isVisible())
        targets.emplace_back (centreOf (&editor.getMicImage()), "microphone");
    if (editor.getCabinetImage().isVisible())
        targets.emplace_back (editor.getCabinetImage().getBounds().getTopLeft() + juce::Point<int> (4, 4), "cabinet");
    return targets;
}

/** A cabinet with a microphone (so the cabinet picture and the microphone show). */
constexpr int microphoneCabinet = 7;

/** A combo amplifier, not the one that cabinet belongs to: it stands beside the cabinet. */
constexpr int comboAmp = 1;
} // namespace

TEST (ChainEditorListPlacement, EveryListOfEveryModelStaysInsideTheWindowAtEveryZoom)
{
    const char* models[] = { "KR58", "KR58MK2", "KR212", "KR916", "KR580MK2" };
    const std::pair<int, const char*> zooms[] = { { 1, "80 %" }, { 3, "100 %" }, { 5, "120 %" }, { 8, "150 %" } };

    for (const auto* name : models)
    {
        ShellHarness shell;
        auto& w = shell.open();
        shell.ports().addDevice (sim::makeKrProfile (name));
        ASSERT_TRUE (waits::until ([&] { return w.isConnected(); })) << name;

        auto* editor = dynamic_cast<KrChainEditor*> (shownEditor (shell));
        ASSERT_NE (editor, nullptr) << name;
        ASSERT_TRUE (ampview::refreshed (*editor)) << name;
        auto& s = editor->getEditorModel().state();
        s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_IR), microphoneCabinet);
        s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_AMP), comboAmp);
        krstate::post (NOTIFY_PRESET_REFRESH);
        ASSERT_TRUE (ampview::refreshed (*editor)) << name;
        auto& list = *editor->getEffectModelPopup();

        auto* cabinet = editor->getChildByMember ("cabinetImage");
        auto* mic = editor->getChildByMember ("micImage");
        ASSERT_TRUE (cabinet->isVisible()) << name;

        // The combo beside the cabinet shows whole, and so does the microphone on the cabinet.
        auto* combo = editor->getChildByMember ("ampImage");
        EXPECT_TRUE (combo->isVisible()) << name;
        EXPECT_FALSE (combo->getBounds().intersects (cabinet->getBounds()))
            << name << " " << combo->getBounds().toString() << " " << cabinet->getBounds().toString();
        EXPECT_TRUE (editor->getLocalBounds().contains (combo->getBounds())) << name;
        if (mic->isVisible())
        {
            EXPECT_TRUE (cabinet->getBounds().contains (mic->getBounds()))
                << name << " " << mic->getBounds().toString() << " " << cabinet->getBounds().toString();
        }

        // For a look: the window with a block's editor open, then with the cabinet list open.
        std::vector<testsupport::SheetCell> sheet;
        const int shownBlocks[] = { iMODULE_DLY, iMODULE_CMP, iMODULE_MOD, iMODULE_EFX };
        int shown = 0;

        for (const auto& [zoom, percent] : zooms)
        {
            w.setZoom (zoom);
            const auto where = juce::String (name) + " at " + percent;

            const int module = shownBlocks[shown++ % (int) std::size (shownBlocks)];
            if (auto* block = editor->getBlock (module); block != nullptr && block->isVisible())
            {
                click (*editor, centreOf (block));
                ASSERT_TRUE (ampview::refreshed (*editor)) << where;
                sheet.push_back ({ where + ", " + block->getName() + " open", w.createComponentSnapshot (w.getLocalBounds()) });
            }

            // Lists open from the amplifier view (a click on the dimmed area closes a block editor).
            click (*editor, closeEditorPoint);
            ASSERT_TRUE (ampview::refreshed (*editor)) << where;
            ASSERT_FALSE (editor->getChildByMember ("editorShade")->isVisible()) << where;

            // The cabinet picture: the whole cabinet list, USER and COLLECTION included.
            // (The microphone stands on the picture: press beside it.)
            auto onCabinet = cabinet->getBounds().getTopLeft() + juce::Point<int> (4, 4);
            ASSERT_FALSE (mic->getBounds().contains (onCabinet)) << where;
            click (*editor, onCabinet, rightButton);
            ASSERT_TRUE (list.isVisible()) << where;
            ASSERT_EQ (list.getCurrentModule(), iMODULE_IR) << where;
            EXPECT_TRUE (outsideWindow (w, list).isEmpty()) << where << "\n" << outsideWindow (w, list).joinIntoString ("\n");
            const auto& cabinets = ModelerConfig::getInstance()->cabNames;
            for (const auto* last : { "USER", "COLLECTION" })
            {
                const int row = cabinets.indexOf (last);
                if (row < 0)
                    continue;
                EXPECT_TRUE (list.getItemLabels()[row]->isVisible()) << where << " " << last;
                EXPECT_EQ (list.getItemLabels()[row]->getText(), last) << where;
            }
            sheet.push_back ({ where + ", cabinet list", w.createComponentSnapshot (w.getLocalBounds()) });
            list.setVisible (false);

            // Every block, the microphone and the copy-scene button.
            std::vector<std::pair<juce::Component*, juce::String>> targets;
            for (int module = 0; module < iMODULE_COUNT; ++module)
                if (auto* block = editor->getBlock (module); block != nullptr && block->isVisible())
                    targets.emplace_back (block, "block " + juce::String (module));
            if (mic->isVisible())
                targets.emplace_back (mic, "microphone");
            for (const auto& [target, what] : targets)
            {
                click (*editor, centreOf (target), rightButton);
                EXPECT_TRUE (list.isVisible()) << where << " " << what;
                EXPECT_TRUE (outsideWindow (w, list).isEmpty()) << where << " " << what << "\n"
                                                                << outsideWindow (w, list).joinIntoString ("\n");
                list.setVisible (false);
            }

            if (auto* copy = editor->getChildByMember ("copySceneButton"); copy != nullptr && copy->isVisible())
            {
                click (*editor, centreOf (copy));
                EXPECT_TRUE (list.isVisible()) << where << " copy scene";
                EXPECT_TRUE (outsideWindow (w, list).isEmpty()) << where << " copy scene\n"
                                                                << outsideWindow (w, list).joinIntoString ("\n");
                list.setVisible (false);
            }
        }
        testsupport::writeSnapshotSheet (juce::String (name) + " editor: block editors and the cabinet list at every zoom",
                                         juce::String ("chain-editor-lists-") + juce::String (name).toLowerCase() + ".png", sheet);
    }
}

TEST (ChainEditorListPlacement, EveryRowOfEveryListShowsItsWholeTextOnThePanel)
{
    for (const auto& c : editortest::editorCases)
    {
        const auto model = c.make();
        SCOPED_TRACE (model.name);
        EditorHarness h (model);
        ASSERT_TRUE (h.connected);
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr);
        juce::Component window;
        window.setSize (980, 768);
        window.addAndMakeVisible (*editor);
        editor->setTopLeftPosition (246, 0);
        auto& s = h.state();
        auto& list = *editor->getEffectModelPopup();

        // A cabinet with a microphone, so that the microphone's list opens too.
        s.setCurrentPresetMidiCCValue (s.getMidiCCNumber (krstate::moduleSwitches, iMODULE_IR), microphoneCabinet);
        krstate::post (NOTIFY_PRESET_REFRESH);
        ASSERT_TRUE (ampview::refreshed (*editor));
        click (*editor, closeEditorPoint);

        int lists = 0;
        std::optional<juce::Font> markedFont;
        const auto check = [&] (juce::Point<int> at, const juce::String& what) {
            click (*editor, at, rightButton);
            ASSERT_TRUE (list.isVisible()) << what;
            if (list.getSelectedItem() >= 0)
                markedFont = list.getItemLabels()[list.getSelectedItem()]->getFont();
            const auto faults
                = rowsOffThePanel (list.getItemLabels(), list.getItemBackground().getBounds(), markedFont);
            EXPECT_TRUE (faults.isEmpty()) << what << ":\n" << faults.joinIntoString ("\n");
            list.setVisible (false);
            ++lists;
        };

        for (int module = 0; module < iMODULE_COUNT; ++module)
        {
            auto* block = editor->getBlock (module);
            if (block == nullptr || ! block->isVisible())
                continue;
            check (centreOf (block), "block " + juce::String (module));

            // A block that can hold the other kind of effect shows that kind's list then.
            if (module == iMODULE_CMP || module == iMODULE_EFX || module == iMODULE_MOD || module == iMODULE_RVB)
            {
                krstate::setSwapped (s, module, true);
                krstate::post (NOTIFY_PRESET_REFRESH);
                ASSERT_TRUE (ampview::refreshed (*editor));
                click (*editor, closeEditorPoint);
                if (block->isVisible())
                    check (centreOf (block), "block " + juce::String (module) + " holding the other kind");
                krstate::setSwapped (s, module, false);
                krstate::post (NOTIFY_PRESET_REFRESH);
                ASSERT_TRUE (ampview::refreshed (*editor));
                click (*editor, closeEditorPoint);
            }
        }
        auto* cabinet = editor->getChildByMember ("cabinetImage");
        ASSERT_TRUE (cabinet->isVisible());
        check (cabinet->getBounds().getTopLeft() + juce::Point<int> (4, 4), "cabinet picture");
        auto* mic = editor->getChildByMember ("micImage");
        ASSERT_TRUE (mic->isVisible());
        check (centreOf (mic), "microphone");
        EXPECT_GT (lists, 10);
        EXPECT_TRUE (markedFont.has_value());
        window.removeAllChildren();
    }
}

TEST (ChainEditorListPlacement, EveryRowOfEveryTvb550ListShowsItsWholeTextOnThePanel)
{
    ShellHarness shell;
    auto* editor = openTvb550Editor (shell);
    ASSERT_NE (editor, nullptr);

    int lists = 0;
    for (const auto& [at, what] : tvbListOpeners (*editor))
    {
        click (*editor, at, rightButton);
        auto* list = editor->getEffectModelPopup();
        if (list == nullptr || ! list->isVisible())
            continue;
        const auto faults = rowsOffThePanel (list->getItemLabels(), list->getItemBackground());
        EXPECT_TRUE (faults.isEmpty()) << what << ":\n" << faults.joinIntoString ("\n");
        list->setVisible (false);
        ++lists;
    }
    EXPECT_GT (lists, 5);
}

TEST (ChainEditorListPlacement, LaterModelsAnchorTheirListsByTheirOwnTable)
{
    struct Case
    {
        sim::KrModelCase (*make)();
        int deviceType;
        bool copyButton;
    };
    const Case cases[] = { { sim::krKr916, DEVICE_TYPE_KR916, true },
                           { sim::krKr580Mk2, DEVICE_TYPE_KR580MK2, true },
                           { sim::krKr212, DEVICE_TYPE_KR212, false } };

    for (const auto& c : cases)
    {
        const auto model = c.make();
        EditorHarness h (model);
        ASSERT_TRUE (h.connected) << model.name;
        auto* editor = editortest::makeRegisteredEditor (h, c.deviceType);
        ASSERT_NE (editor, nullptr) << model.name;
        juce::Component window;
        window.setSize (980, 768);
        window.addAndMakeVisible (*editor);
        editor->setTopLeftPosition (246, 0);
        auto& list = *editor->getEffectModelPopup();
        click (*editor, closeEditorPoint);

        // The cabinet picture: near the top (0.15 of the editor's height).
        auto* cabinet = editor->getChildByMember ("cabinetImage");
        ASSERT_TRUE (cabinet->isVisible()) << model.name;
        click (*editor, cabinet->getBounds().getTopLeft() + juce::Point<int> (4, 4), rightButton);
        ASSERT_EQ (list.getCurrentModule(), iMODULE_IR) << model.name;
        EXPECT_EQ (list.getItemBackground().getY(), 110) << model.name;
        list.setVisible (false);

        // A hidden cabinet picture opens nothing.
        cabinet->setVisible (false);
        editor->getChildByMember ("micImage")->setVisible (false);
        click (*editor, cabinet->getBounds().getTopLeft() + juce::Point<int> (4, 4), rightButton);
        EXPECT_FALSE (list.isVisible()) << model.name;
        cabinet->setVisible (true);

        // The IR block's list hangs from the block's top edge.
        auto* ir = editor->getBlock (iMODULE_IR);
        click (*editor, centreOf (ir), rightButton);
        ASSERT_EQ (list.getCurrentModule(), iMODULE_IR) << model.name;
        EXPECT_EQ (list.getItemBackground().getY(), ir->getY()) << model.name;
        list.setVisible (false);

        // The copy-scene list starts at the button's right edge (kept inside the window).
        if (c.copyButton)
        {
            auto* copy = editor->getChildByMember ("copySceneButton");
            click (*editor, centreOf (copy));
            ASSERT_TRUE (list.isVisible()) << model.name;
            // The panel keeps the width of the list shown before, and stays inside too.
            EXPECT_EQ (list.getItemLabels()[0]->getX(),
                       juce::jmin (246 + copy->getRight(), 980 - list.getMenuWidth(), 980 - list.getItemBackground().getWidth()))
                << model.name;
            list.setVisible (false);
        }
        window.removeAllChildren();
    }
}

TEST (ChainEditorListPlacement, Kr916AndKr580Mk2AmplifierAndCabinetListsUseTheirOwnColumns)
{
    struct Case
    {
        sim::KrModelCase (*make)();
        int builtInAmps;
        int neuralSlots;
        int widthAfterAmpList;  ///< what getMenuWidth reports once the amplifier list was shown
    };
    const Case cases[] = { { sim::krKr916, 33, 10, 268 }, { sim::krKr580Mk2, 31, 10, 125 } };
    const int x = 500, y = 100;

    for (const auto& c : cases)
    {
        const auto model = c.make();
        EditorHarness h (model);
        ASSERT_TRUE (h.connected) << model.name;
        std::unique_ptr<KrPopupMenu> list;
        if (c.builtInAmps == 33)
            list = std::make_unique<PelPopupMenuKR916>();
        else
            list = std::make_unique<PelPopupMenuKR580MK2>();

        // A neural-model name longer than 16 characters is cut.
        h.state().setBlackBoxName (0, "A Very Long Neural Model Name");
        list->showModuleMenu (iMODULE_AMP, x, y);
        const auto& labels = list->getItemLabels();
        for (int i = 0; i < c.builtInAmps + c.neuralSlots; ++i)
        {
            ASSERT_TRUE (labels[i]->isVisible()) << model.name << " " << i;
            if (i < c.builtInAmps)
                EXPECT_EQ (labels[i]->getPosition(), juce::Point<int> (x - 125, y + 9 + 15 * i)) << model.name << " " << i;
            else
            {
                EXPECT_EQ (labels[i]->getPosition(), juce::Point<int> (x + 9, y + 24 + 15 * (i - c.builtInAmps)))
                    << model.name << " " << i;
                EXPECT_LE (labels[i]->getText().length(), 16) << model.name << " " << i;
                if (i == c.builtInAmps)
                {
                    EXPECT_EQ (labels[i]->getText(), "A Very Long Neur") << model.name;
                }
            }
        }
        EXPECT_EQ (list->getItemBackground().getBounds(),
                   juce::Rectangle<int> (x - 134, y, 268, 15 * c.builtInAmps + 18))
            << model.name;
        EXPECT_EQ (list->getMenuWidth(), c.widthAfterAmpList) << model.name;

        // The cabinet list: 39 rows at x, its panel from x - 9 (and 9 wider, so the rows stay on it).
        list->showModuleMenu (iMODULE_IR, x, y);
        EXPECT_EQ (labels[0]->getPosition(), juce::Point<int> (x, y + 9)) << model.name;
        EXPECT_TRUE (labels[38]->isVisible()) << model.name;
        if (labels.size() > 39)
        {
            EXPECT_FALSE (labels[39]->isVisible()) << model.name;
        }
        EXPECT_EQ (list->getItemBackground().getBounds(), juce::Rectangle<int> (x - 9, y, 134, 603)) << model.name;
    }
}

TEST (ChainEditorListPlacement, Tvb550ListsStayInsideTheWindowAtEveryZoom)
{
    ShellHarness shell;
    auto* editor = openTvb550Editor (shell);
    ASSERT_NE (editor, nullptr);
    auto& w = shell.top();

    for (const int zoom : { 1, 3, 5, 8 })
    {
        w.setZoom (zoom);
        const auto where = "zoom " + juce::String (zoom);

        const auto targets = tvbListOpeners (*editor);

        for (const auto& [at, what] : targets)
        {
            click (*editor, at, rightButton);
            auto* shownList = editor->getEffectModelPopup();   // made on first use
            if (shownList == nullptr || ! shownList->isVisible())
                continue;
            auto& list = *shownList;
            EXPECT_TRUE (outsideWindow (w, list).isEmpty()) << where << " " << what << "\n"
                                                            << outsideWindow (w, list).joinIntoString ("\n");
            list.setVisible (false);
        }
    }
}
