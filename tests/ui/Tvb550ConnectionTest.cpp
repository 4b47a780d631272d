// The shell identifies a simulated TVB-550 and runs its read-out through the model's adapter:
// four kinds of request, no application version, connected at the end.

#include <gtest/gtest.h>

#include "demo/Tvb550Profile.h"
#include "protocol/tvb550/UserData.h"
#include "support/ui/ShellHarness.h"
#include "widgets/PelStudioCompress.h"

TEST (Tvb550Connection, IdentifiedDeviceIsReadOutAndConnected)
{
    ShellHarness shell;
    auto profile = sim::makeTvb550Profile (3);
    // The device is on the ports before the shell opens, so it is there when the shell starts to
    // look for one.
    auto device = shell.ports().addDevice (profile);
    shell.open();

    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
    EXPECT_EQ (ModelerConfig::getInstance()->getDeviceType(), DEVICE_TYPE_TVB550);

    // Each received message lands in exactly one counter. The length is tested first, so the bytes
    // at index 6 and 7 are read only from messages of 10 bytes, and anything of another length or
    // kind counts as other, which must stay 0.
    int info = 0, state = 0, stored = 0, current = 0, other = 0;
    for (const auto& r : device->received())
    {
        const auto* b = r.message.getRawData();
        const int n = r.message.getRawDataSize();
        if (n == 10 && b[6] == 0x00)
            ++info;
        else if (n == 10 && b[7] == 0x19)
            ++state;
        else if (n == 10 && b[7] == 0x07)
            ++stored;
        else if (n == 10 && b[7] == 0x13)
            ++current;
        else
            ++other;
    }

    EXPECT_EQ (info, 1);
    EXPECT_EQ (state, 1);
    // Each stored preset is asked for once. A repeated request would raise this count, so the
    // read-out must also get by without resends.
    EXPECT_EQ (stored, 72);
    EXPECT_EQ (current, 1);
    EXPECT_EQ (other, 0);

    // Held to the end of the test, so the profile shared with the device is read under the
    // device's lock.
    const auto lock = device->lockState();
    EXPECT_EQ (UserData::getInstance()->getFirmwareVersion(), profile->firmware);
    EXPECT_EQ (UserData::getInstance()->getPresetName (0), "Clean Chorus");
}

TEST (Tvb550Connection, ToolbarVolumeStoresTheMasterVolumeAndSendsItsController)
{
    ShellHarness shell;
    auto profile = sim::makeTvb550Profile (3);
    auto device = shell.ports().addDevice (profile);
    shell.open();
    ASSERT_TRUE (shell.bus.waitFor ([&] (const sim::BusRecorder&) { return shell.sawConnectionState (1); }));
    // The read-out's last requests and what their answers hand over end before the logs are cleared.
    ASSERT_TRUE (waits::sentAndAnswered (shell.engine(), shell.ports()));

    auto* volume = dynamic_cast<PelVolumeComponent*> (shell.top().getWidget (StandaloneFilterWindow::Widget::volume));
    ASSERT_NE (volume, nullptr);
    device->clearLogs();

    // The thumb dragged to the left end: volume 0.
    const auto now = juce::Time::getCurrentTime();
    // Builds events in the volume control's own coordinates. The press position stays the same
    // through the whole gesture while the current position moves, as in a real drag.
    const auto event = [&] (juce::Point<float> p, juce::Point<float> down, bool dragged) {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 volume, volume, now, down, now, 1, dragged);
    };
    const juce::Point<float> start ((float) volume->getThumb().getBounds().getCentreX(), 16.0f);
    volume->mouseDown (event (start, start, false));
    // An x of -50 lies beyond the control's left edge, so the value has to stop at 0 and not go
    // below it.
    volume->mouseDrag (event ({ -50.0f, 16.0f }, start, true));
    volume->mouseUp (event ({ -50.0f, 16.0f }, start, true));

    EXPECT_EQ (UserData::getInstance()->getMasterVolume(), 0);
    // The stored value is checked at once, but the message reaches the device later, so its log is
    // polled. Controller 64 may also arrive with other values during the drag; one with value 0 is
    // enough.
    ASSERT_TRUE (waits::until ([&] {
        for (const auto& r : device->received())
            if (r.message.isController() && r.message.getControllerNumber() == 64 && r.message.getControllerValue() == 0)
                return true;
        return false;
    }));
}
