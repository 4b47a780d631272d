// The settings and pedal pages of the top window against each simulated device as the command
// line starts it: the device's settings are ones a device holds, so each choice shows ticked.

#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "demo/KrFamilyProfile.h"
#include "demo/Tvb550Profile.h"
#include "panels/pedal/KrPedalPage.h"
#include "panels/pedal/MicPedalPage.h"
#include "support/ui/MouseEvents.h"
#include "support/ui/ShellHarness.h"

using Widget = StandaloneFilterWindow::Widget;
using settingstest::Ctl;
using settingstest::isOn;
using settingstest::labelText;

namespace
{
struct ModelCase
{
    const char* name;
    bool routingChoice; ///< the settings page offers Normal / Reamp / Dry Out
    bool footswitchModes;
    bool wahTypes;
};

const ModelCase modelCases[] = {
    { "KR58", true, false, false },   { "KR58MK2", true, false, false },   { "KR212", false, false, false },
    { "KR916", true, false, true },   { "KR580MK2", true, true, true },    { "TVB550", true, false, false },
};

/** The device of the command line, with the USB levels it holds (recording, playback). */
struct Started
{
    std::shared_ptr<sim::SimDeviceProfile> profile;
    int recording, playback;
};

Started commandLineDevice (const juce::String& name)
{
    constexpr int recordingByte = 15, playbackByte = 16, tvbRecordingByte = 5, tvbPlaybackByte = 6;
    if (name == "TVB550")
    {
        auto p = sim::makeTvb550Profile();
        return { p, p->deviceState[tvbRecordingByte], p->deviceState[tvbPlaybackByte] };
    }
    auto p = sim::makeKrProfile (name);
    return { p, p->systemBlock[recordingByte], p->systemBlock[playbackByte] };
}

juce::Component* openFromToolbar (StandaloneFilterWindow& w, Widget button)
{
    testsupport::triggerClickAndWait (*static_cast<juce::Button*> (w.getWidget (button)));
    return w.getOpenPanel();
}

int tickedAmong (const MicPedalPage& page, int first, int count)
{
    int ticked = 0;
    for (int i = first; i < first + count; ++i)
        if (auto* t = page.getTick (i); t != nullptr && t->getToggleState())
            ++ticked;
    return ticked;
}

class SimulatedDeviceSettings : public ::testing::TestWithParam<ModelCase>
{
};
} // namespace

TEST_P (SimulatedDeviceSettings, SettingsAndPedalPagesShowTheDevicesChoicesTicked)
{
    const auto& c = GetParam();
    ShellHarness shell;
    auto& w = shell.open();
    const auto device = commandLineDevice (c.name);
    shell.ports().addDevice (device.profile);
    ASSERT_TRUE (waits::until ([&] { return w.isConnected(); })) << c.name;
    // The read-out's last requests answered and handed over.
    ASSERT_TRUE (waits::sentAndAnswered (shell.engine(), shell.ports())) << c.name;

    auto* settings = dynamic_cast<SettingsPage*> (openFromToolbar (w, Widget::settingsButton));
    ASSERT_NE (settings, nullptr) << c.name;
    if (c.routingChoice)
    {
        const int ticked = (isOn (*settings, Ctl::normalToggle) ? 1 : 0) + (isOn (*settings, Ctl::reampToggle) ? 1 : 0)
                           + (isOn (*settings, Ctl::dryOutToggle) ? 1 : 0);
        EXPECT_EQ (ticked, 1) << c.name << ": one routing mode is ticked";
    }

    // The USB levels as the device holds them, inside the page's scale (-12 dB .. +12 dB).
    const bool tvb = juce::String (c.name) == "TVB550";
    constexpr int krTop = 100, tvbTop = 24;
    const auto levelText = [tvb] (int v) { return tvb ? settingsrules::levelText24 (v) : settingsrules::levelText100 (v); };
    for (const auto& [id, level] : { std::pair (Ctl::recordingValue, device.recording), std::pair (Ctl::playbackValue, device.playback) })
    {
        EXPECT_LE (level, tvb ? tvbTop : krTop) << c.name;
        EXPECT_EQ (labelText (*settings, id), levelText (level)) << c.name;
    }

    // The pedal page shows the preset's pedal and footswitches aimed somewhere, as a player
    // sets them up, not every one empty.
    constexpr const char* nothing = "---";
    auto* page = tvb ? nullptr : openFromToolbar (w, Widget::pedalButton);
    if (auto* pedal = dynamic_cast<MicPedalPage*> (page))
    {
        if (c.footswitchModes)
        {
            EXPECT_EQ (tickedAmong (*pedal, 0, 3), 1) << c.name << ": one footswitch mode is ticked";
        }
        if (c.wahTypes)
        {
            EXPECT_EQ (tickedAmong (*pedal, 4, 4), 1) << c.name << ": one wah type is ticked";
        }
        for (int i = 0; auto* label = pedal->getChoiceLabel (i); ++i)
            EXPECT_NE (label->getText(), nothing) << c.name << ": choice label " << i;
    }
    else if (auto* krPedal = dynamic_cast<KrPedalPage*> (page))
    {
        for (const auto type : { pedalrules::exp1Module, pedalrules::exp2Module, pedalrules::switchT, pedalrules::switchR })
            EXPECT_FALSE (krPedal->getClickable (type)->getText().contains ("------")) << c.name << ": label " << (int) type;
    }
    else
        EXPECT_TRUE (tvb) << c.name << ": a pedal page"; // the TVB-550 has none
    w.closePanels();
}

INSTANTIATE_TEST_SUITE_P (AllModels, SimulatedDeviceSettings, ::testing::ValuesIn (modelCases),
                          [] (const auto& info) { return std::string (info.param.name); });
