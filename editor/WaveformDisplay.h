#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small oscilloscope over the Drive knob's dial. It never fetches audio: the editor copies
// the newest samples into `samples` right before the display paints. Mouse events go on to the
// sibling named "target:slider", so the knob stays playable through the trace.
class WaveformDisplay : public juce::Component
{
public:
    WaveformDisplay();
    ~WaveformDisplay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int displayWidth = 100;
    int displayHeight = 100;
    int numSamples = 256;
    juce::HeapBlock<float> samples;

private:
    juce::Component* findTarget() const noexcept;

    juce::Path trace; // kept between paints so that redrawing reuses its storage

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformDisplay)
};
