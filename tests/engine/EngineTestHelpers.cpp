/*
 * Builds engines in a known state, drives them with MIDI and provides the slow renderer that the
 * engine's own is compared with. makeEngine() relies on applyParameters() to turn plug-in units
 * into per-sample and per-tick coefficients. referenceRenderBlock() works on the engine's own
 * voices, noise generator and gain ramp, so it advances that engine just as a render call would. A
 * comparison therefore needs two engines with equal seeds, each given the same events.
 */
#include "tests/engine/EngineTestHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The output rule sample by sample: clip to +-1 until a sample that is not finite or is beyond the
// runaway level, which silences the whole buffer.
void referenceGuard (float* samples, int numSamples)
{
    if (samples == nullptr)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // The finite test is needed as well as the level test, since any comparison with NaN is
        // false.
        if (! std::isfinite (samples[i]) || std::abs (samples[i]) > runawayOutputLevel)
        {
            // Samples before i, already clipped, are silenced too. Each channel is judged alone,
            // so one can fall silent while the other plays.
            std::fill (samples, samples + numSamples, 0.0f);
            return;
        }

        samples[i] = juce::jlimit (-1.0f, 1.0f, samples[i]);
    }
}

float envelopeCoefficient (float x, float stepSeconds)
{
    // The factor by which the distance to the target shrinks in one step. For x = 0 the rate is
    // exp(5.5), about 245 per second, which at 48000 steps a second gives about 0.9949; for x =
    // 100 it is only about 0.135 per second.
    return std::exp (-std::exp (5.5f - 0.075f * x) * stepSeconds);
}
} // namespace

void applyParameters (SynthEngine& engine, const ParameterValues& v, float sampleRate)
{
    const float oneOverRate = 1.0f / sampleRate;
    // The LFO, glide and filter envelope advance once per control tick and use this step. The
    // amplitude envelope moves with each sample and uses oneOverRate, so swapping the two would
    // make times wrong by a factor of controlPeriod.
    const float tickSeconds = (float) engine.controlPeriod * oneOverRate;

    engine.outputGain.setTargetValue (juce::Decibels::decibelsToGain (v.outputLevel));
    engine.voiceCount = v.polyMode == 0 ? 1 : 8;
    engine.velocityIgnored = v.filterVelocity < -90.0f;
    engine.velocitySensitivity = engine.velocityIgnored ? 0.0f : 0.0005f * v.filterVelocity;
    // Radians per tick. The exponential runs from about 0.018 Hz at 0 to about 20 Hz at 1; the
    // default 0.81 gives about 5.3 Hz.
    engine.lfoIncrement = std::exp (7.0f * v.lfoRate - 4.0f) * tickSeconds * 6.2831855f;
    engine.glideMode = v.glideMode;
    engine.glideCoef =
        v.glideRate < 2.0f ? 1.0f : 1.0f - std::exp (-tickSeconds * std::exp (6.0f - 0.07f * v.glideRate));
    engine.glideBend = v.glideBend;
    const float vibrato = v.vibrato / 200.0f;
    // A negative setting gives vibrato to the second oscillator alone: -45 yields 0 here and 0.2 *
    // 0.225 * 0.225, about 0.0101, below.
    engine.unisonVibrato = vibrato >= 0.0f ? 0.2f * vibrato * vibrato : 0.0f;
    engine.osc2Vibrato = 0.2f * vibrato * vibrato;
    // The exponent is in semitones, with 0.057762265 being ln(2) / 12. At 48000 Hz with octave and
    // tuning at 0 the period is about 5871 samples, and one octave up halves it.
    engine.basePeriod = sampleRate * std::exp ((-36.3763f - 12.0f * v.octave - v.tuning / 100.0f) * 0.057762265f);
    engine.osc2PeriodRatio = std::pow (1.0594631f, -v.oscTune - 0.01f * v.oscFine);
    engine.osc2Mix = v.oscMix / 100.0f;
    engine.ampAttackCoef = envelopeCoefficient (v.envAttack, oneOverRate);
    engine.ampDecayCoef = envelopeCoefficient (v.envDecay, oneOverRate);
    engine.ampSustain = v.envSustain / 100.0f;
    engine.ampReleaseCoef = v.envRelease < 1.0f ? 0.75f : envelopeCoefficient (v.envRelease, oneOverRate);
    engine.noiseLevel = 0.03f * (v.noise / 100.0f) * (v.noise / 100.0f);
    engine.cutoffBase = 0.08f * v.filterFreq - 1.5f;
    engine.filterType = v.filterType;
    engine.resonance = std::exp (3.0f * v.filterReso / 100.0f);
    engine.filterLfoAmount = 2.5f * (v.filterLFO / 100.0f) * (v.filterLFO / 100.0f);
    engine.filterAttackCoef = envelopeCoefficient (v.filterAttack, tickSeconds);
    engine.filterDecayCoef = envelopeCoefficient (v.filterDecay, tickSeconds);
    engine.filterSustain = 2.57f * (v.filterSustain / 100.0f) * (v.filterSustain / 100.0f);
    engine.filterReleaseCoef = envelopeCoefficient (v.filterRelease, tickSeconds);
    engine.filterEnvAmount = 0.06f * v.filterEnv;
    engine.drive = v.driveAmount / 10.0f;
    engine.lfoWaveform = v.lfoWaveform;
    // Reads osc2Mix and noiseLevel, so it has to follow their assignments above.
    engine.amplitudePerVelocity =
        (3.2f - engine.osc2Mix - 25.0f * engine.noiseLevel) * 0.0008f * (1.5f - 0.5f * v.filterReso / 100.0f);
}

ParameterValues randomParameters (juce::Random& random)
{
    // Each call takes one draw, so the order of the lines below decides which set a given seed
    // produces.
    auto in = [&random] (float low, float high) { return low + random.nextFloat() * (high - low); };

    ParameterValues v;
    v.oscMix = in (0, 100);
    v.oscTune = std::round (in (-24, 24));
    v.oscFine = in (-50, 50);
    v.glideMode = random.nextInt (3);
    v.glideRate = std::round (in (0, 100));
    v.glideBend = in (-36, 36);
    v.filterFreq = in (0, 100);
    v.filterReso = std::round (in (0, 100));
    v.filterEnv = in (-100, 100);
    v.filterLFO = std::round (in (0, 100));
    v.filterVelocity = std::round (in (-100, 100));
    v.filterAttack = std::round (in (0, 100));
    v.filterDecay = std::round (in (0, 100));
    v.filterSustain = std::round (in (0, 100));
    v.filterRelease = std::round (in (0, 100));
    v.envAttack = std::round (in (0, 100));
    v.envDecay = std::round (in (0, 100));
    v.envSustain = std::round (in (0, 100));
    v.envRelease = std::round (in (0, 100));
    v.lfoRate = in (0, 1);
    v.lfoWaveform = random.nextInt (4);
    v.vibrato = in (-100, 100);
    v.noise = std::round (in (0, 100));
    v.octave = std::round (in (-2, 2));
    v.tuning = in (-100, 100);
    v.outputLevel = in (-24, 6);
    v.polyMode = random.nextInt (2);
    v.driveAmount = in (0, 100);
    v.filterType = random.nextInt (3);
    return v;
}

std::unique_ptr<SynthEngine> makeEngine (float sampleRate, const ParameterValues& values, juce::int64 noiseSeed)
{
    auto engine = std::make_unique<SynthEngine>();
    engine->setSampleRate (sampleRate);
    applyParameters (*engine, values, sampleRate);
    engine->reset();
    engine->outputGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (values.outputLevel));
    // Seeded last, so that draws made during preparation cannot shift the sequence.
    engine->noiseGenerator.setSeed (noiseSeed);
    return engine;
}

void referenceRenderBlock (SynthEngine& engine, float* left, float* right, int numSamples, bool* filterOutputsFinite)
{
    for (auto& voice : engine.voices)
    {
        if (voice.ampEnv.level > 0.0001f)
        {
            // Engine settings reach sounding voices once per call, before the first tick, so a
            // change made between calls takes effect at the next block.
            engine.tuneOscillators (voice);
            voice.glideCoef = engine.glideCoef;
            voice.resonance = engine.resonance * engine.resonanceControllerFactor;
            voice.pitchBendFactor = engine.pitchBendFactor;
            voice.filterEnvAmount = engine.filterEnvAmount;
        }
    }

    for (int i = 0; i < numSamples; ++i)
    {
        engine.controlTick();

        const float u = engine.noiseGenerator.nextFloat();
        // A leaky sum of white noise in -1 to 1. Its size stays below 0.998 / 0.002 = 499. It
        // advances even when no voice sounds, keeping the generator in step with the sample count.
        engine.noiseState = (2.0f * u - 1.0f + engine.noiseState) * 0.998f;
        const float noise = engine.noiseState * 0.054f * engine.noiseLevel;

        float leftSum = 0.0f;
        float rightSum = 0.0f;

        for (auto& voice : engine.voices)
        {
            if (! (voice.ampEnv.level > 0.0001f))
                continue;

            float sum = 0.0f;

            for (int k = 0; k < 7; ++k)
                sum += voice.oscillators[k].nextSample();

            const float unison = sum * 0.14285715f;
            const float x = unison - voice.osc2.nextSample() + noise;

            voice.filter.updateSmoothers();
            float y = voice.filter.processSample (x, 0);

            if (filterOutputsFinite != nullptr && ! std::isfinite (y))
                *filterOutputsFinite = false;

            if (voice.drive > 0.0f)
            {
                const float w = 0.01f * voice.drive * y;
                // The added term peaks at 1.5 when w is 1 and shrinks again beyond that. With
                // drive 10 and y = 1, w is 0.1 and about 0.297 is added.
                y = y + 3.0f * w / (w * w + 1.0f);
            }

            auto& env = voice.ampEnv;
            env.level = (env.level - env.target) * env.coef + env.target;

            // Ends the attack. With a target of 2, for example, the switch comes once the level
            // passes 1; the new coefficient first acts on the next sample.
            if (env.level + env.target > 3.0f)
            {
                env.coef = env.decayCoef;
                env.target = env.sustain;
            }

            leftSum += voice.panLeft * env.level * y;
            rightSum += voice.panRight * env.level * y;
        }

        // Taken once per sample in stereo and mono alike, so a ramp lasts equally long in both.
        const float g = engine.outputGain.getNextValue();

        if (right != nullptr)
        {
            left[i] = leftSum * g;
            right[i] = rightSum * g;
        }
        else
        {
            left[i] = (rightSum * g + leftSum * g) * 0.5f;
        }
    }

    for (auto& voice : engine.voices)
    {
        // Written as a negation so that a NaN level also counts as idle. A voice that fades out
        // mid-call is merely skipped until the call ends, and is cleared here.
        if (! (voice.ampEnv.level > 0.0001f))
        {
            voice.ampEnv.level = voice.ampEnv.coef = voice.ampEnv.target = 0.0f;
            voice.filter.reset();
        }
    }

    referenceGuard (left, numSamples);
    referenceGuard (right, numSamples);
}

void renderStereo (SynthEngine& engine, std::vector<float>& left, std::vector<float>& right, int numSamples,
                   int blockSize)
{
    left.assign ((size_t) numSamples, 0.0f);
    right.assign ((size_t) numSamples, 0.0f);

    // Needs a positive blockSize. The last block may be shorter: 1000 samples at 512 become 512
    // and 488.
    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        engine.renderBlock (left.data() + start, right.data() + start, n);
    }
}

void noteOn (SynthEngine& engine, int note, int velocity, int channel)
{
    engine.handleMidiMessage (0x90 | channel, note, velocity);
}

void noteOff (SynthEngine& engine, int note, int channel)
{
    engine.handleMidiMessage (0x80 | channel, note, 0);
}

void controller (SynthEngine& engine, int number, int value)
{
    engine.handleMidiMessage (0xB0, number, value);
}

bool sameBits (float a, float b)
{
    // Unlike ==, this tells 0.0 from -0.0 and accepts two NaNs with the same bits.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

bool engineStateIsFinite (const SynthEngine& engine)
{
    auto finite = [] (float x) { return std::isfinite (x); };

    if (! finite (engine.filterModulation) || ! finite (engine.lfoPhase) || ! finite (engine.noiseState) ||
        ! finite (engine.pitchBendFactor) || ! finite (engine.resonanceControllerFactor) ||
        ! finite (engine.outputGain.getCurrentValue()))
        return false;

    for (const auto& voice : engine.voices)
    {
        for (float x : {voice.period, voice.targetPeriod, voice.cutoffFactor, voice.resonance, voice.panLeft,
                        voice.panRight, voice.ampEnv.level, voice.filterEnv.level, voice.osc2.phase,
                        voice.osc2.increment, voice.oscillators.period})
            if (! finite (x))
                return false;

        for (int k = 0; k < 7; ++k)
            if (! finite (voice.oscillators[k].phase) || ! finite (voice.oscillators[k].increment))
                return false;
    }

    return true;
}
