#pragma once

#include "engine/SynthEngine.h"

#include <string>

// Names the first engine field that is not finite or has left the range the engine keeps it in;
// empty when the whole state is sound. Reads every voice, oscillator and envelope.
std::string findBrokenEngineState (const SynthEngine& engine);

// Names the first output sample that is not finite or lies outside -1..1; empty when all are sound.
std::string findBrokenOutput (const float* const* channels, int numChannels, int numSamples);
