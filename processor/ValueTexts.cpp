#include "processor/ValueTexts.h"

#include <cmath>
#include <cstdio>

juce::String oscMixValueToText (float value, int)
{
    // Shown as the balance "unison:second oscillator", both in fixed-width fields.
    const auto half = (double) (value * 0.5f);
    char text[16] = {};
    std::snprintf (text, sizeof (text), "%4.0f:%2.0f", 100.0 - half, half);
    return juce::String (text);
}

juce::String glideBendValueToText (float value, int)
{
    const auto text = juce::String::formatted ("%.2f", (double) value);
    return text == "-0.00" ? juce::String ("0.00") : text;
}

juce::String velocityValueToText (float value, int)
{
    if (value < -90.0f)
        return "OFF";

    return juce::String (value);
}

juce::String lfoRateValueToText (float value, int)
{
    // The parameter is a position; show the rate in Hz that it selects.
    return juce::String (std::exp (7.0f * value - 4.0f), 3);
}

juce::String vibratoValueToText (float value, int)
{
    // Negative amounts act as pulse-width modulation of the second oscillator.
    if (value < 0.0f)
        return "PWM " + juce::String (-value, 1);

    return juce::String (value, 1);
}
