#include <juce_gui_basics/juce_gui_basics.h>

#include "app/core/AppInfo.h"
#include "transport/MidiPortLayer.h"

#include <iostream>

namespace
{
class EmptyWindow final : public juce::DocumentWindow
{
public:
    EmptyWindow()
        : juce::DocumentWindow (AppInfo::name, juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (33);
        setSize (980, 768);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class MaroApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return AppInfo::name; }
    const juce::String getApplicationVersion() override { return AppInfo::version; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Test tools (--midi-socket, --simulated-device) must be in place before the
        // MIDI engine is created.
        juce::String error;
        if (! juce::MidiPortLayer::applyCommandLine (getCommandLineParameterArray(), error))
            std::cerr << AppInfo::name << ": " << error << std::endl;

        window = std::make_unique<EmptyWindow>();
    }

    void shutdown() override { window.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<EmptyWindow> window;
};
} // namespace

START_JUCE_APPLICATION (MaroApplication)
