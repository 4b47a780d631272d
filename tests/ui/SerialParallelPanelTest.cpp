/*
 * These GoogleTest cases drive the serial/parallel overlay through an editor harness and check its
 * routing helpers directly. A click test opens the overlay through the shared CommonCode instance,
 * releases the mouse on it, then follows the result into the preset's link flags, the diagram and
 * the sysex the device received. The layout and neighbour tests call routingrules with plain
 * values and need no harness. The last test walks the four flag values, writes a snapshot of each
 * and measures the note text.
 */
#include <gtest/gtest.h>

#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "panels/settings/PelSerialAndParallelPanelKR58.h"
#include "panels/settings/PelSerialAndParallelPanelKR58MK2.h"
#include "panels/settings/RoutingRules.h"
#include "support/ui/EditorHarness.h"
#include "widgets/PelImage.h"
#include "SettingsTestSupport.h"

using settingstest::mouseEvent;

namespace
{
// Calls the handlers on c itself, bypassing JUCE's child hit-testing, so p is in c's coordinates
// and c must work out what lies under it. Both events use the same point, which makes this a click
// without a drag.
void releaseAt (juce::Component& c, juce::Point<int> p)
{
    c.mouseDown (mouseEvent (c, p, p, true));
    c.mouseUp (mouseEvent (c, p, p, false));
}

/** Every module-link message (F0 43 58 70 0D 01 ...) the device received; it awaits no
    reply, so nothing is sent twice by the engine. */
std::vector<std::vector<uint8_t>> linkMessages (editortest::EditorHarness& h)
{
    std::vector<juce::MidiMessage> all;
    for (const auto& r : h.kr.device->received())
        all.push_back (r.message);
    return settingstest::sysexWith (all, 0x0D, 0x01);
}

// Reads the live preset state, so it only matches a message sent since the order or flags last
// changed. Call it before the next click that alters them.
std::vector<uint8_t> expectedLink (editortest::EditorHarness& h)
{
    std::vector<uint8_t> m { 0xF0, 0x43, 0x58, 0x70, 0x0D, 0x01 };
    const auto order = h.state().getCurrentPresetModuleOrderCopy();
    m.insert (m.end(), order.begin(), order.end());
    m.push_back (h.state().getCurrentPresetLinkFlags());
    m.push_back (0xF7);
    return m;
}

// Returns void because the ASSERT macros leave the function with a plain return. The cast to Panel
// also proves that the overlay opened for this Editor is the matching class.
template <typename Editor, typename Panel>
void runClicks (const sim::KrModelCase& model)
{
    editortest::EditorHarness h (model); // the preset uses every module, both links parallel
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<Editor>();
    ASSERT_EQ (h.state().getCurrentPresetLinkFlags(), 0x03);
    ASSERT_TRUE (h.gatheredSentAndAnswered());

    // Argument 1 edits bit 0 of the flags and argument 0 edits bit 1. Choosing serial clears only
    // the edited bit: 0x03 becomes 0x02 here, and 0x02 becomes 0x00 in the second half.
    CommonCode::getInstance()->showSerialAndParallelPanel (1, &editor);
    auto* panel = dynamic_cast<Panel*> (CommonCode::getInstance()->getOverlay());
    ASSERT_NE (panel, nullptr);
    // The diagram number is 1 plus the flags, so 0x03 shows 4. It is polled after opening, whereas
    // after a click it is expected to be right at once.
    ASSERT_TRUE (waits::until ([&] { return panel->getDiagramNumber() == 4; }));
    EXPECT_TRUE (panel->isParallelMarked());
    // The note's key is the opposite of the marked choice: parallel marked gives the serial note,
    // and serial marked gives the parallel one.
    EXPECT_EQ (panel->getNote().getText(), juce::translate ("Serial Note"));
    // The diagram copies MOD, DLY and RVB, the last being the block after DLY in the chain.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (panel->getBlockIcon (i).getImage() == editor.getBlock (6 + i)->getImage()) << i;
    EXPECT_EQ (panel->getBlockIcon (0).getBounds().getCentre(), juce::Point<int> (836, 272));

    for (int twice = 0; twice < 2; ++twice) // the marked choice is sent again
    {
        releaseAt (*panel, panel->getSerialButton().getBounds().getCentre());
        EXPECT_EQ (h.state().getCurrentPresetLinkFlags(), 0x02);
        EXPECT_EQ (panel->getDiagramNumber(), 3);
        EXPECT_FALSE (panel->isParallelMarked());
        EXPECT_EQ (panel->getNote().getText(), juce::translate ("Parallel Note"));
    }
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    const auto sent = linkMessages (h);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0], expectedLink (h));
    EXPECT_EQ (sent[1], sent[0]);
    // 6 header bytes, 12 module order bytes, 1 flags byte and the closing F7 make 20.
    EXPECT_EQ (sent[0].size(), 20u);

    // Inside the box off the buttons nothing happens; outside it the overlay closes.
    releaseAt (*panel, { 800, 500 });
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), panel);
    releaseAt (*panel, { 100, 100 });
    EXPECT_EQ (CommonCode::getInstance()->getOverlay(), nullptr);

    // The second link (bit 1), still parallel.
    CommonCode::getInstance()->showSerialAndParallelPanel (0, &editor);
    panel = dynamic_cast<Panel*> (CommonCode::getInstance()->getOverlay());
    ASSERT_TRUE (waits::until ([&] { return panel->getDiagramNumber() == 3; }));
    EXPECT_TRUE (panel->isParallelMarked());
    releaseAt (*panel, panel->getSerialButton().getBounds().getCentre());
    EXPECT_EQ (h.state().getCurrentPresetLinkFlags(), 0x00);
    EXPECT_EQ (panel->getDiagramNumber(), 1);
    ASSERT_TRUE (h.gatheredSentAndAnswered());
    EXPECT_EQ (linkMessages (h).back(), expectedLink (h));
    // Closed while the harness and editor still exist, so the shared instance carries no overlay
    // into the next test.
    CommonCode::getInstance()->closeOverlay();
}
} // namespace

TEST (SerialParallelPanel, Kr58ButtonsSetTheEditedLinkAndSendTheModuleLink)
{
    runClicks<PelInstrumentPanelKR58, PelSerialAndParallelPanelKR58> (sim::krKr58());
}

TEST (SerialParallelPanel, Kr58Mk2ButtonsSetTheEditedLinkAndSendTheModuleLink)
{
    runClicks<PelInstrumentPanelKR58MK2, PelSerialAndParallelPanelKR58MK2> (sim::krKr58Mk2());
}

TEST (SerialParallelPanel, LayoutTable)
{
    const std::array<juce::Point<int>, 3> sizes { { { 50, 50 }, { 60, 40 }, { 40, 50 } } };
    const auto serial = routingrules::layoutFor (0, 0, sizes);
    EXPECT_EQ (serial.diagram, 1);
    EXPECT_EQ (serial.blocks[0], juce::Rectangle<int> (739, 300, 50, 50));
    // The middle block is centred in the gap between its neighbours: 789 to 892 is 103 wide,
    // halved to 51 by integer division, so the centre is 840 and the left edge 810. All three
    // blocks share the vertical centre 325.
    EXPECT_EQ (serial.blocks[1], juce::Rectangle<int> (739 + 50 + ((932 - 40) - 50 - 739) / 2 - 30, 305, 60, 40));
    EXPECT_EQ (serial.blocks[2], juce::Rectangle<int> (892, 300, 40, 50));
    // The first argument adds 1 to the diagram number and the second adds 2, matching bits 0 and 1
    // of the link flags.
    EXPECT_EQ (routingrules::layoutFor (0, 1, sizes).diagram, 3);
    EXPECT_EQ (routingrules::layoutFor (0, 1, sizes).blocks[2].getCentre(), juce::Point<int> (881, 353));
    EXPECT_EQ (routingrules::layoutFor (1, 0, sizes).diagram, 2);
    EXPECT_EQ (routingrules::layoutFor (1, 0, sizes).blocks[1].getCentre(), juce::Point<int> (793, 353));
    EXPECT_EQ (routingrules::layoutFor (1, 1, sizes).diagram, 4);
    EXPECT_EQ (routingrules::layoutFor (1, 1, sizes).blocks[2].getCentre(), juce::Point<int> (836, 382));
}

TEST (SerialParallelPanel, NeighboursComeFromTheChainAndAMissingOneKeepsTheBlock)
{
    const int chain[] = { 10, 6, 7, 11, 8 };
    using A = std::array<int, 3>;
    // With a last argument of 1, the third entry becomes whatever follows the middle one in the
    // chain: 11 comes after 7, so it replaces 8.
    EXPECT_EQ (routingrules::shownBlocks (A { 6, 7, 8 }, chain, 5, 1), (A { 6, 7, 11 }));
    // With 0, the first entry is taken from before the middle one. That is already 6, and the
    // third entry stays 8 although 11 follows 7.
    EXPECT_EQ (routingrules::shownBlocks (A { 6, 7, 8 }, chain, 5, 0), (A { 6, 7, 8 }));
    EXPECT_EQ (routingrules::shownBlocks (A { 6, 10, 8 }, chain, 5, 0), (A { 6, 10, 8 })); // no block before
    EXPECT_EQ (routingrules::shownBlocks (A { 6, 8, 7 }, chain, 5, 1), (A { 6, 8, 7 }));   // no block after
    EXPECT_EQ (routingrules::shownBlocks (A { 6, 99, 8 }, chain, 5, 1), (A { 6, 99, 8 })); // not in the chain
}

TEST (SerialParallelScreenshot, EveryRoutingOfTheKr58)
{
    editortest::EditorHarness h (sim::krKr58());
    ASSERT_TRUE (h.connected);
    auto& editor = h.makeEditor<PelInstrumentPanelKR58>();
    for (int flags = 0; flags < 4; ++flags)
    {
        h.state().setCurrentPresetLinkFlags ((uint8_t) flags);
        // Alternates the edited link, since the diagram must depend on both flags and not on which
        // link was opened.
        CommonCode::getInstance()->showSerialAndParallelPanel (flags & 1, &editor);
        auto* panel = dynamic_cast<SerialParallelPanel*> (CommonCode::getInstance()->getOverlay());
        ASSERT_NE (panel, nullptr);
        const int expected[] = { 1, 2, 3, 4 };
        ASSERT_TRUE (waits::until ([&] { return panel->getDiagramNumber() == expected[flags]; }));
        settingstest::writeSnapshot (*panel, "routing-kr58-" + juce::String (flags));
        // The note fits its box.
        auto& note = panel->getNote();
        juce::AttributedString text;
        text.append (note.getText(), note.getFont());
        juce::TextLayout layout;
        // Wraps the translated text at the note's own width, so the height compared below includes
        // every wrapped line.
        layout.createLayout (text, (float) note.getWidth());
        EXPECT_LE (layout.getHeight(), (float) note.getHeight()) << flags;
    }
    CommonCode::getInstance()->closeOverlay();
}
