#include "tests/common/TestPlatform.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <iostream>

// The main of the test binaries that link the plug-in's code. JUCE is initialised on this thread, which
// is thus the message thread, and the preset folder lies in a fresh folder of this process's own
// (TestPlatform::makePrivatePresetRoot), set up before JUCE first looks, so that it starts empty and
// is never the user's.
int main (int argc, char** argv)
{
    const auto root = TestPlatform::makePrivatePresetRoot();
    if (root == juce::File())
    {
        std::cerr << "no private folder for the preset folder (on Windows, run through scripts/wine-run.sh)\n";
        return 2;
    }

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    root.deleteRecursively();
    return result;
}
