#include "editor/ToggleButton.h"

ToggleButton::ToggleButton()
{
    button.setSize (10, 10);
    button.setTopLeftPosition (15, 25);
    addAndMakeVisible (button);
    setBounds (0, 0, button.getWidth() + 30, button.getHeight() + 25);
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::paint (juce::Graphics& g)
{
    // The caption strip stays 40 wide whatever the widget's width.
    g.setFont (15.0f);
    g.setColour (juce::Colour (0xfff5f5f5));
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 15.0f), juce::Justification::centred, true);
}

void ToggleButton::resized()
{
    // The button keeps its place whatever size the widget is given.
}
