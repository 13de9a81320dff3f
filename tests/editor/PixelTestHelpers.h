#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// Small helpers for checking drawings on pixels: geometry and sampled colours, never whole images.
namespace PixelTest
{
inline juce::Image blankImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true);
}

// The pixel at a given distance from a centre, in the direction of a JUCE angle
// (radians clockwise from 12 o'clock).
inline juce::Colour pixelAtPolar (const juce::Image& image, float cx, float cy, float angle, float distance)
{
    const auto x = cx + distance * std::sin (angle);
    const auto y = cy - distance * std::cos (angle);
    return image.getPixelAt ((int) std::floor (x), (int) std::floor (y));
}

inline bool isOpaque (juce::Colour colour, juce::Colour expected)
{
    return colour.getAlpha() == 255 && std::abs ((int) colour.getRed() - (int) expected.getRed()) <= 2 &&
           std::abs ((int) colour.getGreen() - (int) expected.getGreen()) <= 2 &&
           std::abs ((int) colour.getBlue() - (int) expected.getBlue()) <= 2;
}

inline bool isClear (juce::Colour colour)
{
    return colour.getAlpha() == 0;
}
} // namespace PixelTest
