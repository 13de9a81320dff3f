#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dial that both knob look-and-feels draw: a background arc, a value arc (from the start
// to the pointer, or a short marker centred on it), a thumb disc and a pointer. Everything is
// laid out from the width alone, so the knob's height never changes the dial.
namespace RotaryDial
{
enum class ValueArc
{
    fromStart,
    markerAtPointer
};

struct Geometry
{
    float radius;
    float centreX;
    float centreY;
    float pointerAngle;
};

Geometry layout (int x, int y, int width, float proportion, float startAngle, float endAngle) noexcept;

void draw (juce::Graphics& g, int x, int y, int width, float proportion, float startAngle, float endAngle,
           juce::Slider& slider, ValueArc valueArc);
} // namespace RotaryDial
