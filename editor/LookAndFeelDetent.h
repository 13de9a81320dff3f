#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the stepped knobs: the main dial, with a short marker at the pointer in place of
// the value arc.
class LookAndFeelDetent : public juce::LookAndFeel_V4
{
public:
    LookAndFeelDetent();
    ~LookAndFeelDetent() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelDetent)
};
