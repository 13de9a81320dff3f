/*
 * Stacks a caption strip over a rotary slider and, on request, lays the oscilloscope over the
 * dial. The scope is attached during painting because showScope is a public field set after
 * construction.
 */
#include "editor/RotaryKnob.h"

namespace
{
constexpr int captionHeight = 15;
} // namespace

RotaryKnob::RotaryKnob()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, true, knobBounds.getWidth(), 20);
    addAndMakeVisible (slider);
    // Changing the size calls resized() at once, which gives the slider the 100 x 105 area below
    // the caption.
    setBounds (knobBounds);
}

RotaryKnob::~RotaryKnob() = default;

void RotaryKnob::paint (juce::Graphics& g)
{
    if (showScope)
    {
        // Idempotent: after the first paint none of these change anything.
        static const juce::String targetName ("target:slider");
        const auto dw = waveformDisplay.displayWidth;
        const auto dh = waveformDisplay.displayHeight;
        // At 100 x 120 with a 100 x 100 display this gives x = 0 and y = 60 - 50 - 9 = 1.
        waveformDisplay.setBounds (getWidth() / 2 - dw / 2, getHeight() / 2 - dh / 2 - 9, dw, dh);
        addAndMakeVisible (waveformDisplay);
        // WaveformDisplay::findTarget() looks for exactly this name, so without it the scope would
        // swallow the mouse.
        slider.setName (targetName);
        waveformDisplay.setAlwaysOnTop (true);
    }

    g.setFont ((float) captionHeight);
    g.setColour (juce::Colour (0xfff5f5f5));
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) captionHeight),
                juce::Justification::centred, true);

    // Set before JUCE paints the slider, which comes after its parent.
    slider.setRotaryParameters (juce::degreesToRadians (225.0f), juce::degreesToRadians (495.0f), true);
}

void RotaryKnob::resized()
{
    slider.setBounds (0, captionHeight, getWidth(), getHeight() - captionHeight);
}
