#include "engine/OutputGuard.h"

#include <algorithm>

void guardOutputBuffer (float* samples, int numSamples) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return;

    // Clip and count the usable samples in one pass; a broken sample then silences the whole buffer,
    // clipped samples included, which is what stopping at it and clearing would give. Without an
    // early exit the loop vectorises. (A NaN fails both comparisons.)
    int usable = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        usable += (x >= -runawayOutputLevel) & (x <= runawayOutputLevel);
        samples[i] = std::min (1.0f, std::max (-1.0f, x));
    }

    if (usable != numSamples)
        std::fill (samples, samples + numSamples, 0.0f);
}
