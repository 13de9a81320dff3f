#pragma once

#include "engine/OscillatorBank.h"
#include "engine/SawOscillator.h"

// Runs a voice's seven unison oscillators and its second oscillator for numSamples samples (at most
// maxSamples, a span between two control ticks, during which no increment changes) and writes the
// filter input of each sample: unison mean - second oscillator + noise[i].
//
// Where SSE2 is available the eight oscillators run side by side in two vector registers with the same
// IEEE operations as SawOscillator::nextSample(), and the unison sum is taken in oscillator order, so the
// result is bit-identical to calling nextSample() on each oscillator in turn.
struct VoiceOscillators
{
    static constexpr int maxSamples = 32;

    static void render (OscillatorBank& bank, SawOscillator& osc2, const float* noise, float* out,
                        int numSamples) noexcept;

    // The plain per-sample form, one oscillator after the other.
    static void renderScalar (OscillatorBank& bank, SawOscillator& osc2, const float* noise, float* out,
                              int numSamples) noexcept;
};
