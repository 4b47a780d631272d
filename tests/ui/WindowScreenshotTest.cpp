#include <gtest/gtest.h>

#include "support/ui/ShellFakes.h"
#include "support/ui/ShellHarness.h"

namespace
{
const juce::File snapshotDir { MAROVISTA_SNAPSHOT_DIR };

/** Renders the whole top window (title bar included) into a PNG; returns the file. */
juce::File snapshot (StandaloneFilterWindow& w, const juce::String& name)
{
    sim::pumpFor (50);
    snapshotDir.createDirectory();
    const auto file = snapshotDir.getChildFile (name + ".png");
    const auto image = w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

juce::Image read (const juce::File& file)
{
    return juce::ImageFileFormat::loadFrom (file);
}
} // namespace

TEST (WindowScreenshot, TopWindowDisconnectedAndConnectedAtThreeZooms)
{
    ShellHarness shell;
    FakeModelDevice kr58 (DEVICE_TYPE_KR58);
    kr58.bpm = 126;
    kr58.presetName = "Brit Lead";
    kr58.masterVolume = 70;
    auto& w = shell.open();

    const std::pair<int, juce::String> zooms[] = { { 1, "80" }, { 3, "100" }, { 8, "150" } };
    const std::pair<int, int> sizes[] = { { 784, 623 }, { 980, 768 }, { 1470, 1135 } };

    for (int i = 0; i < 3; ++i)
    {
        w.setZoom (zooms[i].first);
        const auto image = read (snapshot (w, "window-disconnected-" + zooms[i].second));
        EXPECT_EQ (image.getWidth(), sizes[i].first);
        EXPECT_EQ (image.getHeight(), sizes[i].second);
    }

    shell.addSilentDevice ("PEL KR-58", "PEL KR-58");
    ASSERT_TRUE (sim::pumpUntil ([&] { return kr58.completion != nullptr; }, 3000));
    kr58.completion (juce::PEL_MIDI_IO::completionDone, nullptr, 0);
    ASSERT_TRUE (sim::pumpUntil ([&] { return w.isConnected(); }, 3000));

    for (int i = 0; i < 3; ++i)
    {
        w.setZoom (zooms[i].first);
        const auto image = read (snapshot (w, "window-connected-" + zooms[i].second));
        EXPECT_EQ (image.getWidth(), sizes[i].first);
        EXPECT_EQ (image.getHeight(), sizes[i].second);
    }
}
