#include "engine/OutputGuard.h"

#include <algorithm>

void guardOutputBuffer (float* samples, int numSamples) noexcept
{
    if (samples == nullptr || numSamples <= 0)
        return;

    // First look for a broken sample anywhere (a NaN fails both comparisons), then clip. A broken
    // sample silences the whole buffer, clipped samples included, so the order of the passes does not
    // change the result; without an early exit both loops vectorise.
    int inRange = 0;

    for (int i = 0; i < numSamples; ++i)
        inRange += (samples[i] >= -2.0f) & (samples[i] <= 2.0f);

    if (inRange != numSamples)
    {
        std::fill (samples, samples + numSamples, 0.0f);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::min (1.0f, std::max (-1.0f, samples[i]));
}
