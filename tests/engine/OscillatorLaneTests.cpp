/*
 * Holds the engine's optimised rendering to bit-exact agreement with plain scalar code. The first
 * test compares the oscillator kernels alone; the others run a pair of engines, one through
 * renderBlock() and one through referenceRenderBlock(). Both engines of a pair get the same seed,
 * parameters and events, and their state persists from call to call, so a single differing bit can
 * spread into later blocks. That is why internal state such as phases, envelope levels and the
 * noise generator is compared as well as the output.
 */
#include "tests/engine/EngineTestHelpers.h"

#include "engine/VoiceOscillators.h"

#include <gtest/gtest.h>

namespace
{
void expectSameBits (const std::vector<float>& a, const std::vector<float>& b, const char* what)
{
    // A fatal assertion leaves only this helper, not the test that called it, so a caller that
    // wants to stop must check for the failure itself.
    ASSERT_EQ (a.size(), b.size());

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE (sameBits (a[i], b[i])) << what << " differs at " << i << ": " << a[i] << " vs " << b[i];
}
} // namespace

// The vector lanes against the scalar oscillators, from awkward phases: on and around the PolyBLEP
// regions, at the wrap, negative start phases and phases far outside one cycle.
TEST (OscillatorLanes, MatchTheScalarOscillatorsBitForBit)
{
    juce::Random random (77);
    OscillatorBank bankA, bankB;
    SawOscillator osc2A, osc2B;
    float noise[VoiceOscillators::maxSamples];
    float outA[VoiceOscillators::maxSamples], outB[VoiceOscillators::maxSamples];

    const float specialPhases[] = {0.0f, -0.105f, 6.2831855f, 6.2831850f, 1e-7f, 3.1415927f, 20.0f, -7.0f};

    for (int round = 0; round < 4000; ++round)
    {
        // Every third round uses periods of 6 to 36 samples, where the corrected regions around
        // the wrap cover a large share of each cycle.
        const float period = 6.0f + random.nextFloat() * (round % 3 == 0 ? 30.0f : 3000.0f);

        // Indices 0 to 6 are the unison bank, which shares one base period; index 7 stands for the
        // second oscillator, at 0.5 to 1.5 times that period.
        for (int k = 0; k < 8; ++k)
        {
            auto& a = k < 7 ? bankA[k] : osc2A;
            a.period = period * (k < 7 ? 1.0f : 0.5f + random.nextFloat());
            a.vibratoFactor = 0.9f + 0.2f * random.nextFloat();
            a.amplitude = random.nextFloat() * 0.01f;
            // Must follow the period and vibrato factor and precede the phase choice, which uses
            // the increment to land within one step of the wrap.
            a.updateIncrement();

            // Rounds with a remainder of 2, 3 or 4 keep the phase left by the previous render, so
            // ordinary running phases are covered too.
            if (round % 5 == 0)
                a.phase = specialPhases[random.nextInt (8)];
            else if (round % 5 == 1)
                a.phase = random.nextBool() ? random.nextFloat() * a.increment
                                            : 6.2831855f - random.nextFloat() * a.increment;

            auto& b = k < 7 ? bankB[k] : osc2B;
            // Copied after the phase is chosen, so both renderers start each round from identical
            // records.
            b = a;
        }

        // Random lengths from 1 upwards also exercise the leftover samples that do not fill a
        // whole vector.
        const int n = 1 + random.nextInt (VoiceOscillators::maxSamples);

        for (int i = 0; i < n; ++i)
            noise[i] = (random.nextFloat() - 0.5f) * 0.003f;

        VoiceOscillators::render (bankA, osc2A, noise, outA, n);
        VoiceOscillators::renderScalar (bankB, osc2B, noise, outB, n);

        for (int i = 0; i < n; ++i)
            ASSERT_TRUE (sameBits (outA[i], outB[i])) << "round " << round << " sample " << i;

        for (int k = 0; k < 7; ++k)
            ASSERT_TRUE (sameBits (bankA[k].phase, bankB[k].phase)) << "round " << round;

        ASSERT_TRUE (sameBits (osc2A.phase, osc2B.phase)) << "round " << round;
    }
}

// The whole optimised renderer against the plain per-sample one, over a long run with glide, vibrato,
// pitch bend, LFO, drive, note changes, voice stealing and uneven block sizes, in stereo and in mono.
TEST (OscillatorLanes, EngineMatchesThePlainPerSampleRenderer)
{
    for (int variant = 0; variant < 4; ++variant)
    {
        ParameterValues values;
        values.glideMode = 2;
        values.glideRate = 60.0f;
        values.glideBend = variant % 2 == 0 ? -7.0f : 5.0f;
        values.vibrato = variant < 2 ? 60.0f : -45.0f;
        values.lfoRate = 0.7f;
        values.lfoWaveform = variant;
        values.oscMix = 70.0f;
        values.oscTune = -7.0f;
        values.oscFine = 13.0f;
        values.noise = 40.0f;
        values.driveAmount = 80.0f;
        values.filterLFO = 50.0f;
        values.envAttack = 10.0f;
        values.envRelease = 20.0f;
        // Variant 3 plays a single voice, variant 1 renders in mono, and the filter types run 0,
        // 1, 2, 0 over the four variants.
        values.polyMode = variant == 3 ? 0 : 1;
        values.filterType = variant % 3;

        auto optimised = makeEngine (48000.0f, values, 99);
        auto reference = makeEngine (48000.0f, values, 99);
        juce::Random random (variant);
        const bool stereo = variant != 1;

        std::vector<float> outA, outB, rightA, rightB;

        for (int block = 0; block < 400; ++block)
        {
            // Out of ten values, three start a note, two release one, one bends the pitch, one
            // moves a controller and three send nothing.
            const int kind = random.nextInt (10);
            // Drawn once outside the engine loop, so both engines receive the same message.
            const int data1 = random.nextInt (128), data2 = random.nextInt (128);
            int status = 0;

            if (kind < 3)
                status = 0x90;
            else if (kind < 5)
                status = 0x80;
            else if (kind == 5)
                status = 0xE0;
            else if (kind == 6)
                status = 0xB0;

            const int note = 36 + random.nextInt (48);

            for (auto* engine : {optimised.get(), reference.get()})
            {
                if (status == 0x90 || status == 0x80)
                    engine->handleMidiMessage (status, note, 1 + data2 % 127);
                else if (status == 0xB0)
                    engine->handleMidiMessage (status, 1, data2);
                else if (status != 0)
                    engine->handleMidiMessage (status, data1, data2);
            }

            // Zero is a possible length, so empty calls are covered as well.
            const int n = random.nextInt (200);
            outA.assign ((size_t) n, 0.0f);
            outB.assign ((size_t) n, 0.0f);
            rightA.assign ((size_t) n, 0.0f);
            rightB.assign ((size_t) n, 0.0f);
            optimised->renderBlock (outA.data(), stereo ? rightA.data() : nullptr, n);
            referenceRenderBlock (*reference, outB.data(), stereo ? rightB.data() : nullptr, n);

            expectSameBits (outA, outB, "left");
            expectSameBits (rightA, rightB, "right");

            // Stops at the first differing block; later blocks would only repeat the same
            // divergence.
            if (HasFatalFailure())
                return;
        }

        for (int k = 0; k < 8; ++k)
        {
            const auto& a = optimised->voices[k];
            const auto& b = reference->voices[k];
            EXPECT_TRUE (sameBits (a.osc2.phase, b.osc2.phase));
            EXPECT_TRUE (sameBits (a.oscillators[6].phase, b.oscillators[6].phase));
            EXPECT_TRUE (sameBits (a.ampEnv.level, b.ampEnv.level));
        }

        EXPECT_TRUE (sameBits (optimised->noiseState, reference->noiseState));
    }
}

// The engine steps its noise generator in line; at the very top of the generator's range nextFloat()
// rounds to 1 and returns the float below it instead. Seeds are chosen so that such values come next.
TEST (OscillatorLanes, NoiseMatchesTheGeneratorAtTheTopOfItsRange)
{
    constexpr juce::uint64 multiplier = 0x5deece66dULL, mask = 0xffffffffffffULL;

    // The inverse of the odd multiplier modulo 2^48, by Newton's iteration.
    juce::uint64 inverse = multiplier;

    for (int i = 0; i < 6; ++i)
        inverse = (inverse * (2 - multiplier * inverse)) & mask;

    ASSERT_EQ ((multiplier * inverse) & mask, 1u);

    // The draw uses the upper 32 of the 48 bits. The first three values give 0xffffffff,
    // 0xffffff80 and 0xffffff7f. Floats just below 2^32 lie 256 apart, so 0xffffff80 is a tie that
    // rounds up to 2^32, and hence to 1, while 0xffffff7f rounds down. Zero covers the bottom of
    // the range.
    for (juce::uint64 wanted : {mask, mask - 0x7fULL * 0x10000ULL, mask - 0x80ULL * 0x10000ULL, juce::uint64{0}})
    {
        // Runs the generator's step backwards: seed * multiplier + 11 must equal wanted modulo
        // 2^48. For wanted = 0 the subtraction wraps, which the mask makes correct.
        const auto seed = (juce::int64) (((wanted - 11) * inverse) & mask);
        ParameterValues values;
        values.noise = 100.0f;
        auto optimised = makeEngine (48000.0f, values, seed);
        auto reference = makeEngine (48000.0f, values, seed);
        noteOn (*optimised, 60);
        noteOn (*reference, 60);

        std::vector<float> a (64), b (64);
        optimised->renderBlock (a.data(), nullptr, 64);
        referenceRenderBlock (*reference, b.data(), nullptr, 64);
        expectSameBits (a, b, "output");
        EXPECT_TRUE (sameBits (optimised->noiseState, reference->noiseState));
        // Equal seeds afterwards show that both renderers drew the same number of values.
        EXPECT_EQ (optimised->noiseGenerator.getSeed(), reference->noiseGenerator.getSeed());
    }
}

// Scripted corners of the span-wise renderer against the per-sample one: calls of 0, 1, 31, 32, 33 and
// 65 samples around the control ticks, notes started while the countdown is mid-way, voices released so
// fast that they go idle inside a span, a reset in the middle of a run, a filter-type change, pitch bend,
// glide rate and gain ramps changed between calls, mono output and the mono note stack.
TEST (OscillatorLanes, ScriptedCornersMatchThePlainPerSampleRenderer)
{
    ParameterValues values;
    values.glideMode = 2;
    values.glideRate = 50.0f;
    values.vibrato = 40.0f;
    values.lfoRate = 0.8f;
    values.oscMix = 60.0f;
    values.noise = 50.0f;
    values.driveAmount = 60.0f;
    values.filterReso = 70.0f;
    values.filterLFO = 30.0f;
    values.envRelease = 0.0f; // a release coefficient of 0.75: silent about 32 samples after the key

    auto optimised = makeEngine (44100.0f, values, 321);
    auto reference = makeEngine (44100.0f, values, 321);

    enum Kind
    {
        render,      // a: samples, b: 1 for stereo
        midi,        // a: status, b: data1, c: data2
        setGlide,    // a: glide coefficient in thousandths
        setFilter,   // a: filter type
        rampGain,    // a: target gain in hundredths
        setVoices,   // a: voice count
        resetEngine, // the processor's reset
    };

    struct Step
    {
        Kind kind;
        int a = 0, b = 0, c = 0;
    };

    // Fields left out are zero, so {setGlide, 900} means a coefficient of 0.9 and {render, 33, 0}
    // a mono call. Near the end, notes 55 and 58 are pressed in single-voice mode and 58 is
    // released while 55 is still held, which makes the engine fall back to the older note.
    const Step script[] = {
        {render, 1, 1},       {midi, 0x90, 60, 100},  {render, 31, 1},       {render, 33, 1},
        {midi, 0x90, 64, 90}, {midi, 0x90, 67, 80},   {render, 1, 1},        {render, 1, 0},
        {render, 31, 1},      {midi, 0xE0, 0, 100},   {render, 33, 1},       {setGlide, 900},
        {midi, 0x90, 72, 70}, {render, 17, 1},        {setFilter, 2},        {render, 31, 1},
        {render, 33, 0},      {rampGain, 50},         {render, 65, 0},       {render, 1, 1},
        {midi, 0x80, 60, 0},  {midi, 0x80, 64, 0},    {render, 33, 1},       {render, 31, 0},
        {midi, 0x80, 67, 0},  {render, 32, 1},        {midi, 0x80, 72, 0},   {render, 65, 1},
        {resetEngine},        {midi, 0x90, 50, 110},  {render, 1, 1},        {render, 0, 1},
        {render, 32, 1},      {midi, 0xE0, 127, 127}, {render, 63, 0},       {setVoices, 1},
        {setFilter, 1},       {midi, 0x90, 55, 100},  {midi, 0x90, 58, 100}, {render, 33, 1},
        {midi, 0x80, 58, 0},  {render, 31, 1},        {midi, 0xB0, 123, 0},  {midi, 0x90, 62, 100},
        {render, 33, 0},      {midi, 0x80, 62, 0},    {midi, 0x80, 50, 0},   {render, 65, 1},
    };

    // Counts voices that were active before a call and idle after it, to prove that the script
    // really reaches that case.
    int idleMidCall = 0;
    int step = 0;

    for (const auto& s : script)
    {
        ++step;

        for (auto* engine : {optimised.get(), reference.get()})
        {
            switch (s.kind)
            {
                case midi:
                    engine->handleMidiMessage (s.a, s.b, s.c);
                    break;
                case setGlide:
                    engine->glideCoef = (float) s.a * 0.001f;
                    break;
                case setFilter:
                    engine->filterType = s.a;
                    break;
                case rampGain:
                    // Moves the target only, so the ramp runs on through the following calls, mono
                    // ones included.
                    engine->outputGain.setTargetValue ((float) s.a * 0.01f);
                    break;
                case setVoices:
                    engine->voiceCount = s.a;
                    break;
                case resetEngine:
                    engine->reset();
                    // The earlier step left the gain target at 0.5; this puts it back to 1 without
                    // a ramp, as makeEngine() does.
                    engine->outputGain.setCurrentAndTargetValue (1.0f);
                    break;
                case render:
                    break;
            }
        }

        if (s.kind != render)
            continue;

        bool activeBefore[8];

        for (int k = 0; k < 8; ++k)
            activeBefore[k] = optimised->voices[k].isActive();

        // One extra sample, filled with 9, sits behind the requested length. Output is clipped to
        // 1, so 9 cannot come from rendering. In mono calls the right buffers are not passed and
        // must keep their 9s throughout.
        std::vector<float> leftA ((size_t) s.a + 1, 9.0f), rightA = leftA, leftB = leftA, rightB = leftA;
        optimised->renderBlock (leftA.data(), s.b != 0 ? rightA.data() : nullptr, s.a);
        referenceRenderBlock (*reference, leftB.data(), s.b != 0 ? rightB.data() : nullptr, s.a);

        SCOPED_TRACE ("step " + std::to_string (step));
        expectSameBits (leftA, leftB, "left");
        expectSameBits (rightA, rightB, "right");
        ASSERT_EQ (leftA.back(), 9.0f) << "wrote past the call";

        for (int k = 0; k < 8; ++k)
        {
            const auto& a = optimised->voices[k];
            const auto& b = reference->voices[k];
            ASSERT_TRUE (sameBits (a.ampEnv.level, b.ampEnv.level) && sameBits (a.ampEnv.coef, b.ampEnv.coef) &&
                         sameBits (a.ampEnv.target, b.ampEnv.target) && sameBits (a.period, b.period) &&
                         sameBits (a.osc2.phase, b.osc2.phase) &&
                         sameBits (a.oscillators[0].phase, b.oscillators[0].phase))
                << "voice " << k;

            // A call of one sample has no middle, so it is not counted.
            if (activeBefore[k] && ! a.isActive() && s.a > 1)
                ++idleMidCall;
        }

        // An unequal countdown would place the next control tick on a different sample, even if
        // the output so far agreed.
        ASSERT_EQ (optimised->controlCountdown, reference->controlCountdown);
        ASSERT_TRUE (sameBits (optimised->filterModulation, reference->filterModulation));
        ASSERT_TRUE (sameBits (optimised->noiseState, reference->noiseState));
    }

    // The fast releases did send voices idle inside calls.
    EXPECT_GE (idleMidCall, 3);
}
