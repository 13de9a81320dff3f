#include "engine/SynthEngine.h"

#include "engine/NoiseStep.h"
#include "engine/VoiceOscillators.h"

#include <cmath>
#include <cstring>

namespace
{
// Whether nextUniform() gives exactly what this JUCE's nextFloat() gives, checked once per process on
// ordinary seeds and on seeds whose next values lie at the very top of the range.
bool uniformStepMatchesGenerator()
{
    const juce::int64 seeds[] = {1, 0x123456789a, 0x817bb27b1744, 0xf7bd13601744, 0x9bf1fffb1744};

    for (const auto start : seeds)
    {
        juce::Random generator (start);
        auto seed = (juce::uint64) start;

        for (int i = 0; i < 8; ++i)
        {
            const float expected = generator.nextFloat();
            const float actual = nextUniform (seed);

            if (std::memcmp (&expected, &actual, sizeof (float)) != 0)
                return false;
        }

        if (generator.getSeed() != (juce::int64) seed)
            return false;
    }

    return true;
}
} // namespace

SynthEngine::SynthEngine()
    : noiseGenerator (1)
{
    outputGain.setCurrentAndTargetValue (0.0f);
    controlPeriod = 32;
    resonanceController = 71;
    noiseGenerator.setSeedRandomly();
    sampleRate = 44100.0f;
    filterModulation = 0.0f;
    preparedFilterType = -1;
    noiseState = 0.0f;

    static const bool uniformStepMatches = uniformStepMatchesGenerator();
    noiseStepInline = uniformStepMatches;
}

void SynthEngine::setSampleRate (double newSampleRate)
{
    sampleRate = (float) newSampleRate;
    prepareVoiceFilters (false);
}

void SynthEngine::prepareVoiceFilters (bool resetFirst)
{
    const auto mode = filterType == 1   ? juce::dsp::LadderFilterMode::HPF24
                      : filterType == 2 ? juce::dsp::LadderFilterMode::BPF24
                                        : juce::dsp::LadderFilterMode::LPF24;

    // prepare() resizes the filter's state to one channel; it already has one after the first call,
    // so this never allocates on the audio thread.
    const juce::dsp::ProcessSpec spec{(double) sampleRate, (juce::uint32) VoiceOscillators::maxSamples, 1};

    for (auto& voice : voices)
    {
        if (resetFirst)
            voice.filter.reset();

        voice.filter.setMode (mode);
        voice.filter.prepare (spec);
    }
}

void SynthEngine::reset()
{
    for (auto& voice : voices)
        voice.reset();

    pitchBendFactor = 1.0f;
    sustainPedal = false;
    outputGain.reset ((double) sampleRate, 0.05);
    controlCountdown = 0;
    lfoPhase = 0.0f;
    modWheel = 0.0f;
    lastNote = 0;
    resonanceControllerFactor = 1.0f;
    channelPressure = 0.0f;
    brightness = 0.0f;

    // A clearly positive modulation is kept so that the filter does not sweep up from closed after a reset.
    if (filterModulation < 0.005f || std::isnan (filterModulation))
        filterModulation = 0.0f;
}
