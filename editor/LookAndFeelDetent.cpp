/*
 * Draws rotary sliders with the same RotaryDial code as the main look, but asks for a marker at
 * the pointer.
 */
#include "editor/LookAndFeelDetent.h"

#include "editor/RotaryDial.h"

LookAndFeelDetent::LookAndFeelDetent()
{
    // This class derives from LookAndFeel_V4 and inherits nothing from LookAndFeel, so the dial
    // colours are repeated. Change them in both places to keep the knobs alike.
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff1b4659));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffec782f));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xfff2f7f8));
}

LookAndFeelDetent::~LookAndFeelDetent() = default;

void LookAndFeelDetent::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int /*height*/,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    RotaryDial::draw (g, x, y, width, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider,
                      RotaryDial::ValueArc::markerAtPointer);
}
