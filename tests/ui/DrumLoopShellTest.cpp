// The drum loop page in the top window: opened by the toolbar for the models that have it,
// closed by a click outside its card.

#include <gtest/gtest.h>

#include "DrumLoopMidiSupport.h"
#include "support/ui/ShellHarness.h"

namespace
{
void connectAs (int deviceType)
{
    ModelerConfig::getInstance()->setDeviceType (deviceType);
    juce::uint8 state = 1;
    juce::PelMessageManager::getInstance()->postNotification (NOTIFY_CONNECTION_STATE, &state, 1);
}

void clickToolbar (StandaloneFilterWindow& w)
{
    static_cast<juce::Button*> (w.getWidget (StandaloneFilterWindow::Widget::drumLoopButton))->triggerClick();
    sim::pumpFor (5);
}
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

        dlmtest::click (*page, { 700, 150 });
        EXPECT_EQ (w.getOpenPanel(), page);
        dlmtest::click (*page, { 300, 400 });
        EXPECT_EQ (w.getOpenPanel(), nullptr);
        ModelerConfig::getInstance()->setDeviceType (DEVICE_TYPE_NONE);
    }
}
