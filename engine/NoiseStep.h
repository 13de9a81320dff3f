#pragma once

#include <juce_core/juce_core.h>

#include <limits>

// One step of juce::Random::nextFloat() with the seed in a register: a 48-bit linear congruential step,
// its top 32 bits scaled to [0, 1), a result that rounds to 1 replaced by the float below 1 - epsilon.
inline float nextUniform (juce::uint64& seed) noexcept
{
    constexpr float scale = (float) std::numeric_limits<juce::uint32>::max() + 1.0f;
    seed = (seed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
    const float u = (float) (juce::uint32) (seed >> 16) / scale;
    return u >= 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : u;
}
