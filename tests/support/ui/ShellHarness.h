#pragma once

/*  The program's top window on a simulated MIDI system, for tests of the shell.

        ShellHarness shell;                                  // engine with short timing, no device
        auto device = shell.ports().addDevice (profile);     // devices can come before or after
        shell.open();                                        // the top window (and MainWindow)
        ASSERT_TRUE (shell.bus.waitFor (...));
        shell.close();                                       // the program's shutdown

    The engine is installed process-wide before the window exists, so the window's MIDI hub
    adopts it; the window's destructor deletes it with everything else, as at shutdown.
    The destructor closes the window if a test did not. Message thread only.
*/

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "app/CommonCode.h"
#include "app/LanguageManager.h"
#include "app/MainWindow.h"
#include "app/StandaloneFilterWindow.h"
#include "app/core/ModelerConfig.h"
#include "app/core/UiServices.h"
#include "demo/SimDevice.h"
#include "support/sim/BusRecorder.h"
#include "support/Waits.h"
#include "support/sim/TestEngine.h"
#include "support/ui/XErrors.h"
#include "transport/PEL_MIDI_IO.h"
#include "transport/PelMidi.h"

class ShellHarness
{
public:
    explicit ShellHarness (const juce::PEL_MIDI_IO::Timing& timing = sim::shortTiming())
    {
        testsupport::ignoreXErrorsLikeTheApplication();
        UiServices::setConnectError (false);
        auto layer = std::make_unique<sim::SimPortLayer>();
        simLayer = layer.get();
        engineObject = new juce::PEL_MIDI_IO (timing, std::move (layer));
        juce::PEL_MIDI_IO::setInstance (engineObject);
    }

    ~ShellHarness()
    {
        close();

        // A window never opened leaves the engine to us.
        if (engineObject != nullptr && juce::PEL_MIDI_IO::getInstance() == engineObject)
        {
            engineObject->removeAllListeners();
            PelMidi::deleteInstance();
            juce::PEL_MIDI_IO::deleteInstance();
        }

        UiServices::setConnectError (false);
    }

    /** Creates the top window (which creates MainWindow and starts the port search). */
    StandaloneFilterWindow& open()
    {
        // As the application does before it creates the window.
        LanguageManager::getInstance()->setLanguage (LANGUAGE_ENGLISH);
        window = std::make_unique<StandaloneFilterWindow> ("Marovista", juce::Colours::black);
        return *window;
    }

    /** Deletes the top window: the program's shutdown (engine and bus go too). */
    void close()
    {
        if (window == nullptr)
            return;

        window.reset();
        simLayer = nullptr;
        engineObject = nullptr;
        waits::check (waits::handOversRan(), "the hand-overs left by the closed window ran");
    }

    /** The simulated ports (valid until close). */
    sim::SimPortLayer& ports() { return *simLayer; }

    /** The engine (valid until close). */
    juce::PEL_MIDI_IO& engine() { return *engineObject; }

    /** The top window. */
    StandaloneFilterWindow& top() { return *window; }

    /** The main window. */
    MainWindow& main() { return *window->getMainWindow(); }

    /** A device that only has port names and answers nothing. */
    std::shared_ptr<sim::SimDevice> addSilentDevice (const juce::String& inputName, const juce::String& outputName)
    {
        return ports().addDevice (std::make_shared<sim::LambdaProfile> (inputName, outputName, nullptr));
    }

    /** True once notification 10 with the byte `state` was posted. */
    bool sawConnectionState (juce::uint8 state) const
    {
        for (const auto& e : bus.entries())
            if (! e.isText && e.id == NOTIFY_CONNECTION_STATE && e.payload == std::vector<juce::uint8> { state })
                return true;
        return false;
    }

    /** How often notification 10 with the byte `state` was posted. */
    int countConnectionState (juce::uint8 state) const
    {
        int n = 0;
        for (const auto& e : bus.entries())
            n += (! e.isText && e.id == NOTIFY_CONNECTION_STATE && e.payload == std::vector<juce::uint8> { state }) ? 1 : 0;
        return n;
    }

    sim::BusRecorder bus;

private:
    sim::SimPortLayer* simLayer = nullptr;
    juce::PEL_MIDI_IO* engineObject = nullptr;
    std::unique_ptr<StandaloneFilterWindow> window;
};
