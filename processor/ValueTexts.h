#pragma once

#include <juce_core/juce_core.h>

// Texts that hosts and the editor show for the parameters that need more than a plain number.
// They ignore the host's maximum length: the texts are short and a shortened one would mislead.
juce::String oscMixValueToText (float value, int maximumLength);
juce::String glideBendValueToText (float value, int maximumLength);
juce::String velocityValueToText (float value, int maximumLength);
juce::String lfoRateValueToText (float value, int maximumLength);
juce::String vibratoValueToText (float value, int maximumLength);
