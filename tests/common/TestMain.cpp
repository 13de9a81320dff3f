#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

// The main of the test binaries that link the plug-in's code. JUCE is initialised on this thread, which
// is thus the message thread, and HOME points at a fresh folder before JUCE first looks at it, so that
// the preset folder of every test process is its own, starts empty and is never the user's.
int main (int argc, char** argv)
{
    char home[] = "/tmp/pyxo-test-home-XXXXXX";
    if (mkdtemp (home) == nullptr || setenv ("HOME", home, 1) != 0)
        return 2;

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
