#include "engine/SynthEngine.h"

#include "engine/VoiceOscillators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float semitoneRatio = 1.0594631f;
constexpr float lnTwoOverTwelve = 0.057762265f;

// One step of juce::Random::nextFloat() with the seed in a register: a 48-bit linear congruential step,
// its top 32 bits scaled to [0, 1), a result that rounds to 1 replaced by the float below 1 - epsilon.
inline float nextUniform (juce::uint64& seed) noexcept
{
    constexpr float scale = (float) std::numeric_limits<juce::uint32>::max() + 1.0f;
    seed = (seed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
    const float u = (float) (juce::uint32) (seed >> 16) / scale;
    return u == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : u;
}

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

// The shared noise for numSamples samples: the generator's white noise through the leaky integrator
// noiseState. Stepping the generator in line lets its arithmetic overlap with the integrator instead of
// costing a call per sample.
inline void renderNoise (juce::Random& generator, bool inlineStep, float& noiseState, float noiseLevel, float* out,
                         int numSamples) noexcept
{
    float state = noiseState;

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

// Limits with a NaN landing on the lower bound, so that no filter setting can ever become NaN.
inline float limitFinite (float lower, float upper, float value) noexcept
{
    return value >= lower ? std::min (upper, value) : lower;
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

//==============================================================================
void SynthEngine::handleMidiMessage (int status, int data1, int data2) noexcept
{
    switch (status & 0xF0)
    {
        case 0x80:
            noteOff (data1 & 0x7F);
            break;

        case 0x90:
        {
            const int key = data1 & 0x7F;
            const int velocity = data2 & 0x7F;

            if (velocity == 0)
                noteOff (key);
            else
                noteOn (key, velocity);

            break;
        }

        case 0xB0:
            handleController (data1, data2);
            break;

        case 0xD0:
            channelPressure = (float) (data1 * data1) * 0.0001f;
            break;

        case 0xE0:
            pitchBendFactor = std::exp ((float) ((data2 - 64) * 128 + data1) * -1.4102e-5f);
            break;

        default:
            break;
    }
}

void SynthEngine::handleController (int controller, int value) noexcept
{
    switch (controller)
    {
        case 1:
            modWheel = (float) (value * value) * 5e-6f;
            break;

        case 64:
            sustainPedal = value >= 64;

            if (value < 64)
                noteOff (-1);

            break;

        case 74:
            brightness = (float) value * 0.02f;
            break;

        case 75:
            brightness = (float) value * -0.03f;
            break;

        case 120:
        case 121:
        case 122:
        case 123:
        case 124:
        case 125:
        case 126:
        case 127:
            for (auto& voice : voices)
                voice.reset();

            sustainPedal = false;
            break;

        default:
            break;
    }

    if (controller == (int) resonanceController)
    {
        // Data bytes arrive unmasked, so 154 is possible: it gets the factor of 153 (the filter's
        // resonance is at its limit either way) instead of an infinity.
        const int divisor = 154 - value;
        resonanceControllerFactor = 154.0f / (float) (divisor == 0 ? 1 : divisor);
    }
}

void SynthEngine::noteOn (int note, int velocity) noexcept
{
    if (velocityIgnored)
        velocity = 80;

    if (voiceCount == 1)
    {
        if (voices[0].note <= 0)
        {
            startVoice (0, note, velocity);
        }
        else
        {
            pushMonoNote();
            retuneMonoVoice (note, velocity);
        }
    }
    else
    {
        startVoice (findVoiceForNote (note), note, velocity);
    }
}

int SynthEngine::findVoiceForNote (int note) const noexcept
{
    int candidate = -1;
    float lowestLevel = 100.0f;

    for (int k = 0; k < numVoices; ++k)
    {
        const auto& voice = voices[k];

        if (voice.note == note)
            return k;

        if (voice.ampEnv.target < 2.0f && voice.ampEnv.level < lowestLevel)
        {
            lowestLevel = voice.ampEnv.level;
            candidate = k;
        }
    }

    return candidate >= 0 ? candidate : 0;
}

void SynthEngine::pushMonoNote() noexcept
{
    for (int k = numVoices - 1; k >= 1; --k)
    {
        voices[k].release();
        voices[k].note = voices[k - 1].note;
    }
}

void SynthEngine::retuneMonoVoice (int note, int velocity) noexcept
{
    auto& voice = voices[0];
    voice.targetPeriod = noteToPeriod (0, note);

    if (glideMode == 0)
        voice.period = voice.targetPeriod;

    voice.cutoffFactor = sampleRate / (voice.targetPeriod * pi);

    if (velocity > 0)
        voice.cutoffFactor *= std::exp ((float) (velocity - 64) * velocitySensitivity);

    voice.note = note;
    voice.ampEnv.level += 0.0002f;
    voice.updatePanFromNote();
}

int SynthEngine::popMonoNote() noexcept
{
    for (int k = 1; k < numVoices; ++k)
    {
        if (voices[k].note > 0)
        {
            const int note = voices[k].note;
            voices[k].note = 0;
            return note;
        }
    }

    return 0;
}

void SynthEngine::noteOff (int note) noexcept
{
    // Releasing the sounding mono key returns to the newest key still held, pedal or not.
    if (voiceCount == 1 && voices[0].note == note)
    {
        const int heldNote = popMonoNote();

        if (heldNote != 0)
            retuneMonoVoice (heldNote, 0);
    }

    for (auto& voice : voices)
    {
        if (voice.note != note)
            continue;

        if (sustainPedal)
        {
            voice.note = -1;
        }
        else
        {
            voice.release();
            voice.note = 0;
        }
    }
}

void SynthEngine::startVoice (int voiceIndex, int note, int velocity) noexcept
{
    auto& voice = voices[voiceIndex];
    voice.targetPeriod = noteToPeriod (voiceIndex, note);

    int interval = 0;

    if (lastNote > 0 && (glideMode == 2 || (glideMode == 1 && anyNoteHeld())))
        interval = note - lastNote;

    voice.period = std::pow (semitoneRatio, (float) interval - glideBend) * voice.targetPeriod;

    if (! (voice.period >= minimumPeriod))
        voice.period = minimumPeriod;

    lastNote = note;
    voice.note = note;
    voice.updatePanFromNote();

    auto& bank = voice.oscillators;
    bank.amplitude = (float) velocity * amplitudePerVelocity;
    float amplitudeSum = 0.0f;

    for (int i = 0; i < OscillatorBank::numOscillators; ++i)
    {
        bank[i].amplitude = bank.amplitude;
        amplitudeSum += bank[i].amplitude;
    }

    voice.osc2.amplitude = amplitudeSum / (float) OscillatorBank::numOscillators * osc2Mix;

    voice.cutoffFactor =
        sampleRate / (voice.targetPeriod * pi) * std::exp ((float) (velocity - 64) * velocitySensitivity);

    auto& amp = voice.ampEnv;
    amp.decayCoef = ampDecayCoef;
    amp.sustain = ampSustain;
    amp.releaseCoef = ampReleaseCoef;
    amp.coef = ampAttackCoef;
    amp.level += 0.0002f;
    amp.target = 2.0f;

    auto& fenv = voice.filterEnv;
    fenv.decayCoef = filterDecayCoef;
    fenv.sustain = filterSustain;
    fenv.releaseCoef = filterReleaseCoef;
    fenv.coef = filterAttackCoef;
    fenv.level = 0.0002f;
    fenv.target = 2.0f;
}

float SynthEngine::noteToPeriod (int voiceIndex, int note) const noexcept
{
    float period = std::exp ((float) voiceIndex * 0.002f - (float) note * lnTwoOverTwelve) * basePeriod;

    // Only an unmapped or broken parameter block gets here; doubling would never reach the floor.
    if (! (period > 0.0f) || ! std::isfinite (period))
        period = minimumPeriod;

    // Fold high notes down by octaves until both oscillators are at least six samples long. The ceiling
    // only matters for a ratio that is not above 0, which no doubling can satisfy.
    while ((period < minimumPeriod || osc2PeriodRatio * period < minimumPeriod) && period < maximumFoldedPeriod)
        period = period + period;

    return period;
}

bool SynthEngine::anyNoteHeld() const noexcept
{
    for (const auto& voice : voices)
        if (voice.note > 0)
            return true;

    return false;
}

//==============================================================================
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

            activeSamples[k] = count;

            if (count > 0)
            {
                VoiceOscillators::render (voice.oscillators, voice.osc2, noise, signal[k], count);
                sounding[numSounding++] = k;
            }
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
