#include "processor/PyxoAudioProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float twoPi = 6.2831855f;

// Rate exp(5.5 - 0.075 x) per second, as a one-pole coefficient per step of the given length.
float envelopeCoefficient (float x, float secondsPerStep) noexcept
{
    // The rate is about 245 per second at x = 0, 5.75 at 50 and 0.14 at 100. A result closer to 1
    // means a slower stage.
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

float PyxoAudioProcessor::usableValue (const juce::AudioParameterFloat& parameter) noexcept
{
    auto& usable = usableValues[(std::size_t) parameter.getParameterIndex()];

    if (const auto value = parameter.get(); std::isfinite (value))
        usable = value;

    return usable;
}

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

    engine.outputGain.setTargetValue (juce::Decibels::decibelsToGain (usableValue (*outputLevelParam)));

    engine.voiceCount = polyModeParam->getIndex() == 0 ? 1 : 8;

    const auto velocity = usableValue (*filterVelocityParam);
    engine.velocitySensitivity = velocity < -90.0f ? 0.0f : 0.0005f * velocity;
    engine.velocityIgnored = velocity < -90.0f;

    engine.lfoIncrement = std::exp (7.0f * usableValue (*lfoRateParam) - 4.0f) * controlSeconds * twoPi;

    engine.glideMode = glideModeParam->getIndex();
    const auto glideRate = usableValue (*glideRateParam);
    engine.glideCoef =
        glideRate < 2.0f ? 1.0f : 1.0f - std::exp (-controlSeconds * std::exp (6.0f - 0.07f * glideRate));
    engine.glideBend = usableValue (*glideBendParam);

    // Negative vibrato is pulse-width modulation: only the second oscillator moves.
    const auto vibrato = usableValue (*vibratoParam) / 200.0f;
    engine.unisonVibrato = vibrato >= 0.0f ? 0.2f * squared (vibrato) : 0.0f;
    engine.osc2Vibrato = 0.2f * squared (vibrato);

    const auto octave = usableValue (*octaveParam);
    const auto tuning = usableValue (*tuningParam);
    engine.basePeriod = sr * std::exp ((-36.3763f - 12.0f * octave - tuning / 100.0f) * 0.057762265f);
    engine.osc2PeriodRatio = std::pow (1.0594631f, -usableValue (*oscTuneParam) - 0.01f * usableValue (*oscFineParam));
    engine.osc2Mix = usableValue (*oscMixParam) / 100.0f;

    engine.ampAttackCoef = envelopeCoefficient (usableValue (*envAttackParam), invSr);
    engine.ampDecayCoef = envelopeCoefficient (usableValue (*envDecayParam), invSr);
    engine.ampSustain = usableValue (*envSustainParam) / 100.0f;
    const auto release = usableValue (*envReleaseParam);
    engine.ampReleaseCoef = release < 1.0f ? 0.75f : envelopeCoefficient (release, invSr);

    engine.noiseLevel = 0.03f * squared (usableValue (*noiseParam) / 100.0f);

    engine.cutoffBase = 0.08f * usableValue (*filterFreqParam) - 1.5f;
    engine.filterType = filterTypeParam->getIndex();
    const auto resonance = usableValue (*filterResoParam);
    engine.resonance = std::exp (3.0f * resonance / 100.0f);
    engine.filterLfoAmount = 2.5f * squared (usableValue (*filterLFOParam) / 100.0f);

    engine.filterAttackCoef = envelopeCoefficient (usableValue (*filterAttackParam), controlSeconds);
    engine.filterDecayCoef = envelopeCoefficient (usableValue (*filterDecayParam), controlSeconds);
    engine.filterSustain = 2.57f * squared (usableValue (*filterSustainParam) / 100.0f);
    engine.filterReleaseCoef = envelopeCoefficient (usableValue (*filterReleaseParam), controlSeconds);
    engine.filterEnvAmount = 0.06f * usableValue (*filterEnvParam);

    engine.drive = usableValue (*driveAmountParam) / 10.0f;
    engine.lfoWaveform = lfoWaveformParam->getIndex();

    // Level compensation: computed last, from the new mix and noise level.
    engine.amplitudePerVelocity =
        (3.2f - engine.osc2Mix - 25.0f * engine.noiseLevel) * 0.0008f * (1.5f - 0.5f * resonance / 100.0f);
}
