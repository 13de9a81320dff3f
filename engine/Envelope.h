#pragma once

// A one-pole envelope: each step moves level a fixed fraction toward target. The stages (attack toward 2,
// decay toward sustain, release toward 0) are chosen by whoever sets target and coef.
class Envelope
{
public:
    float target = 0.0f;
    float decayCoef = 0.0f;
    float sustain = 0.0f;
    float releaseCoef = 0.0f;
    float level = 0.0f;
    float coef = 0.0f;

    // One step; an attack aims at 2, so it hands over to the decay stage as soon as the level passes 1.
    void step() noexcept
    {
        level = (level - target) * coef + target;

        if (level + target > 3.0f)
        {
            coef = decayCoef;
            target = sustain;
        }
    }

    void release() noexcept
    {
        target = 0.0f;
        coef = releaseCoef;
    }

    void clear() noexcept
    {
        level = 0.0f;
        coef = 0.0f;
        target = 0.0f;
    }
};
