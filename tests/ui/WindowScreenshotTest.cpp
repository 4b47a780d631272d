/*
 * Renders the top window to PNG files in several states and checks the images read back from disk.
 * A test brings a ShellHarness window into a state by zooming, plugging in a simulated device or
 * opening an overlay, then passes it to snapshot() and the resulting file to read(). Connecting
 * takes time, so the tests wait for isConnected() before they go on. The files stay in the
 * snapshot directory, where a run replaces those of the same name.
 */
#include <gtest/gtest.h>

#include "demo/KrFamilyProfile.h"
#include "demo/Tvb550Profile.h"
#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"

namespace
{
const juce::File snapshotDir { MAROVISTA_SNAPSHOT_DIR };

/** Renders the whole top window (title bar included) into a PNG; returns the file. */
juce::File snapshot (StandaloneFilterWindow& w, const juce::String& name)
{
    // What a zoom, a connection or an overlay posted or handed over is shown first.
    EXPECT_TRUE (waits::handOversRan());
    snapshotDir.createDirectory();
    const auto file = snapshotDir.getChildFile (name + ".png");
    // Scale 1.0 gives one image pixel per window pixel, so the PNG's size can be compared directly
    // with the window's.
    const auto image = w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f);
    // FileOutputStream appends to an existing file, so without this the new picture would land
    // behind the old one and readers would still see the old.
    file.deleteFile();
    // The stream is flushed when it is destroyed on return, so the caller finds the complete file.
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

// A missing or undecodable file gives a null image of size 0 x 0, which fails the callers' checks.
juce::Image read (const juce::File& file)
{
    return juce::ImageFileFormat::loadFrom (file);
}
} // namespace

TEST (WindowScreenshot, TopWindowDisconnectedAndConnectedAtThreeZooms)
{
    ShellHarness shell;
    auto& w = shell.open();

    const std::pair<int, juce::String> zooms[] = { { 1, "80" }, { 3, "100" }, { 8, "150" } };
    // The width follows the zoom exactly (980 * 0.8 = 784), the height does not: 768 * 0.8 would
    // be 614, but 623 is expected.
    const std::pair<int, int> sizes[] = { { 784, 623 }, { 980, 768 }, { 1470, 1135 } };

    for (int i = 0; i < 3; ++i)
    {
        w.setZoom (zooms[i].first);
        const auto image = read (snapshot (w, "window-disconnected-" + zooms[i].second));
        EXPECT_EQ (image.getWidth(), sizes[i].first);
        EXPECT_EQ (image.getHeight(), sizes[i].second);
    }

    // The simulated KR58 is plugged in: found, identified, read out, connected.
    auto profile = sim::makeKr58Profile();
    profile->fillTestData (9);

    // A tempo a real device would hold (the test data fills every byte).
    constexpr int shownTempo = 126;
    const auto& model = profile->getModel();
    for (int part = 0; part < model.partsPerPreset; ++part)
    {
        // The tempo takes two bytes, high byte first, so 126 is stored as 0 and 126. It is written
        // into each part of the preset, partSize bytes apart, and before plugIn(), because
        // connecting reads the preset out.
        profile->currentPreset[static_cast<size_t> (part * model.partSize + model.tempoHighOffset)] = 0;
        profile->currentPreset[static_cast<size_t> (part * model.partSize + model.tempoHighOffset + 1)] = shownTempo;
    }
    shell.ports().plugIn (profile);
    ASSERT_TRUE (waits::until ([&] { return w.isConnected(); }));

    for (int i = 0; i < 3; ++i)
    {
        w.setZoom (zooms[i].first);
        const auto image = read (snapshot (w, "window-connected-" + zooms[i].second));
        EXPECT_EQ (image.getWidth(), sizes[i].first);
        EXPECT_EQ (image.getHeight(), sizes[i].second);
    }
}

TEST (WindowScreenshot, OverlaysOverTheWindow)
{
    ShellHarness shell;
    shell.ports().addBarePort ("Loopback In", true);
    shell.ports().addBarePort ("Loopback Out", false);
    auto& w = shell.open();

    const auto icon = w.getWidget (StandaloneFilterWindow::Widget::statusIcon)->getBounds().getCentre();
    clickAt (w, icon, icon);
    ASSERT_NE (w.getMidiDevicePanel(), nullptr);
    EXPECT_EQ (read (snapshot (w, "window-port-choice")).getWidth(), 980);
    w.closeMidiDevicePanel();

    // Overlays come while a device is connected (the launch screen covers them before).
    auto profile = sim::makeKr58Profile();
    profile->fillTestData (2);
    shell.ports().plugIn (profile);
    ASSERT_TRUE (waits::until ([&] { return w.isConnected(); }));

    auto& common = *CommonCode::getInstance();
    common.showPresetProgressPanel (36, 1);
    common.progressAdd();
    EXPECT_EQ (read (snapshot (w, "window-progress")).getHeight(), 768);

    // The progress overlay goes first so that the next picture shows the banner without it.
    common.closeOverlay();
    common.showHints (MAROVISTA_PRESET_ERROR_PRODUCT);
    EXPECT_EQ (read (snapshot (w, "window-error-banner")).getHeight(), 768);
}

TEST (WindowScreenshot, SimulatedDevicesAsStartedFromTheCommandLine)
{
    const std::pair<const char*, std::shared_ptr<sim::SimDeviceProfile>> devices[] = {
        { "kr58", sim::makeKrProfile ("KR58") },         { "kr58mk2", sim::makeKrProfile ("KR58MK2") },
        { "kr212", sim::makeKrProfile ("KR212") },       { "kr916", sim::makeKrProfile ("KR916") },
        { "kr580mk2", sim::makeKrProfile ("KR580MK2") }, { "tvb550", sim::makeTvb550Profile() } };
    const std::pair<int, juce::String> zooms[] = { { 1, "80" }, { 3, "100" }, { 8, "150" } };

    for (const auto& [name, profile] : devices)
    {
        // A fresh harness per device keeps the previous device's connection out of the picture.
        // The names combine to files such as "window-simulated-kr58-80.png".
        ShellHarness shell;
        auto& w = shell.open();
        shell.ports().addDevice (profile);
        ASSERT_TRUE (waits::until ([&] { return w.isConnected(); }));

        for (const auto& [zoom, percent] : zooms)
        {
            w.setZoom (zoom);
            EXPECT_TRUE (read (snapshot (w, juce::String ("window-simulated-") + name + "-" + percent)).isValid());
        }
    }
}
