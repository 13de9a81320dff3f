#pragma once

// Beyond this a sample is a runaway, not playing. A voice's ladder filter keeps its output within 16
// times its saturated, resonance-bounded stages (the high-pass taps), so eight voices at the highest
// output gain stay below about 1200 whatever the settings; measured playing peaks below 20.
constexpr float runawayOutputLevel = 4096.0f;

// The last pass over every rendered span, one channel at a time: finite samples are clipped to +-1, and
// a NaN, an infinity or anything beyond +-runawayOutputLevel silences all numSamples samples of that
// buffer, so a broken voice can never reach the host as a burst of noise. A null buffer is left alone.
void guardOutputBuffer (float* samples, int numSamples) noexcept;
