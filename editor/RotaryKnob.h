#pragma once

#include "editor/WaveformDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary control with a caption above it. With `showScope` set it also shows the
// oscilloscope over the middle of its dial.
class RotaryKnob : public juce::Component
{
public:
    RotaryKnob();
    ~RotaryKnob() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool showScope = false;
    juce::Slider slider;
    juce::String label;
    juce::Rectangle<int> knobBounds{0, 0, 100, 120};
    WaveformDisplay waveformDisplay;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotaryKnob)
};
