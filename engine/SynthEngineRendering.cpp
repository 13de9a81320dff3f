#include "engine/SynthEngine.h"

#include "engine/NoiseStep.h"
#include "engine/VoiceOscillators.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The shared noise for numSamples samples: the generator's white noise through the leaky integrator
// noiseState. Stepping the generator in line lets its arithmetic overlap with the integrator instead of
// costing a call per sample.
inline void renderNoise (juce::Random& generator, bool inlineStep, float& noiseState, float noiseLevel, float* out,
                         int numSamples) noexcept
{
    // A state that is no longer a number would poison every voice from here on.
    float state = std::isfinite (noiseState) ? noiseState : 0.0f;

    if (inlineStep)
    {
        auto seed = (juce::uint64) generator.getSeed();

        for (int i = 0; i < numSamples; ++i)
        {
            state = (2.0f * nextUniform (seed) - 1.0f + state) * 0.998f;
            out[i] = state * 0.054f * noiseLevel;
        }

        generator.setSeed ((juce::int64) seed);
    }
    else
    {
        // Calls kept out of the integrator's loop, which would otherwise go through memory.
        for (int i = 0; i < numSamples; ++i)
            out[i] = generator.nextFloat();

        for (int i = 0; i < numSamples; ++i)
        {
            state = (2.0f * out[i] - 1.0f + state) * 0.998f;
            out[i] = state * 0.054f * noiseLevel;
        }
    }

    noiseState = state;
}

// Counted without an early exit, so that the loop vectorises.
inline bool allFinite (const float* samples, int numSamples) noexcept
{
    int finite = 0;

    for (int i = 0; i < numSamples; ++i)
        finite += std::abs (samples[i]) <= std::numeric_limits<float>::max();

    return finite == numSamples;
}

// Limits with a NaN landing on the lower bound, so that no filter setting can ever become NaN.
inline float limitFinite (float lower, float upper, float value) noexcept
{
    return value >= lower ? std::min (upper, value) : lower;
}
} // namespace

void SynthEngine::tuneOscillators (SynthVoice& voice) const noexcept
{
    auto& bank = voice.oscillators;
    bank.period = voice.period * pitchBendFactor;
    float periodSum = 0.0f;

    for (int i = 0; i < OscillatorBank::numOscillators; ++i)
    {
        auto& oscillator = bank[i];
        oscillator.period = bank.period;
        oscillator.updateIncrement();
        periodSum += oscillator.period;
    }

    voice.osc2.period = periodSum / (float) OscillatorBank::numOscillators * osc2PeriodRatio;
    voice.osc2.updateIncrement();
}

void SynthEngine::controlTick() noexcept
{
    if (--controlCountdown > 0)
        return;

    lfoPhase += lfoIncrement;
    controlCountdown = controlPeriod;

    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;

    // Shared by every voice: a phase that is no longer a number would never become one again.
    if (! std::isfinite (lfoPhase))
        lfoPhase = 0.0f;

    float lfo;

    switch (lfoWaveform)
    {
        case 1:
            lfo = 2.0f * lfoPhase / twoPi - 1.0f;
            break;
        case 2:
            lfo = lfoPhase < pi ? 1.0f : -1.0f;
            break;
        case 3:
            lfo = (std::abs (2.0f * lfoPhase / twoPi - 1.0f) - 0.5f) * 2.0f;
            break;
        default:
            lfo = std::sin (lfoPhase);
            break;
    }

    const float unisonFactor = 1.0f + lfo * (modWheel + unisonVibrato);
    const float osc2Factor = 1.0f + lfo * (modWheel + osc2Vibrato);

    if (filterType != preparedFilterType)
    {
        preparedFilterType = filterType;
        prepareVoiceFilters (true);
    }

    filterModulation +=
        ((channelPressure + filterLfoAmount) * lfo + (brightness + cutoffBase) - filterModulation) * 0.005f;

    if (! std::isfinite (filterModulation))
        filterModulation = 0.0f;

    const float filterDrive = limitFinite (1.0f, 10.0f, drive * 0.5f);

    for (auto& voice : voices)
    {
        if (! voice.isActive())
            continue;

        auto& bank = voice.oscillators;
        bank.vibratoFactor = unisonFactor;

        for (int i = 0; i < OscillatorBank::numOscillators; ++i)
            bank[i].vibratoFactor = unisonFactor;

        voice.osc2.vibratoFactor = osc2Factor;
        voice.drive = drive;
        voice.period += (voice.targetPeriod - voice.period) * voice.glideCoef;
        voice.filterEnv.step();

        // The cutoff limits would hide a broken filter envelope as a filter stuck shut.
        if (! std::isfinite (voice.filterEnv.level))
        {
            voice.reset();
            continue;
        }

        const float cutoff = std::exp (voice.filterEnv.level * voice.filterEnvAmount + filterModulation) *
                             voice.cutoffFactor / voice.pitchBendFactor;
        voice.filter.setCutoffFrequencyHz (limitFinite (30.0f, 20000.0f, cutoff));
        voice.filter.setResonance (limitFinite (0.0f, 1.0f, voice.resonance / 30.0f));
        voice.filter.setDrive (filterDrive);

        tuneOscillators (voice);
    }
}

//==============================================================================
void SynthEngine::renderBlock (float* left, float* right, int numSamples) noexcept
{
    for (auto& voice : voices)
    {
        if (! voice.isActive())
            continue;

        tuneOscillators (voice);
        voice.glideCoef = glideCoef;
        voice.resonance = resonance * resonanceControllerFactor;
        voice.pitchBendFactor = pitchBendFactor;
        voice.filterEnvAmount = filterEnvAmount;
    }

    // Bounded well inside the float range, so that no step of a ramp between the two can overflow either
    // (a NaN fails the comparison).
    constexpr float safeGain = 1.0e30f;
    const bool gainIsSafe =
        std::abs (outputGain.getCurrentValue()) <= safeGain && std::abs (outputGain.getTargetValue()) <= safeGain;

    // Samples are rendered in spans that start at a control tick (or at the start of the call) and end
    // before the next one, so that each voice can run a whole span at once with fixed settings.
    bool anyVoiceSounded = false;

    for (int i = 0; i < numSamples;)
    {
        controlTick();
        const int span = std::min (controlCountdown, numSamples - i);
        controlCountdown -= span - 1;

        anyVoiceSounded |= renderSpan (left + i, right != nullptr ? right + i : nullptr, span);
        i += span;
    }

    for (auto& voice : voices)
    {
        if (voice.isActive())
            continue;

        voice.ampEnv.clear();
        voice.filter.reset();
    }

    // Without a sounding voice the output is zero times a gain that stays finite, which the guard would
    // leave exactly as it is.
    if (anyVoiceSounded || ! gainIsSafe)
    {
        guardOutputBuffer (left, numSamples);
        guardOutputBuffer (right, numSamples);
    }
}

bool SynthEngine::renderSpan (float* left, float* right, int numSamples) noexcept
{
    constexpr int maxSpan = VoiceOscillators::maxSamples;
    jassert (numSamples > 0 && numSamples <= maxSpan);

    // The noise runs whether or not a voice sounds, so that its sequence never depends on the notes.
    float noise[maxSpan];
    renderNoise (noiseGenerator, noiseStepInline, noiseState, noiseLevel, noise, numSamples);

    // Sums start from zero in every sample; with no voice sounding they stay zero, which the output
    // takes straight from a silent table.
    static constexpr float silence[maxSpan] = {};
    const float* leftSums = silence;
    const float* rightSums = silence;
    float leftSum[maxSpan];
    float rightSum[maxSpan];

    bool anyActive = false;

    for (const auto& voice : voices)
        anyActive = anyActive || voice.isActive();

    if (anyActive)
    {
        std::fill (leftSum, leftSum + numSamples, 0.0f);
        std::fill (rightSum, rightSum + numSamples, 0.0f);
        leftSums = leftSum;
        rightSums = rightSum;

        // Three passes, each over every voice: envelope and oscillators, then the filters, then drive
        // and panning. Each voice's arithmetic is the same as sample by sample; the passes only let
        // independent work overlap.
        float levels[numVoices][maxSpan];
        float signal[numVoices][maxSpan];
        int activeSamples[numVoices];
        int sounding[numVoices];
        int numSounding = 0;

        for (int k = 0; k < numVoices; ++k)
        {
            // The amplitude envelope does not depend on the signal, so it runs first: it tells how many
            // samples of the span the voice is still active for, and only those are rendered.
            // Stepped on a copy, so that the level stays in a register.
            auto& voice = voices[k];
            auto envelope = voice.ampEnv;
            int count = 0;

            while (count < numSamples && envelope.level > SynthVoice::activeThreshold)
            {
                envelope.step();
                levels[k][count++] = envelope.level;
            }

            voice.ampEnv = envelope;

            if (count > 0)
            {
                VoiceOscillators::render (voice.oscillators, voice.osc2, noise, signal[k], count);

                // Neither an envelope nor an oscillator comes back from a value that is not a number, and
                // the ladder filter must never be given one (its saturation table would index with it): such
                // a voice is silenced before it sounds, and is free for the next note.
                if (! std::isfinite (envelope.level) || ! allFinite (signal[k], count))
                {
                    voice.reset();
                    count = 0;
                }
                else
                {
                    sounding[numSounding++] = k;
                }
            }

            activeSamples[k] = count;
        }

        // A ladder filter step is one long chain of dependent operations; stepping the voices' filters
        // in turn, sample by sample, keeps several chains in flight at once.
        if (numSounding == 1)
        {
            const int k = sounding[0];
            auto& filter = voices[k].filter;

            for (int i = 0; i < activeSamples[k]; ++i)
            {
                filter.updateSmoothers();
                signal[k][i] = filter.processSample (signal[k][i], 0);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                for (int n = 0; n < numSounding; ++n)
                {
                    const int k = sounding[n];

                    if (i < activeSamples[k])
                    {
                        auto& filter = voices[k].filter;
                        filter.updateSmoothers();
                        signal[k][i] = filter.processSample (signal[k][i], 0);
                    }
                }
            }
        }

        for (int n = 0; n < numSounding; ++n)
        {
            const int k = sounding[n];
            const auto& voice = voices[k];
            const int count = activeSamples[k];
            float* const y = signal[k];

            if (voice.drive > 0.0f)
            {
                const float driveScale = 0.01f * voice.drive;

                for (int i = 0; i < count; ++i)
                {
                    const float w = driveScale * y[i];
                    y[i] = y[i] + 3.0f * w / (w * w + 1.0f);
                }
            }

            const float panLeft = voice.panLeft;
            const float panRight = voice.panRight;

            for (int i = 0; i < count; ++i)
            {
                leftSum[i] += panLeft * levels[k][i] * y[i];
                rightSum[i] += panRight * levels[k][i] * y[i];
            }
        }
    }

    // While the gain is not ramping, getNextValue() returns its target untouched: take it once.
    float gains[maxSpan];

    if (outputGain.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            gains[i] = outputGain.getNextValue();
    }
    else
    {
        std::fill (gains, gains + numSamples, outputGain.getTargetValue());
    }

    if (right != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = leftSums[i] * gains[i];
            right[i] = rightSums[i] * gains[i];
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = (rightSums[i] * gains[i] + leftSums[i] * gains[i]) * 0.5f;
    }

    return anyActive;
}
