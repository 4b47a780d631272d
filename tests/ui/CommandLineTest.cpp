// The program's command line: --help, the simulated device names, wrong options, and one
// message at most on standard error when the computer has no MIDI sequencer.

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "app/CommandLine.h"
#include "demo/KrFamilyProfile.h"
#include "demo/SimDevice.h"
#include "transport/MidiPortLayer.h"

namespace
{
// The expected help and error texts in the cases below hold these names in this order, so a change
// here needs the same change there.
const juce::StringArray sixModels { "KR58", "KR58MK2", "KR212", "TVB550", "KR580MK2", "KR916" };

/** Registers the simulated KR models for the command line, as the application does; undone at the end. */
struct RegisteredModels
{
    RegisteredModels()
    {
        sim::registerForCommandLine ([] (const juce::String& model) -> std::shared_ptr<sim::SimDeviceProfile> {
            return sim::makeKrProfile (model);
        },
                                     sixModels);
    }
    // Runs however the test body ends. Empty factories and an empty name list take the place of
    // the registration, so a later test in the same process does not find the simulated models.
    ~RegisteredModels()
    {
        juce::MidiPortLayer::setDefaultFactory ({});
        juce::MidiPortLayer::setSimulatedDeviceFactory ({});
        juce::MidiPortLayer::setSimulatedDeviceNames ({});
    }
};
} // namespace

TEST (CommandLine, Cases)
{
    RegisteredModels models;

    // The status is compared only when exitNow is true. Each text in inOutput and inError has to
    // occur somewhere in the message, so an empty list checks nothing.
    struct Case
    {
        juce::StringArray arguments;
        bool exitNow;
        int status;
        juce::StringArray inOutput, inError;
    };
    // Both spellings of a value are covered, "--name value" and "--name=value", and a value is
    // missing when nothing follows either form. "TVB-5" has to end with status 1 and an error that
    // quotes it and lists the known models, while -h after a valid model still gives the help.
    const Case cases[] = {
        { { "--help" }, true, 0, { "--simulated-device MODEL", "--midi-socket PATH", "KR58, KR58MK2, KR212, TVB550, KR580MK2, KR916" }, {} },
        { { "--simulated-device", "KR58", "-h" }, true, 0, { "--help" }, {} },
        { { "--simulated-device", "TVB-5" }, true, 1, {}, { "\"TVB-5\"", "KR58, KR58MK2, KR212, TVB550, KR580MK2, KR916" } },
        { { "--simulated-device" }, true, 1, {}, { "--simulated-device needs a value" } },
        { { "--midi-socket=" }, true, 1, {}, { "--midi-socket needs a value" } },
        { { "--simulated-device", "KR58MK2" }, false, 0, {}, {} },
        { { "--simulated-device=KR916" }, false, 0, {}, {} },
        { {}, false, 0, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" ").toStdString());
        const auto outcome = commandline::apply (c.arguments, "Marovista");
        EXPECT_EQ (outcome.exitNow, c.exitNow);
        if (c.exitNow)
        {
            EXPECT_EQ (outcome.status, c.status);
        }
        for (const auto& text : c.inOutput)
            EXPECT_TRUE (outcome.output.contains (text)) << outcome.output;
        for (const auto& text : c.inError)
            EXPECT_TRUE (outcome.error.contains (text)) << outcome.error;
        if (! c.exitNow)
        {
            EXPECT_TRUE (outcome.output.isEmpty() && outcome.error.isEmpty());
        }
        // Whatever default factory one case has left, such as the one for KR58MK2, must not carry
        // over into the next.
        juce::MidiPortLayer::setDefaultFactory ({});
    }
}

TEST (CommandLine, NoSequencerIsSaidOnceAtMost)
{
    if (access ("/dev/snd/seq", F_OK) == 0)
        GTEST_SKIP() << "this computer has a MIDI sequencer";

    auto layer = juce::MidiPortLayer::createJuceLayer();
    const auto file = juce::File::createTempFile ("stderr");
    std::fflush (stderr);
    // The redirection works on descriptor 2 itself, so it also catches text that a library writes
    // without going through this program's stderr stream. The duplicate keeps the real target for
    // putting it back.
    const int saved = dup (2);
    auto* capture = std::fopen (file.getFullPathName().toRawUTF8(), "w");
    ASSERT_NE (capture, nullptr);
    dup2 (fileno (capture), 2);

    // Eight rounds of two queries make sixteen chances to complain, so a message for each query
    // would clearly break the limit of one line.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (layer->getAvailableDevices (true).isEmpty());
        EXPECT_TRUE (layer->getAvailableDevices (false).isEmpty());
    }

    // Standard error is put back before the checks, so that their own failure messages are not
    // caught in the file.
    std::fflush (stderr);
    dup2 (saved, 2);
    close (saved);
    std::fclose (capture);

    const auto text = file.loadFileAsString();
    file.deleteFile();
    EXPECT_EQ (text.indexOf ("/dev/snd/seq failed"), -1) << text;
    // Trimming drops the final line break: silence and a single message pass, two lines fail.
    EXPECT_LE (juce::StringArray::fromLines (text.trim()).size(), 1) << text;
}
