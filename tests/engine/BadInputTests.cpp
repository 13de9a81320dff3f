/*
 * Gives SynthEngine values it should never meet, such as broken tuning fields, data bytes above
 * 127, random messages and non-finite internal state, and checks that its state and output stay
 * finite. Two tests run a second engine beside the first: one compares every sample with a
 * reference renderer, the other compares loudness with an undamaged twin. Such a pair must start
 * from the same seed and parameters and get the same calls in the same order, or the comparison
 * means nothing.
 */
#include "tests/engine/EngineTestHelpers.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

// Returning at all is part of the check: a search for a period that never ends would hang the test
// here. All 8 * 5 * 3 = 120 combinations must give a finite period of at least 6.
TEST (BadInput, NoteToPeriodEndsForAnyBasePeriodOrRatio)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Covers both zeros, a negative, the non-finite values and a denormal (1e-40 is below the
    // smallest normal float), with one ordinary period last.
    const float basePeriods[] = {0.0f, -0.0f, -100.0f, nan, inf, -inf, 1e-40f, 5880.0f};
    const float ratios[] = {1.0f, 0.0f, -2.0f, nan, 1e-20f};

    auto engine = std::make_unique<SynthEngine>();

    for (float basePeriod : basePeriods)
    {
        for (float ratio : ratios)
        {
            // Written straight into the fields, past any checks that setting parameters might
            // make.
            engine->basePeriod = basePeriod;
            engine->osc2PeriodRatio = ratio;

            for (int note : {0, 64, 127})
            {
                const float period = engine->noteToPeriod (7, note);
                EXPECT_TRUE (std::isfinite (period)) << basePeriod << " " << ratio;
                EXPECT_GE (period, 6.0f) << basePeriod << " " << ratio;
            }
        }
    }
}

TEST (BadInput, ResonanceControllerBeyondItsRangeStaysBounded)
{
    // A valid MIDI data byte ends at 127; the larger values check that the engine does not rely on
    // that.
    for (int value : {127, 153, 154, 155, 200, 255})
    {
        auto engine = makeEngine (48000.0f);
        controller (*engine, 71, value);
        // Checked before anything is rendered, so a bad factor is told apart from a fault that
        // only arises in the 0.1 s of sound below.
        EXPECT_TRUE (std::isfinite (engine->resonanceControllerFactor)) << value;

        noteOn (*engine, 60);
        std::vector<float> left, right;
        renderStereo (*engine, left, right, 4800);
        EXPECT_TRUE (engineStateIsFinite (*engine)) << value;
        EXPECT_TRUE (std::isfinite (engine->voices[0].resonance)) << value;
    }
}

// Random messages of every kind, with data bytes up to 255, and random parameter blocks within the
// plug-in's ranges, at several sample rates. The engine's own state must stay finite, and so must every
// voice filter's output, which a reference renderer in lockstep observes (the optimised engine has to
// match it bit for bit, so this also covers the fast path under hostile input).
TEST (BadInput, RandomMessagesAndParametersKeepTheStateFinite)
{
    for (float sampleRate : {22050.0f, 44100.0f, 96000.0f, 192000.0f})
    {
        // Seeded from the sample rate, so a failure repeats with the same rate, step and sample.
        juce::Random random ((juce::int64) sampleRate);
        auto values = randomParameters (random);
        auto engine = makeEngine (sampleRate, values, 5);
        auto reference = makeEngine (sampleRate, values, 5);
        std::vector<float> left (600), right (600), refLeft (600), refRight (600);
        bool filterOutputsFinite = true;

        for (int step = 0; step < 1500; ++step)
        {
            // About one step in forty, or some 37 times in the 1500 steps of a rate.
            if (random.nextInt (40) == 0)
            {
                values = randomParameters (random);

                for (auto* e : {engine.get(), reference.get()})
                    applyParameters (*e, values, sampleRate);
            }

            const int messages = random.nextInt (4);

            for (int m = 0; m < messages; ++m)
            {
                // Favour the kinds the engine handles, but let anything through.
                static const int kinds[] = {0x80, 0x90, 0x90, 0xB0, 0xB0, 0xD0, 0xE0, 0xA0, 0xC0, 0xF0};
                // Half the time a listed kind gets a random channel, for example 0x90 | 3 = 0x93;
                // otherwise any byte is used, including those below 0x80 that are no status at
                // all.
                const int status =
                    random.nextBool() ? kinds[random.nextInt (10)] | random.nextInt (16) : random.nextInt (256);
                static const int controllers[] = {1, 7, 64, 71, 74, 75, 120, 123, 127};
                // Half of the controller messages name a listed controller, which a free draw from
                // 256 numbers would seldom hit.
                const int data1 = (status & 0xF0) == 0xB0 && random.nextBool() ? controllers[random.nextInt (9)]
                                                                               : random.nextInt (256);
                const int data2 = random.nextInt (256);

                // The message is drawn once and then sent to both engines; drawing inside this
                // loop would drive them apart.
                for (auto* e : {engine.get(), reference.get()})
                    e->handleMidiMessage (status, data1, data2);
            }

            // Gives 0 to 599, so the buffers of 600 are long enough and empty blocks are tried
            // too.
            const int n = random.nextInt (600);
            const bool stereo = random.nextInt (5) != 0;
            engine->renderBlock (left.data(), stereo ? right.data() : nullptr, n);
            referenceRenderBlock (*reference, refLeft.data(), stereo ? refRight.data() : nullptr, n,
                                  &filterOutputsFinite);

            ASSERT_TRUE (engineStateIsFinite (*engine)) << "rate " << sampleRate << " step " << step;
            ASSERT_TRUE (filterOutputsFinite) << "rate " << sampleRate << " step " << step;

            for (size_t i = 0; i < (size_t) n; ++i)
            {
                // Also fails for a value that is not a number, since both comparisons are then
                // false.
                ASSERT_TRUE (left[i] >= -1.0f && left[i] <= 1.0f);
                ASSERT_EQ (left[i], refLeft[i]) << "rate " << sampleRate << " step " << step << " sample " << i;

                // A mono block passes no right buffer, so what the right vectors hold is left over
                // from earlier steps.
                if (stereo)
                {
                    ASSERT_EQ (right[i], refRight[i]);
                }
            }
        }
    }
}

namespace
{
// Root mean square over both channels together, summed in double. Constant 0.5 on the left and
// silence on the right give sqrt (0.25 / 2), about 0.35. Both vectors must have the same length
// and not be empty, as zero samples would divide zero by zero.
float rmsOf (const std::vector<float>& left, const std::vector<float>& right)
{
    double sum = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
        sum += (double) left[i] * left[i] + (double) right[i] * right[i];
    return (float) std::sqrt (sum / (2.0 * (double) left.size()));
}
} // namespace

// However a state that is no longer a number arises, it silences nothing but its own voice: a broken voice
// is reset before its filter sees the value, a broken shared state starts again, and the engine plays on.
TEST (BadInput, AStateThatIsNoLongerANumberSilencesOnlyItsOwnVoice)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        // Damages one field in place, between two rendered blocks.
        std::function<void (SynthEngine&)> breakState;
    };

    // Five cases damage voice 1 alone; the LFO phase, the cutoff modulation and the noise state
    // belong to the engine and are shared by its voices.
    const Case cases[] = {
        {"oscillator amplitude", [] (SynthEngine& e) { e.voices[1].oscillators[5].amplitude = inf; }},
        {"filter envelope level", [] (SynthEngine& e) { e.voices[1].filterEnv.level = nan; }},
        {"unison oscillator phase", [] (SynthEngine& e) { e.voices[1].oscillators[3].phase = nan; }},
        {"second oscillator phase", [] (SynthEngine& e) { e.voices[1].osc2.phase = -inf; }},
        {"amplitude envelope level", [] (SynthEngine& e) { e.voices[1].ampEnv.level = inf; }},
        {"lfo phase", [] (SynthEngine& e) { e.lfoPhase = nan; }},
        {"cutoff modulation", [] (SynthEngine& e) { e.filterModulation = inf; }},
        {"noise state", [] (SynthEngine& e) { e.noiseState = nan; }},
    };

    ParameterValues values;
    values.noise = 60.0f;
    values.filterLFO = 40.0f;
    constexpr int block = 512;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto engine = makeEngine (48000.0f, values, 7);
        auto twin = makeEngine (48000.0f, values, 7);
        std::vector<float> left, right;

        // Both engines play the same three notes for 0.1 s, so they are in the same state until
        // one is damaged.
        for (auto* e : {engine.get(), twin.get()})
        {
            for (const auto note : {48, 55, 60})
                noteOn (*e, note);
            renderStereo (*e, left, right, 4800);
        }

        // The other notes sound on in the very block, and the engine is sound after it.
        c.breakState (*engine);
        renderStereo (*engine, left, right, block);
        renderStereo (*twin, left, right, block);
        EXPECT_GT (rmsOf (left, right), 1.0e-3f);
        // One block is enough for the engine to have replaced the bad value, wherever it was put.
        EXPECT_TRUE (engineStateIsFinite (*engine));

        // A new note after the damage shows that the engine still takes notes; the twin gets it
        // too, to stay comparable.
        for (auto* e : {engine.get(), twin.get()})
            noteOn (*e, 67);

        std::vector<float> twinLeft, twinRight;
        renderStereo (*engine, left, right, 9600);
        renderStereo (*twin, twinLeft, twinRight, 9600);

        for (size_t i = 0; i < left.size(); ++i)
            ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "sample " << i;

        // Loudness is compared, not samples, because a voice that was reset no longer matches the
        // twin's. Losing one of four equally loud, unrelated notes costs about 1.2 dB, which the 3
        // dB allow; an engine gone silent would fall far outside.
        const auto level = juce::Decibels::gainToDecibels (rmsOf (left, right));
        EXPECT_NEAR (level, juce::Decibels::gainToDecibels (rmsOf (twinLeft, twinRight)), 3.0f);
    }
}
