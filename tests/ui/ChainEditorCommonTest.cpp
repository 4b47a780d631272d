// The steps the KR-family chain editor and the TVB-550 editor share.

#include <gtest/gtest.h>

#include "panels/editor/ChainEditorCommon.h"

TEST (ChainEditorCommon, ReceivedControlChangeIsUnpackedOnlyFromAWholePayload)
{
    struct Case
    {
        int packed;
        int size;
        bool ok;
        int controller;
        int value;
    };
    // Bits 8 to 15 carry the controller and the low byte the value, so 19044 unpacks to 74 and
    // 100. In the third row 66309 still gives 3 and 5, since the 1 above bit 15 is dropped. The
    // last two rows claim fewer bytes than an int has.
    const Case cases[] = {
        { (74 << 8) | 100, (int) sizeof (int), true, 74, 100 },
        { (127 << 8) | 127, (int) sizeof (int), true, 127, 127 },
        { (1 << 16) | (3 << 8) | 5, (int) sizeof (int), true, 3, 5 },   // higher bytes are not the controller
        { (74 << 8) | 100, 1, false, -1, -1 },
        { (74 << 8) | 100, 0, false, -1, -1 },
    };
    for (const auto& t : cases)
    {
        // The -1 seeds are what the refused rows expect back, which shows that a refusal leaves
        // both outputs untouched.
        int controller = -1, value = -1;
        EXPECT_EQ (chainui::unpackControlChange (&t.packed, t.size, controller, value), t.ok) << t.packed << " " << t.size;
        EXPECT_EQ (controller, t.controller);
        EXPECT_EQ (value, t.value);
    }
    int controller = -1, value = -1;
    EXPECT_FALSE (chainui::unpackControlChange (nullptr, (int) sizeof (int), controller, value));
}

TEST (ChainEditorCommon, KnobDragModeIsTheSignedPreferenceByte)
{
    // From 0x80 up the byte turns negative by subtracting 256: 0xff is 255 - 256 = -1 and 0x80 is
    // 128 - 256 = -128.
    const std::pair<juce::uint8, int> cases[] = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 0x7f, 127 }, { 0xff, -1 }, { 0x80, -128 } };
    for (const auto& [byte, mode] : cases)
        EXPECT_EQ (chainui::knobDragMode (byte), mode) << (int) byte;
}

TEST (ChainEditorCommon, OpeningTheBlockEditorDisablesTheAmplifierControlsUntilItCloses)
{
    juce::Component editor, shade, background;
    juce::Array<juce::Component*> controls;
    for (int i = 0; i < 3; ++i)
    {
        // The array holds plain pointers and frees nothing itself, so these three live until
        // deleteControls at the end.
        controls.add (new juce::Component());
        editor.addAndMakeVisible (controls.getLast());
    }
    editor.addChildComponent (shade);
    editor.addChildComponent (background);

    chainui::showBlockShade (shade, background);
    chainui::setControlsUsable (controls, false);
    EXPECT_TRUE (shade.isVisible());
    EXPECT_TRUE (background.isVisible());
    EXPECT_EQ (editor.getIndexOfChildComponent (&background), editor.getNumChildComponents() - 1) << "in front";
    for (auto* c : controls)
    {
        // Both flags start as the opposite of what is expected, so the check fails unless the
        // getter reports false for each.
        bool self = true, children = true;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (c->isEnabled());
        EXPECT_FALSE (self || children);
    }

    chainui::hideBlockShade (shade, background);
    chainui::setControlsUsable (controls, true);
    EXPECT_FALSE (shade.isVisible() || background.isVisible());
    for (auto* c : controls)
    {
        bool self = false, children = false;
        c->getInterceptsMouseClicks (self, children);
        EXPECT_TRUE (c->isEnabled() && self && children);
    }

    chainui::deleteControls (editor, controls);
    EXPECT_TRUE (controls.isEmpty());
    // Five children less the three controls leaves the shade and the background, which are locals
    // and must not be deleted.
    EXPECT_EQ (editor.getNumChildComponents(), 2);
}
