/*
 * Turns a slider's proportion into dial geometry and paints it from back to front: track, value
 * arc, disc, pointer. Colours come from the slider, so one routine serves differently coloured
 * knobs.
 */
#include "editor/RotaryDial.h"

namespace RotaryDial
{
namespace
{
constexpr float arcThickness = 6.0f;
// In radians to each side of the pointer, so the marker spans 0.15, about 8.6 degrees.
constexpr float markerHalfWidth = 0.075f;

void strokeArc (juce::Graphics& g, const Geometry& dial, float from, float to)
{
    // Inset by half of arcThickness so that the stroke's outer edge lies on dial.radius: a radius
    // of 34 gives a band from 28 to 34.
    const auto arcRadius = dial.radius - 3.0f;
    juce::Path arc;
    arc.addCentredArc (dial.centreX, dial.centreY, arcRadius, arcRadius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
} // namespace

Geometry layout (int x, int y, int width, float proportion, float startAngle, float endAngle) noexcept
{
    const auto w = (float) width;
    // Width 100 gives (100 - 16 - 16) / 2 = 34, with the centre at x + 50, y + 46. Widths of 32 or
    // less give 0.
    const auto radius = juce::jmax (0.0f, juce::jmax (0.0f, w - 16.0f) - 16.0f) / 2.0f;

    return {radius, (float) x + 16.0f + radius, (float) y + juce::jmax (0.0f, w - 8.0f) / 2.0f,
            startAngle + proportion * (endAngle - startAngle)};
}

void draw (juce::Graphics& g, int x, int y, int width, float proportion, float startAngle, float endAngle,
           juce::Slider& slider, ValueArc valueArc)
{
    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto thumb = slider.findColour (juce::Slider::thumbColourId);

    const auto dial = layout (x, y, width, proportion, startAngle, endAngle);
    const auto scale = (float) width / 100.0f;

    g.setColour (outline);
    strokeArc (g, dial, startAngle, endAngle);

    if (slider.isEnabled())
    {
        g.setColour (fill);

        if (valueArc == ValueArc::fromStart)
            strokeArc (g, dial, startAngle, dial.pointerAngle);
        else
            strokeArc (g, dial, dial.pointerAngle - markerHalfWidth, dial.pointerAngle + markerHalfWidth);
    }

    // A diameter, not a radius: at width 100 it is 36, so the disc ends 18 from the centre and the
    // pointer, 25 long, shows beyond it.
    const auto discSize = dial.radius + 2.0f * scale;
    g.setColour (thumb);
    g.fillEllipse (dial.centreX - discSize / 2.0f, dial.centreY - discSize / 2.0f, discSize, discSize);
    g.drawEllipse (dial.centreX - discSize / 2.0f, dial.centreY - discSize / 2.0f, discSize, discSize, 1.0f);

    const auto pointerLength = dial.radius - 9.0f;
    // JUCE measures dial angles clockwise from the top, cos and sin from the x axis, hence the
    // quarter turn.
    const auto direction = dial.pointerAngle - juce::MathConstants<float>::halfPi;
    g.drawLine (dial.centreX, dial.centreY, dial.centreX + pointerLength * std::cos (direction),
                dial.centreY + pointerLength * std::sin (direction), 3.0f * scale);
}
} // namespace RotaryDial
