#pragma once

#include "engine/SawOscillator.h"

#include <juce_core/juce_core.h>

// The seven unison sawtooths of a voice. They share one period and one amplitude and differ only by the
// phase offsets they start with.
class OscillatorBank
{
public:
    static constexpr int numOscillators = 7;

    float period = 0.0f;
    float amplitude = 1.0f;
    float vibratoFactor = 1.0f;
    juce::OwnedArray<SawOscillator> oscillators;

    OscillatorBank()
    {
        for (int i = 0; i < numOscillators; ++i)
        {
            auto* oscillator = oscillators.add (new SawOscillator());
            oscillator->initialPhase = ((float) i - 3.5f) * 0.03f;
            oscillator->phase = oscillator->initialPhase;
        }
    }

    SawOscillator& operator[] (int index) const noexcept { return *oscillators.getUnchecked (index); }

    JUCE_DECLARE_NON_COPYABLE (OscillatorBank)
};
