#include "app/MaroApplication.h"

#include "app/CommandLine.h"
#include "app/LanguageManager.h"
#include "app/StandaloneFilterWindow.h"
#include "app/StartupProbe.h"
#include "app/UiConstants.h"
#include "app/core/AppInfo.h"
#include "app/core/BackgroundJob.h"
#include "app/core/DisplayLanguage.h"
#include "models/PFileUtility.h"
#include "transport/MidiPortLayer.h"
#include "transport/PelMessageManager.h"

#include <iostream>

/** Tells the start-up probe when the device is connected (benchmark only). */
class MaroApplication::ConnectionWatch final : public juce::PelMessageManagerListener
{
public:
    explicit ConnectionWatch (StartupProbe& p) : probe (p) { juce::PelMessageManager::getInstance()->addListener (this); }

    ~ConnectionWatch() override
    {
        if (auto* bus = juce::PelMessageManager::getInstanceWithoutCreating())
            bus->removeListener (this);
    }

    void handleNotification (int id, void* data, int size) override
    {
        if (id == NOTIFY_CONNECTION_STATE && size >= 1 && data != nullptr && *static_cast<const juce::uint8*> (data) != 0)
            probe.ready();
    }

private:
    StartupProbe& probe;
};

MaroApplication::MaroApplication() = default;

MaroApplication::~MaroApplication()
{
    connectionWatch.reset();
    probe.reset();
    window.reset();
    // A decode the window dropped may still be letting go of its memory.
    BackgroundJob::waitForAll();
    releaseSharedTypefaces();
}

void MaroApplication::shutdown()
{
    PFileUtility::shutdown();
}

const juce::String MaroApplication::getApplicationName()
{
    return AppInfo::name;
}

const juce::String MaroApplication::getApplicationVersion()
{
    return AppInfo::version;
}

void MaroApplication::initialise (const juce::String&)
{
    LanguageManager::getInstance()->setLanguage (DisplayLanguage::chooseLanguage (DisplayLanguage::readSystemCode()));

    // The typeface the program names for text without a font of its own is not on this
    // system; the built-in sans-serif font that covers every language stands in for it.
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (typefaceSYPlain.get());

    // Test tools (--midi-socket, --simulated-device) must be in place before the MIDI
    // engine is created; --help and a wrong option end the program before any window.
    const auto outcome = commandline::apply (getCommandLineParameterArray(), AppInfo::name);
    std::cout << outcome.output << std::flush;
    std::cerr << outcome.error << std::flush;
    if (outcome.exitNow)
    {
        setApplicationReturnValue (outcome.status);
        quit();
        return;
    }

    connectionWatch.reset();
    probe.reset();
    window.reset();
    window = std::make_unique<StandaloneFilterWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    if (getCommandLineParameterArray().contains (StartupProbe::option))
    {
        probe = std::make_unique<StartupProbe> (*window, false);
        connectionWatch = std::make_unique<ConnectionWatch> (*probe);
    }
}
