/*
 * Gives the layout, the presets and the saved state one common set of parameter ids. The position
 * in the array at the end ties an id to its preset value: PresetManager builds its lookup from
 * that array and reads FactoryPreset::values at the same position. Reordering the array without
 * the preset table would hand parameters each other's values. The array copies the constants, so
 * it has to stay below them.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The identifiers are persistent: saved states and preset files carry them as "id" attributes.
namespace ParamIds
{
// Position 0: its preset value also goes to state children whose id is unknown. The second
// argument is JUCE's version hint, not part of the id text.
static const juce::ParameterID oscMix{"oscMix", 1};
static const juce::ParameterID oscTune{"oscTune", 1};
static const juce::ParameterID oscFine{"oscFine", 1};
static const juce::ParameterID glideMode{"glideMode", 1};
static const juce::ParameterID glideRate{"glideRate", 1};
static const juce::ParameterID glideBend{"glideBend", 1};
static const juce::ParameterID filterFreq{"filterFreq", 1};
static const juce::ParameterID filterReso{"filterReso", 1};
static const juce::ParameterID filterEnv{"filterEnv", 1};
static const juce::ParameterID filterLFO{"filterLFO", 1};
static const juce::ParameterID filterVelocity{"filterVelocity", 1};
static const juce::ParameterID filterAttack{"filterAttack", 1};
static const juce::ParameterID filterDecay{"filterDecay", 1};
static const juce::ParameterID filterSustain{"filterSustain", 1};
static const juce::ParameterID filterRelease{"filterRelease", 1};
static const juce::ParameterID envAttack{"envAttack", 1};
static const juce::ParameterID envDecay{"envDecay", 1};
static const juce::ParameterID envSustain{"envSustain", 1};
static const juce::ParameterID envRelease{"envRelease", 1};
static const juce::ParameterID lfoRate{"lfoRate", 1};
static const juce::ParameterID lfoWaveform{"lfoWaveform", 1};
static const juce::ParameterID vibrato{"vibrato", 1};
static const juce::ParameterID noise{"noise", 1};
static const juce::ParameterID octave{"octave", 1};
static const juce::ParameterID tuning{"tuning", 1};
static const juce::ParameterID outputLevel{"outputLevel", 1};
static const juce::ParameterID polyMode{"polyMode", 1};
static const juce::ParameterID driveAmount{"driveAmount", 1};
// Position 28, the last preset value. A further id also needs a larger array, a larger
// FactoryPreset::numValues and one more value in each factory record.
static const juce::ParameterID filterType{"filterType", 1};

// Declaration order: the order of a factory preset's values. Hosts see another order.
static const std::array<juce::ParameterID, 29> all{
    oscMix,    oscTune,     oscFine,        glideMode,    glideRate,   glideBend,     filterFreq,    filterReso,
    filterEnv, filterLFO,   filterVelocity, filterAttack, filterDecay, filterSustain, filterRelease, envAttack,
    envDecay,  envSustain,  envRelease,     lfoRate,      lfoWaveform, vibrato,       noise,         octave,
    tuning,    outputLevel, polyMode,       driveAmount,  filterType,
};
} // namespace ParamIds
