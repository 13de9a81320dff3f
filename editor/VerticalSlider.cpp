/*
 * Stacks a caption strip over a linear slider and fills its own background, so nothing behind it
 * shows through.
 */
#include "editor/VerticalSlider.h"

namespace
{
constexpr int captionHeight = 15;
} // namespace

VerticalSlider::VerticalSlider()
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 30, 20);
    // The style call above leaves the box editable (its read-only flag is false); this makes it
    // display the value only.
    slider.setTextBoxIsEditable (false);
    addAndMakeVisible (slider);
    setBounds (0, 0, 40, 300);
}

VerticalSlider::~VerticalSlider() = default;

void VerticalSlider::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    g.setFont (13.0f);
    g.setColour (juce::Colour (0xffffffff));
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) captionHeight),
                juce::Justification::centred, true);
}

void VerticalSlider::resized()
{
    // At the default 40 x 300 the slider gets 285 of the height.
    slider.setBounds (0, captionHeight, getWidth(), getHeight() - captionHeight);
}
