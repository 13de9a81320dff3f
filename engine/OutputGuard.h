#pragma once

// The last pass over every rendered span, one channel at a time: samples between -1 and 1 pass, samples
// up to +-2 are clipped to +-1, and a NaN, an infinity or anything beyond +-2 silences all numSamples
// samples of that buffer, so a broken voice can never reach the host as a burst of noise.
// A null buffer is left alone.
void guardOutputBuffer (float* samples, int numSamples) noexcept;
