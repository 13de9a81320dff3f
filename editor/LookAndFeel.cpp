/*
 * Sets the shared colours and default typeface in the constructor, then paints sliders when JUCE
 * calls the draw overrides. Linear sliders are drawn here as flat rectangles, each layer covering
 * the one before it, while rotary ones are handed to RotaryDial.
 */
#include "editor/LookAndFeel.h"

#include "editor/EmbeddedFonts.h"
#include "editor/RotaryDial.h"

LookAndFeel::LookAndFeel()
{
    // A null typeface (data that failed to load) leaves JUCE's default in place.
    setDefaultSansSerifTypeface (EmbeddedFonts::rubikLight());

    // These are fallbacks: a colour set on a component itself wins over the one registered here.
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff1b4659));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff000000));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffec782f));
    setColour (juce::Slider::thumbColourId, juce::Colour (0xfff2f7f8));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff0f1e2d));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff5ab4f0));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xfff2f7f8));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xffb4b4b4));
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float /*minSliderPos*/, float maxSliderPos, juce::Slider::SliderStyle /*style*/,
                                    juce::Slider& slider)
{
    // The constructor sets no track or background colour, so these two come from the slider itself
    // or from LookAndFeel_V4.
    const auto track = slider.findColour (juce::Slider::trackColourId);
    const auto background = slider.findColour (juce::Slider::backgroundColourId);
    const auto thumb = slider.findColour (juce::Slider::thumbColourId);

    const auto trackX = (float) x + 10.0f;
    // Leaves 10 pixels free on each side: a width of 40 gives a track 20 wide, and anything below
    // 20 gives 0 instead of a negative width.
    const auto trackWidth = juce::jmax (0.0f, juce::jmax (0.0f, (float) width - 10.0f) - 10.0f);

    g.setColour (track);
    g.fillRect (trackX, (float) y, trackWidth, (float) height);

    // The style argument is ignored on purpose: the slider's own style decides.
    const auto style = slider.getSliderStyle();
    // Other styles end here with the bare track, without fill or thumb.
    if (style != juce::Slider::LinearVertical && style != juce::Slider::LinearBarVertical &&
        style != juce::Slider::TwoValueVertical && style != juce::Slider::ThreeValueVertical)
        return;

    // Adding the fill height, maxSliderPos - sliderPos, to top gives y + height, so the fill ends
    // at the bottom edge. With y 0, height 100, sliderPos 30 and maxSliderPos 100, top is 30 and
    // the fill is 70 high.
    const auto top = (float) y + (float) height + sliderPos - maxSliderPos;

    g.setColour (background);
    g.fillRect (trackX, top, trackWidth, maxSliderPos - sliderPos);

    g.setColour (thumb);
    g.fillRect (trackX, top, trackWidth, 10.0f);

    const auto grip = juce::Line<float> ((float) x, top + 2.0f, (float) width, top + 2.0f)
                          .withShortenedEnd (10.0f)
                          .withShortenedStart (10.0f);
    g.setColour (background);
    g.drawLine (grip, 1.0f);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int /*height*/,
                                    float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                    juce::Slider& slider)
{
    RotaryDial::draw (g, x, y, width, sliderPosProportional, rotaryStartAngle, rotaryEndAngle, slider,
                      RotaryDial::ValueArc::fromStart);
}
