// Test entry: every test runs with a private HOME (so the Documents folder and the
// settings file live in a temporary directory), a private TMPDIR inside it (test
// processes running side by side never race for the same temporary names) and with
// JUCE's message manager set up.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    char homeTemplate[] = "/tmp/marovista-test-home-XXXXXX";
    if (const char* home = ::mkdtemp (homeTemplate))
    {
        ::setenv ("HOME", home, 1);
        ::unsetenv ("XDG_CONFIG_HOME");
        ::unsetenv ("XDG_DOCUMENTS_DIR");

        const auto tmp = juce::File (juce::String (home)).getChildFile ("tmp");
        if (tmp.createDirectory().wasOk())
            ::setenv ("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }

    juce::File (juce::String (homeTemplate)).deleteRecursively();
    return result;
}
