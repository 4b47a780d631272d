// The reference for the start-up benchmark: an empty JUCE window of the program's size,
// built with the same framework library and flags. With --report-startup it reports like
// the program (first paint, then memory and idle processor time) and ends.

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/StartupProbe.h"

namespace
{
constexpr int windowWidth = 980;
constexpr int windowHeight = 768;
constexpr int titleHeight = 33;

class EmptyWindow final : public juce::DocumentWindow
{
public:
    EmptyWindow()
        : juce::DocumentWindow ("Empty", juce::Colours::black,
                                juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (titleHeight);
        centreWithSize (windowWidth, windowHeight);
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class EmptyApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "MarovistaEmptyWindow"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<EmptyWindow>();

        if (getCommandLineParameterArray().contains (StartupProbe::option))
            probe = std::make_unique<StartupProbe> (*window, true);
    }

    void shutdown() override
    {
        probe.reset();
        window.reset();
    }

private:
    std::unique_ptr<EmptyWindow> window;
    std::unique_ptr<StartupProbe> probe;
};
} // namespace

START_JUCE_APPLICATION (EmptyApplication)
