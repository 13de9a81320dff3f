#include "XWindowGrabber.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE initialisation for the whole binary: this thread is the host's message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XWindowGrabber::installQuietErrorHandler();

    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
