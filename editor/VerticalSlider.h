#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A vertical fader with a caption above it.
class VerticalSlider : public juce::Component
{
public:
    VerticalSlider();
    ~VerticalSlider() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider slider;
    juce::String label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalSlider)
};
