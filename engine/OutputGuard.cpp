#include "engine/OutputGuard.h"

#include <algorithm>

void guardOutputBuffer (float* samples, int numSamples) noexcept
{
    if (samples == nullptr)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];

        // Written so that a NaN fails the test too.
        if (! (x >= -2.0f && x <= 2.0f))
        {
            std::fill (samples, samples + numSamples, 0.0f);
            return;
        }

        samples[i] = std::min (1.0f, std::max (-1.0f, x));
    }
}
