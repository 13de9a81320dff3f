#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A small square button with a caption above it (not juce::ToggleButton).
class ToggleButton : public juce::Component
{
public:
    ToggleButton();
    ~ToggleButton() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton button;
    juce::String label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};
