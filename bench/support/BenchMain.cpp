// Entry of the benchmark programs: a private HOME (the device-state objects write the
// settings file there), and JUCE set up on this thread for the whole run and shut down
// before main returns. JUCE's shutdown must not run among the static destructors: the
// list of objects it deletes at shutdown is itself a static, made after a static
// initialiser and so destroyed before it.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "app/core/BackgroundJob.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/marovista-bench-home-XXXXXX";
    const bool privateHome = ::mkdtemp (homeTemplate) != nullptr;

    if (privateHome)
    {
        ::setenv ("HOME", homeTemplate, 1);
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        // A decode a benchmark dropped may still be letting go of its memory.
        BackgroundJob::waitForAll();
    }

    if (privateHome)
        juce::File (juce::String (homeTemplate)).deleteRecursively();

    return 0;
}
