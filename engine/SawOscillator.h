#pragma once

// One band-limited sawtooth (PolyBLEP). Plain record: the voice and the engine write its fields directly.
class SawOscillator
{
public:
    static constexpr float twoPi = 6.2831855f;

    float period = 0.0f;
    float amplitude = 1.0f;
    float vibratoFactor = 1.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    float initialPhase = 0.0f;
    float referenceRate = 44100.0f;

    // The increment only depends on period and vibratoFactor; referenceRate cancels out but is kept
    // in the arithmetic so the rounding matches the reference behaviour exactly.
    void updateIncrement() noexcept
    {
        const float frequency = referenceRate / (period * vibratoFactor);
        increment = frequency / referenceRate * twoPi;
    }

    float nextSample() noexcept
    {
        const float t = phase / twoPi;
        const float dt = increment / twoPi;
        float correction = 0.0f;

        if (t < dt)
        {
            const float x = t / dt;
            correction = 2.0f * x - x * x - 1.0f;
        }
        else if (t > 1.0f - dt)
        {
            const float x = (t - 1.0f) / dt;
            correction = x * x + 2.0f * x + 1.0f;
        }

        phase += increment;

        if (phase >= twoPi)
            phase -= twoPi;

        return (2.0f * t - 1.0f - correction) * amplitude;
    }
};
