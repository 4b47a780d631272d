/*
 * Opens the program's window on simulated devices, shuts it down and checks what is left. Each
 * test waits for NOTIFY_DEVICE_IDENTIFIED after open(), so the shutdown meets an identified
 * device. They cover the singletons after close(), a close under incoming MIDI, and a second
 * opening in one process.
 */
#include <gtest/gtest.h>

#include "app/LanguageManager.h"
#include "support/ui/ShellHarness.h"
#include "support/Waits.h"

#include <atomic>
#include <thread>

TEST (AppShutdown, ClosingTheWindowLeavesNoProcessWideObject)
{
    {
        ShellHarness shell;
        shell.addSilentDevice ("PEL KR-58", "PEL KR-58");
        shell.open();
        ASSERT_TRUE (shell.bus.waitPosted (NOTIFY_DEVICE_IDENTIFIED));
        CommonCode::getInstance()->showHints (HINT_SAVED_PRESET);
        CommonCode::getInstance()->showPresetProgressPanel (4, 1);
        shell.close();

        // A lookup that creates on demand would build the object anew, so these ask without
        // creating.
        EXPECT_EQ (CommonCode::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (ModelerConfig::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (LanguageManager::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (PelMidi::getInstanceWithoutCreating(), nullptr);
        EXPECT_EQ (juce::PEL_MIDI_IO::getInstance(), nullptr);
        EXPECT_EQ (juce::PelMessageManager::getInstanceWithoutCreating(), nullptr);
    }
}

TEST (AppShutdown, ADeviceStillTalkingDuringShutdownReachesNothingDeleted)
{
    ShellHarness shell;
    auto device = shell.addSilentDevice ("PEL KR-58", "PEL KR-58");
    shell.open();
    ASSERT_TRUE (shell.bus.waitPosted (NOTIFY_DEVICE_IDENTIFIED));

    std::atomic<bool> running { true };
    std::atomic<int> rounds { 0 };
    // The thread uses locals by reference and must be joined: a fatal assertion returning before
    // join() would destroy it joinable and terminate the process.
    std::thread chatter ([&] {
        while (running)
        {
            device->sendUnsolicited (juce::MidiMessage::controllerEvent (1, 7, 64));
            device->sendUnsolicited (juce::MidiMessage::programChange (1, 3));
            // Counted after both sends, so 50 rounds mean at least 100 messages.
            ++rounds;
            std::this_thread::sleep_for (std::chrono::microseconds (200)); // the pace of the chatter
        }
    });

    // The chatter is well under way before the shutdown.
    EXPECT_TRUE (waits::until ([&] { return rounds >= 50; }));
    shell.close();
    // Cleared only after close() returns, so messages keep coming throughout the shutdown.
    running = false;
    chatter.join();

    EXPECT_EQ (juce::PEL_MIDI_IO::getInstance(), nullptr);
}

TEST (AppShutdown, TheWindowCanBeOpenedAgainAfterAShutdown)
{
    for (int round = 0; round < 2; ++round)
    {
        ShellHarness shell;
        shell.addSilentDevice ("PEL KR-212", "PEL KR-212");
        shell.open();
        EXPECT_TRUE (shell.bus.waitPosted (NOTIFY_DEVICE_IDENTIFIED)) << round;
    }
}
