#pragma once

#include <juce_core/juce_core.h>

/** What the program's command line asks for before the window opens. */
namespace commandline
{
/** The outcome of reading the arguments. */
struct Outcome
{
    bool exitNow = false;   ///< print and end without opening the window
    int status = 0;         ///< the process's exit status when exitNow
    juce::String output;    ///< for standard output
    juce::String error;     ///< for standard error
};

/** The options, one a line, with the simulated device names this build knows. */
juce::String helpText (const juce::String& programName);

/** "--help" (or "-h") gives the help text and ends with status 0; a malformed or unknown
    test-tool option gives its error and ends with status 1; otherwise the test tools are
    installed (juce::MidiPortLayer::applyCommandLine) and the program goes on. Message
    thread, before the MIDI engine exists. */
Outcome apply (const juce::StringArray& arguments, const juce::String& programName);
} // namespace commandline
