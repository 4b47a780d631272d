#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class StandaloneFilterWindow;
class StartupProbe;

/** The application object: starts the interface in the system's language, creates the top
    window, and deletes it (which tears the program down) when it is destroyed.
    Message thread. */
class MaroApplication : public juce::JUCEApplication
{
public:
    MaroApplication();

    /** Deletes the top window if there is one. */
    ~MaroApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }

    /** Chooses the language, installs the test-tool MIDI ports named on the command line
        (--midi-socket, --simulated-device), sets the default typeface and opens the window.
        With --report-startup (benchmark) it reports the first paint and, once a device is
        connected, memory and idle processor time (twice 3 s), then quits. */
    void initialise (const juce::String& commandLine) override;

    /** Stops a model render that still runs, before the window goes. */
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }
    void memoryWarningReceived() override {}

    /** The top window, or nullptr before initialise. */
    StandaloneFilterWindow* getWindow() const noexcept { return window.get(); }

private:
    class ConnectionWatch;

    std::unique_ptr<StandaloneFilterWindow> window;
    std::unique_ptr<StartupProbe> probe;
    std::unique_ptr<ConnectionWatch> connectionWatch;

    JUCE_DECLARE_NON_COPYABLE (MaroApplication)
};
