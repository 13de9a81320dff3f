/*
 * Returns a voice to its silent, free state and derives its stereo gains from the note it plays.
 */
#include "engine/SynthVoice.h"

#include <cmath>

void SynthVoice::reset() noexcept
{
    note = 0;
    panLeft = 0.707f;
    panRight = 0.707f;

    for (int i = 0; i < OscillatorBank::numOscillators; ++i)
    {
        auto& oscillator = oscillators[i];
        oscillator.phase = oscillator.initialPhase;
        oscillator.increment = 0.0f;
    }

    osc2.phase = osc2.initialPhase;
    osc2.increment = 0.0f;
    ampEnv.clear();
    filter.reset();
    filterEnv.clear();
}

void SynthVoice::updatePanFromNote() noexcept
{
    constexpr float quarterPi = 0.7853982f;

    const float p = juce::jlimit (-0.3f, 0.3f, ((float) note - 60.0f) / 24.0f);
    const float left = std::sin ((1.0f - p) * quarterPi);
    const float right = std::sin ((1.0f + p) * quarterPi);
    const float mid = (left + right) * 0.5f;
    // A factor of 0.5 would give left and right back; 0.625 widens their difference by a quarter.
    // Note 72 clamps p to 0.3 and ends near 0.48 left, 0.89 right.
    const float side = (right - left) * 0.625f;
    panLeft = mid - side;
    panRight = mid + side;
}
