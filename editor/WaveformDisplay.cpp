/*
 * Draws the sample buffer as one line and hands mouse events to a sibling slider. The buffer is
 * plain shared state: whoever fills it must do so on the message thread, where paint() reads it.
 */
#include "editor/WaveformDisplay.h"

namespace
{
constexpr float marginX = 10.0f;
constexpr float marginY = 24.0f;
} // namespace

// Zeroed, so a paint before the first copy draws a flat line. The buffer is sized once, from
// numSamples; raising that later without reallocating would make paint() read past the end.
WaveformDisplay::WaveformDisplay()
    : samples ((size_t) numSamples, true)
{
    setBounds (0, 0, displayWidth, displayHeight);
    setInterceptsMouseClicks (true, false);
}

WaveformDisplay::~WaveformDisplay() = default;

// Searched afresh for each event, so no pointer can go stale. Without a parent or a matching
// sibling the result is null and the event is dropped.
juce::Component* WaveformDisplay::findTarget() const noexcept
{
    if (auto* parent = getParentComponent())
        for (auto* child : parent->getChildren())
            if (child->getName() == "target:slider")
                return child;

    return nullptr;
}

void WaveformDisplay::mouseDown (const juce::MouseEvent& event)
{
    // The position is converted to the target's coordinates, as the two components have different
    // origins.
    if (auto* target = findTarget())
        target->mouseDown (event.getEventRelativeTo (target));
}

void WaveformDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (auto* target = findTarget())
        target->mouseDrag (event.getEventRelativeTo (target));
}

void WaveformDisplay::mouseUp (const juce::MouseEvent& event)
{
    if (auto* target = findTarget())
        target->mouseUp (event.getEventRelativeTo (target));
}

void WaveformDisplay::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (auto* target = findTarget())
        target->mouseDoubleClick (event.getEventRelativeTo (target));
}

void WaveformDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (auto* target = findTarget())
        target->mouseWheelMove (event.getEventRelativeTo (target), wheel);
}

void WaveformDisplay::paint (juce::Graphics& g)
{
    // 20 and 48 are twice the margins: 100 x 100 leaves 80 x 52, and 256 samples then lie 0.3125
    // apart.
    const auto innerWidth = (float) juce::jmax (0, getWidth() - 20);
    const auto innerHeight = (float) juce::jmax (0, getHeight() - 48);
    const auto step = innerWidth / (float) numSamples;

    const auto yFor = [innerHeight] (float sample) noexcept
    {
        const auto v = juce::jlimit (-1.0f, 1.0f, sample);
        // With an inner height of 52, a sample of 1 lands at y = 24, 0 at 50 and -1 at 76.
        return (1.0f - 0.5f * v) * innerHeight + marginY - 0.5f * innerHeight;
    };

    trace.clear();
    trace.startNewSubPath (marginX, yFor (samples[0]));

    auto x = marginX;
    for (int i = 1; i < numSamples; ++i)
    {
        x += step;
        trace.lineTo (x, yFor (samples[i]));
    }

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (trace, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void WaveformDisplay::resized() {}
