// The drum loop page in the top window: opened by the toolbar for the models that have it,
// closed by a click outside its card.

#include <gtest/gtest.h>

#include "DrumLoopMidiSupport.h"
#include "demo/KrFamilyProfile.h"
#include "panels/drumloop/DrumLoopPanel.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/ShellHarness.h"

namespace
{
// Acts as a device connection with no simulated device behind it. The type is set before the
// notification goes out, because the notification carries just the state 1 and not which model
// connected.
void connectAs (int deviceType)
{
    ModelerConfig::getInstance()->setDeviceType (deviceType);
    juce::uint8 state = 1;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CONNECTION_STATE, &state, 1);
}

// The cast is unchecked, so the widget behind drumLoopButton has to be a juce::Button.
void clickToolbar (StandaloneFilterWindow& w)
{
    testsupport::triggerClickAndWait (*static_cast<juce::Button*> (w.getWidget (StandaloneFilterWindow::Widget::drumLoopButton)));
}

using testsupport::peerClick;
} // namespace

TEST (DrumLoopShell, ClickOutsideTheCardClosesThePageInsideItDoesNot)
{
    struct Case { int type; const char* name; };
    const Case cases[] = { { DEVICE_TYPE_KR58MK2, "PelDrumLoopPanelKR58MK2" }, { DEVICE_TYPE_KR916, "PelDrumLoopPanelKR916" } };
    for (const auto& c : cases)
    {
        ShellHarness shell;
        auto& w = shell.open();
        connectAs (c.type);
        clickToolbar (w);
        auto* page = w.getOpenPanel();
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (page->getName(), c.name);

        // The click inside comes first, because the second one closes the page and leaves nothing
        // to click on.
        dlmtest::click (*page, { 700, 150 });
        EXPECT_EQ (w.getOpenPanel(), page);
        dlmtest::click (*page, { 300, 400 });
        EXPECT_EQ (w.getOpenPanel(), nullptr);
        // The config is a singleton that outlives the shell, so the type is put back before the
        // next case or test.
        ModelerConfig::getInstance()->setDeviceType (DEVICE_TYPE_NONE);
    }
}

TEST (DrumLoopShell, SimulatedDeviceShowsATempoInRangeAndAClickOnItTypesANewOne)
{
    for (const char* name : { "KR58", "KR58MK2", "KR212", "KR580MK2", "KR916" })
    {
        SCOPED_TRACE (name);
        ShellHarness shell;
        // The device as the program plays it with "--simulated-device".
        auto profile = sim::makeKrProfile (name);
        ASSERT_NE (profile, nullptr);
        auto device = shell.ports().addDevice (profile);
        auto& w = shell.open();
        w.setVisible (true);
        // Both waits come before the toolbar click: first the connection is reported, then the
        // start-up messages have left the queue.
        ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
        ASSERT_TRUE (waits::until ([&] { return shell.engine().getQueueLength() == 0; }));

        clickToolbar (w);
        auto* page = dynamic_cast<DrumLoopPanel*> (w.getOpenPanel());
        ASSERT_NE (page, nullptr);
        const auto& design = page->getModel().design;
        const int shown = page->tempoLabel->getText().getIntValue();
        // getIntValue stops at the first non-digit, so a text like "120 x" would still give 120.
        // Comparing the whole text proves that the label shows the bare number.
        EXPECT_EQ (page->tempoLabel->getText(), juce::String (shown));
        EXPECT_GE (shown, design.tempoMin);
        EXPECT_LE (shown, design.tempoMax);

        peerClick (w, w.getLocalPoint (page->tempoLabel.get(), page->tempoLabel->getLocalBounds().getCentre()));
        juce::Component* editor = page->tempoLabel->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << "a click on the tempo opens the entry";
        for (auto c : juce::String ("97"))
            editor->keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
        // The typed digits have replaced the old tempo and not been added to it.
        EXPECT_EQ (page->tempoLabel->getCurrentTextEditor()->getText(), "97");
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (waits::until ([&] { return ! page->tempoLabel->isBeingEdited(); }));
        EXPECT_EQ (page->tempoLabel->getText(), "97");

        // The device keeps the tempo in two parts, the high one shifted by 7 bits: 97 is 0 and 97,
        // while 130 would be 1 and 2. The lock is held while both are read, so they belong to the
        // same tempo.
        const auto deviceTempo = [&] {
            auto lock = device->lockState();
            return (profile->drum[6] << 7) + profile->drum[7];
        };
        EXPECT_TRUE (waits::until ([&] { return shell.engine().getQueueLength() == 0 && deviceTempo() == 97; }));
        EXPECT_EQ (deviceTempo(), 97);
        w.closePanels();
    }
}
