#pragma once

#include "engine/SynthEngine.h"

#include <memory>
#include <vector>

// Plug-in parameter values in their own units, defaults as the plug-in ships them.
struct ParameterValues
{
    float oscMix = 0.0f, oscTune = -12.0f, oscFine = 0.0f;
    int glideMode = 0;
    float glideRate = 35.0f, glideBend = 0.0f;
    float filterFreq = 100.0f, filterReso = 15.0f, filterEnv = 50.0f, filterLFO = 0.0f, filterVelocity = 0.0f;
    float filterAttack = 0.0f, filterDecay = 30.0f, filterSustain = 0.0f, filterRelease = 25.0f;
    float envAttack = 0.0f, envDecay = 50.0f, envSustain = 100.0f, envRelease = 30.0f;
    float lfoRate = 0.81f;
    int lfoWaveform = 0;
    float vibrato = 0.0f, noise = 0.0f, octave = 0.0f, tuning = 0.0f, outputLevel = 0.0f;
    int polyMode = 1;
    float driveAmount = 0.0f;
    int filterType = 0;
};

// Writes the engine's parameter block the way the plug-in maps its parameters.
void applyParameters (SynthEngine& engine, const ParameterValues& values, float sampleRate);

// Parameter values drawn uniformly from each parameter's range.
ParameterValues randomParameters (juce::Random& random);

// A heap engine (the object is large) with its sample rate, parameters and a reset, as the plug-in
// prepares it; the noise source gets a fixed seed so runs can be compared.
std::unique_ptr<SynthEngine> makeEngine (float sampleRate, const ParameterValues& values = {},
                                         juce::int64 noiseSeed = 1234);

// The plain per-sample rendering, one sample, one voice and one oscillator at a time, built from the
// engine's own records and its controlTick(). The engine's optimised renderBlock() must match it bit for bit.
// When filterOutputsFinite is given, it is cleared if any voice filter produced a NaN or an infinity.
void referenceRenderBlock (SynthEngine& engine, float* left, float* right, int numSamples,
                           bool* filterOutputsFinite = nullptr);

// Renders numSamples stereo samples in blocks of blockSize.
void renderStereo (SynthEngine& engine, std::vector<float>& left, std::vector<float>& right, int numSamples,
                   int blockSize = 512);

void noteOn (SynthEngine& engine, int note, int velocity = 100, int channel = 0);
void noteOff (SynthEngine& engine, int note, int channel = 0);
void controller (SynthEngine& engine, int number, int value);

// Exact equality of two floats, bit for bit.
bool sameBits (float a, float b);

// Checks the fields the engine keeps between blocks; false when any is NaN or infinite.
bool engineStateIsFinite (const SynthEngine& engine);
