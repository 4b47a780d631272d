// The KR58 and KR58MK2 signal-chain editors as constructed: their children in declaration
// order with their bounds, what is hidden, the pop-up list in the scaled content, the
// notification the constructor posts, and what deletion leaves.

#include <gtest/gtest.h>

#include "app/CommonCode.h"
#include "panels/editor/KrPopupMenu.h"
#include "panels/editor/PelInstrumentPanelKR58.h"
#include "panels/editor/PelInstrumentPanelKR58MK2.h"
#include "protocol/UserDataKR58.h"
#include "protocol/UserDataKR58MK2.h"
#include "support/ui/ShellHarness.h"

namespace
{
// Reads the size from the resource itself, so the expected bounds below follow a picture that is
// replaced by one of another size.
juce::Rectangle<int> pictureSize (const char* name)
{
    const auto p = CommonCode::loadResourceImage (name);
    return { p.getWidth(), p.getHeight() };
}

/** The bounds every child has after construction, for a model whose switch row is at y. */
std::vector<std::pair<juce::String, juce::Rectangle<int>>> expectedChildren (int y, bool stomps)
{
    // The bottom edge of wahBlock, whose bounds in the table are y 69 and height 93, so 162.
    const int wahBottom = 69 + 93;
    // Default effect icons at block size, bottom-aligned with the WAH block.
    const auto full = [wahBottom] (int x, int, const char* icon) {
        const auto s = pictureSize (icon);
        // The cast cuts the fraction off, and y is worked out from the cut height so that the
        // bottom edge lands exactly on 162: a picture 101 high gives 40 and starts at 122. The
        // second argument of full is unnamed and has no effect on the result, so the 106 to 108 in
        // the calls below do not move a block.
        const int h = (int) (s.getHeight() / 2.5f);
        return juce::Rectangle<int> (x, wahBottom - h, (int) (s.getWidth() / 2.5f), h);
    };
    const auto small = [] (int x, int top, const char* icon) {
        const auto s = pictureSize (icon);
        // Unlike full, this keeps the given top, so the bottom edge of these blocks depends on the
        // picture's height.
        return juce::Rectangle<int> (x, top, (int) (s.getWidth() / 2.5f), (int) (s.getHeight() / 2.5f));
    };
    // The amplifier and the cabinet entries both take half of this one picture's size, in integer
    // division.
    const auto amp = pictureSize ("Amp_Marshall_Brit_2000_png");

    // The order is part of the expectation: entry i is compared with child i of the editor, and
    // with it the stacking, since JUCE paints later children over earlier ones. A child added in
    // the middle of an editor needs its entry at the same place here.
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> children {
        { "backgroundImage", { 0, 0, 734, 735 } },
        { "chainLineImage", { 57, 135, 629, 11 } },
        { "ampImage", { 180, 396, amp.getWidth() / 2, amp.getHeight() / 2 } },
        { "ampHeadBackImage", { 184, 344, 200, 50 } },
        { "ampAreaCover", { 0, 336, 734, 399 } },
        { "ampEditorBackground", { 218, 202, 300, 500 } },
        { "cabinetImage", { 378, 425, amp.getWidth() / 2, amp.getHeight() / 2 } },
        { "presetLabel", { 202, 4, 330, 37 } },
        { "cmpBlock", full (90, 0, "_Icon_CMP_Red_Comp_png") },
        { "efxBlock", full (203, 108, "_Icon_EFX_Distortion_png") },
        { "nrBlock", full (152, 106, "_Icon_NR_Smart_Gate_png") },
        { "ampBlock", full (255, 55, "_Icon_Amp_BassMate_png") },
        { "eqBlock", full (362, 106, "_Icon_EQ_6_Band_EQ_png") },
        { "modBlock", full (468, 106, "_Icon_MOD_Vintage_Chorus_png") },
        { "dlyBlock", full (526, 107, "_Icon_DLY_Tape_Echo_png") },
        { "rvbBlock", full (583, 107, "_Icon_RVB_Sping_png") },
        { "wahLabel", { 26, 172, 50, 20 } },
        { "cmpLabel", { 88, 172, 50, 20 } },
        { "efxLabel", { 200, 172, 50, 20 } },
        { "gateLabel", { 150, 172, 50, 20 } },
        { "ampLabel", { 252, 172, 50, 20 } },
        { "eqLabel", { 360, 172, 50, 20 } },
        { "modLabel", { 466, 172, 50, 20 } },
        { "dlyLabel", { 524, 172, 50, 20 } },
        { "rvbLabel", { 580, 172, 50, 20 } },
        { "ampHeadImage", { 432, 376, 200, 50 } },
        { "micHolderImage", { 288, 553, 264, 182 } },
        { "micImage", { 470, 528, 111, 81 } },
        { "editorShade", { 0, 204, 734, 531 } },
        { "blockEditorBackground", { 217, 228, 300, 500 } },
        { "wahBlock", { 29, 69, 40, 93 } },
        { "irNameField", { 429, 533, 200, 24 } },
        { "irBlock", small (307, 107 - 10, "_Icon_Common_IR_png") },
        { "irLabel", { 304, 172, 50, 20 } },
        { "srBlock", small (413, 107, "_Icon_Common_SR_png") },
        { "srLabel", { 410, 172, 50, 20 } },
        { "linkIcon1", { 76, 123, 12, 33 } },
        { "linkIcon2", { 137, 123, 12, 33 } },
        { "userFactoryToggle", { 19, y, 44, 22 } },
        { "sceneButton2", { 632, y, 30, 22 } },
        { "sceneButton1", { 600, y, 30, 22 } },
        { "sceneButton3", { 664, y, 30, 22 } },
        { "volBlock", small (658, 107, "_Icon_Common_PL_KR580_png") },
        { "volLabel", { 656, 172, 50, 20 } },
        { "copySceneButton", { 696, y, 30, 22 } },
        { "editedMark", { 216, 14, 18, 17 } },
    };

    // The stomp controls come last, so the entries before them keep the same index for both
    // models.
    if (stomps)
    {
        children.insert (children.end(), { { "stompImageA", { 503, 30, 40, 22 } }, { "stompImageB", { 579, 30, 40, 22 } },
                                           { "stompImageC", { 653, 30, 40, 22 } }, { "stompButton1", { 536, 30, 40, 22 } },
                                           { "stompButton2", { 612, 30, 40, 22 } }, { "stompButton3", { 686, 30, 40, 22 } } });
    }
    return children;
}

template <typename Editor>
void checkConstruction (int switchRowY, bool stomps)
{
    // The shell has to be open before the editor is built, because the pop-up list is expected
    // inside the shell's magnifier component.
    ShellHarness shell;
    shell.open();
    // Recording starts before the constructor runs; a recorder made after it would miss the
    // notification counted near the end.
    sim::BusRecorder bus;

    // Held by pointer so that the editor can be deleted in the middle of the check, while the
    // shell is still there.
    auto editor = std::make_unique<Editor>();
    const auto expected = expectedChildren (switchRowY, stomps);

    EXPECT_EQ (editor->getWidth(), 734);
    EXPECT_EQ (editor->getHeight(), 735);
    // These two stop the check instead of merely failing it, since the loop below indexes the
    // children and both tables with the same i.
    ASSERT_EQ (editor->getNumChildComponents(), (int) expected.size());
    ASSERT_EQ (editor->getChildTable().size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& [name, bounds] = editor->getChildTable()[i];
        EXPECT_EQ (juce::String (name), expected[i].first);
        // Ties the real child at this index to the one found by its table name, so a table listed
        // in another order than the children were added fails here.
        EXPECT_EQ (editor->getChildComponent ((int) i), editor->getChildByMember (name)) << name;
        EXPECT_EQ (editor->getChildByMember (name)->getBounds(), expected[i].second) << name;
        EXPECT_EQ (editor->getChildByMember (name)->isVisible(), expected[i].first != "editorShade") << name;
    }

    // Only the two controls that must take clicks do.
    for (auto* child : editor->getChildren())
    {
        // With clicks refused, JUCE hands the mouse to the editor behind the child. That is why
        // the device tests click and drag blocks through the editor, at positions in its
        // coordinates.
        bool self = false, children = false;
        child->getInterceptsMouseClicks (self, children);
        const bool takesClicks = child == editor->getChildByMember ("blockEditorBackground")
                                 || child == editor->getChildByMember ("irNameField");
        EXPECT_EQ (self, takesClicks) << child->getComponentID();
        EXPECT_FALSE (children);
    }

    EXPECT_FALSE (editor->getChildByMember ("editedMark")->isEnabled());
    EXPECT_EQ (editor->getChildByMember ("irBlock")->getName(), "IR");
    EXPECT_EQ (editor->getChildByMember ("srBlock")->getName(), "SR");
    EXPECT_EQ (editor->getChildByMember ("volBlock")->getName(), "VOL");
    EXPECT_EQ (static_cast<juce::Label*> (editor->getChildByMember ("presetLabel"))->getText(), "Preset Name");
    EXPECT_EQ (static_cast<juce::Label*> (editor->getChildByMember ("irLabel"))->getText(), "IR");

    // The chain starts in the constructor's order.
    const char* const order[] = { "wahBlock", "cmpBlock", "efxBlock", "nrBlock", "ampBlock", "eqBlock",
                                  "modBlock", "dlyBlock", "rvbBlock", "irBlock", "srBlock", "volBlock" };
    // This is the order before a preset has been applied: the IR block comes tenth here, while the
    // device test finds it fifth, right after the amplifier.
    ASSERT_EQ (editor->getChainBlocks().size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (editor->getChainBlocks()[i], editor->getChildByMember (order[i]));

    // The pop-up list lies hidden over the whole scaled content.
    auto* popup = editor->getEffectModelPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getParentComponent(), shell.top().getMagnifierComponent());
    EXPECT_FALSE (popup->isVisible());
    EXPECT_EQ (popup->getBounds(), shell.top().getMagnifierComponent()->getLocalBounds());

    // Notification 12 went out once while the editor was already listening.
    EXPECT_EQ (bus.count (NOTIFY_KNOB_MODE_CHANGED), 1);

    // Deleting the editor takes the list out of the scaled content.
    juce::Component::SafePointer<juce::Component> list (popup);
    editor.reset();
    EXPECT_EQ (list.getComponent(), nullptr);
}
} // namespace

TEST (ChainEditorConstruction, Kr58Mk2ChildrenInDeclarationOrderWithTheirBounds)
{
    checkConstruction<PelInstrumentPanelKR58MK2> (5, true);
    // A failed ASSERT in the helper returns only from the helper, so the state instance is deleted
    // here either way, after the editor and the shell are gone.
    UserDataKR58MK2::deleteInstance();
}

TEST (ChainEditorConstruction, Kr58ChildrenInDeclarationOrderWithTheirBounds)
{
    // The KR58 has its switch row at 10 instead of 5 and ends its child list at editedMark.
    checkConstruction<PelInstrumentPanelKR58> (10, false);
    UserDataKR58::deleteInstance();
}
