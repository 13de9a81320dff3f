#include "processor/PyxoAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float twoPi = 6.2831855f;

// Rate exp(5.5 - 0.075 x) per second, as a one-pole coefficient per step of the given length.
float envelopeCoefficient (float x, float secondsPerStep) noexcept
{
    return std::exp (-std::exp (5.5f - 0.075f * x) * secondsPerStep);
}

float squared (float x) noexcept
{
    return x * x;
}

// Values are compared by their bits: any change counts, and no float comparison is needed.
std::uint32_t bitsOf (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}
} // namespace

bool PyxoAudioProcessor::parameterValuesMoved() const noexcept
{
    if (! mappedOnce)
        return true;

    for (std::size_t i = 0; i < allParameters.size(); ++i)
        if (bitsOf (allParameters[i]->getValue()) != mappedValues[i])
            return true;

    return false;
}

void PyxoAudioProcessor::updateParameters() noexcept
{
    // Recorded before the values are read, so that a change landing during the mapping maps again.
    for (std::size_t i = 0; i < allParameters.size(); ++i)
        mappedValues[i] = bitsOf (allParameters[i]->getValue());
    mappedOnce = true;

    // Before the host has given a rate, map for the engine's own default instead of dividing by zero.
    const auto hostRate = getSampleRate();
    const auto sr = hostRate > 0.0 ? (float) hostRate : engine.sampleRate;
    const auto invSr = 1.0f / sr;
    const auto controlSeconds = (float) engine.controlPeriod * invSr;

    engine.outputGain.setTargetValue (juce::Decibels::decibelsToGain (outputLevelParam->get()));

    engine.voiceCount = polyModeParam->getIndex() == 0 ? 1 : 8;

    const auto velocity = filterVelocityParam->get();
    engine.velocitySensitivity = velocity < -90.0f ? 0.0f : 0.0005f * velocity;
    engine.velocityIgnored = velocity < -90.0f;

    engine.lfoIncrement = std::exp (7.0f * lfoRateParam->get() - 4.0f) * controlSeconds * twoPi;

    engine.glideMode = glideModeParam->getIndex();
    const auto glideRate = glideRateParam->get();
    engine.glideCoef =
        glideRate < 2.0f ? 1.0f : 1.0f - std::exp (-controlSeconds * std::exp (6.0f - 0.07f * glideRate));
    engine.glideBend = glideBendParam->get();

    // Negative vibrato is pulse-width modulation: only the second oscillator moves.
    const auto vibrato = vibratoParam->get() / 200.0f;
    engine.unisonVibrato = vibrato >= 0.0f ? 0.2f * squared (vibrato) : 0.0f;
    engine.osc2Vibrato = 0.2f * squared (vibrato);

    const auto octave = octaveParam->get();
    const auto tuning = tuningParam->get();
    engine.basePeriod = sr * std::exp ((-36.3763f - 12.0f * octave - tuning / 100.0f) * 0.057762265f);
    engine.osc2PeriodRatio = std::pow (1.0594631f, -oscTuneParam->get() - 0.01f * oscFineParam->get());
    engine.osc2Mix = oscMixParam->get() / 100.0f;

    engine.ampAttackCoef = envelopeCoefficient (envAttackParam->get(), invSr);
    engine.ampDecayCoef = envelopeCoefficient (envDecayParam->get(), invSr);
    engine.ampSustain = envSustainParam->get() / 100.0f;
    const auto release = envReleaseParam->get();
    engine.ampReleaseCoef = release < 1.0f ? 0.75f : envelopeCoefficient (release, invSr);

    engine.noiseLevel = 0.03f * squared (noiseParam->get() / 100.0f);

    engine.cutoffBase = 0.08f * filterFreqParam->get() - 1.5f;
    engine.filterType = filterTypeParam->getIndex();
    const auto resonance = filterResoParam->get();
    engine.resonance = std::exp (3.0f * resonance / 100.0f);
    engine.filterLfoAmount = 2.5f * squared (filterLFOParam->get() / 100.0f);

    engine.filterAttackCoef = envelopeCoefficient (filterAttackParam->get(), controlSeconds);
    engine.filterDecayCoef = envelopeCoefficient (filterDecayParam->get(), controlSeconds);
    engine.filterSustain = 2.57f * squared (filterSustainParam->get() / 100.0f);
    engine.filterReleaseCoef = envelopeCoefficient (filterReleaseParam->get(), controlSeconds);
    engine.filterEnvAmount = 0.06f * filterEnvParam->get();

    engine.drive = driveAmountParam->get() / 10.0f;
    engine.lfoWaveform = lfoWaveformParam->getIndex();

    // Level compensation: computed last, from the new mix and noise level.
    engine.amplitudePerVelocity =
        (3.2f - engine.osc2Mix - 25.0f * engine.noiseLevel) * 0.0008f * (1.5f - 0.5f * resonance / 100.0f);
}
