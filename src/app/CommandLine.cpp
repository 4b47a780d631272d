/*
 * Builds the usage text and reduces the argument list to an Outcome. Nothing is printed and the
 * process is not ended here: the caller acts on exitNow, status and the two texts.
 */
#include "app/CommandLine.h"

#include "app/StartupProbe.h"
#include "transport/MidiPortLayer.h"

namespace commandline
{
juce::String helpText (const juce::String& programName)
{
    // The list comes from the port layer at run time, so the help names the models that layer
    // reports.
    const auto names = juce::MidiPortLayer::getSimulatedDeviceNames();
    const auto models = names.isEmpty() ? juce::String ("none in this build") : names.joinIntoString (", ");

    juce::String text;
    // The blanks after StartupProbe::option are fixed, so a name of another length shifts its
    // description out of the column.
    text << "Usage: " << programName << " [options]\n"
         << "\n"
         << "Without options the program looks for a connected device on the computer's MIDI ports.\n"
         << "\n"
         << "Options:\n"
         << "  --simulated-device MODEL  play a simulated device instead of the MIDI ports\n"
         << "                            (MODEL: " << models << ")\n"
         << "  --midi-socket PATH        play a device through the Unix-domain socket at PATH\n"
         << "  " << StartupProbe::option << "          print the start-up time and memory once a device is\n"
         << "                            connected, then quit\n"
         << "  --help, -h                print this text and quit\n";
    return text;
}

Outcome apply (const juce::StringArray& arguments, const juce::String& programName)
{
    Outcome outcome;

    // Tested first, so help wins over a malformed option beside it, and applyCommandLine does not
    // run.
    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        outcome.exitNow = true;
        outcome.output = helpText (programName);
        return outcome;
    }

    juce::String error;
    if (! juce::MidiPortLayer::applyCommandLine (arguments, error))
    {
        outcome.exitNow = true;
        outcome.status = 1;
        outcome.error = programName + ": " + error + "\n";
    }
    return outcome;
}
} // namespace commandline
