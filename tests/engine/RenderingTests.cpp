/*
 * Tests the sound an engine renders by setting its fields directly or playing notes, then
 * examining the buffers or the state left behind. Several tests run two or three engines through
 * identical notes and block lengths and compare samples with exact equality, so an extra note or a
 * different render length in just one of them breaks the comparison. Control-rate work happens in
 * controlTick, gated by controlCountdown, and the LFO and filter tests place that counter
 * deliberately. The pitch test relies on the spectral helpers below.
 */
#include "tests/engine/EngineTestHelpers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The LFO value of one control tick, read back through the cutoff modulation it drives.
float lfoValueAt (int waveform, float phase)
{
    auto engine = makeEngine (48000.0f);
    engine->lfoWaveform = waveform;
    // A zero increment keeps the phase at the requested value, whether the tick reads it before or
    // after advancing.
    engine->lfoIncrement = 0.0f;
    engine->lfoPhase = phase;
    engine->filterLfoAmount = 1.0f;
    engine->cutoffBase = 0.0f;
    engine->filterModulation = 0.0f;
    // A countdown of 1 makes the very next call do the control work instead of only counting down.
    engine->controlCountdown = 1;
    engine->controlTick();
    // Starting from zero modulation with an amount of 1, one tick leaves 0.005 times the LFO
    // value, so a result of -0.005 reads back as -1.
    return engine->filterModulation / 0.005f;
}

// Magnitude of one frequency in a signal (Goertzel).
double magnitudeAt (const std::vector<double>& signal, double frequency, double sampleRate)
{
    const double coefficient = 2.0 * std::cos (2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    double s1 = 0.0, s2 = 0.0;

    for (double x : signal)
    {
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }

    // The result is not normalised and grows with the signal's length, so it only ranks
    // frequencies within one signal.
    return std::sqrt (s1 * s1 + s2 * s2 - coefficient * s1 * s2);
}

// The strongest frequency between 20 Hz and 2 kHz of a Hann-windowed signal, found on a 1 Hz grid and
// refined to 0.01 Hz.
double dominantFrequency (const std::vector<float>& input, double sampleRate)
{
    std::vector<double> signal (input.size());

    // The window fades both ends towards zero, which keeps leakage from other partials from
    // shifting the peak.
    for (size_t i = 0; i < input.size(); ++i)
        signal[i] = input[i] *
                    (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) input.size()));

    auto peak = [&] (double from, double to, double step)
    {
        // Starting below any possible magnitude lets the first frequency always win. Ties keep the
        // lower frequency, so an all-zero signal gives 20 Hz from the coarse pass and 19 Hz from
        // the fine one.
        double best = from, bestMagnitude = -1.0;

        for (double f = from; f <= to; f += step)
        {
            const double m = magnitudeAt (signal, f, sampleRate);

            if (m > bestMagnitude)
            {
                bestMagnitude = m;
                best = f;
            }
        }

        return best;
    };

    // For one second of input the Hann main lobe is about 4 Hz wide, so a 1 Hz grid cannot step
    // over it. A much longer input has a narrower lobe and would need a finer grid.
    const double coarse = peak (20.0, 2000.0, 1.0);
    return peak (coarse - 1.0, coarse + 1.0, 0.01);
}
} // namespace

TEST (Rendering, LfoWaveforms)
{
    constexpr float pi = 3.1415927f;

    struct Case
    {
        int waveform;
        float phase, value;
    };

    const Case cases[] = {
        {0, 0.0f, 0.0f},      {0, 0.5f * pi, 1.0f},   {0, 1.5f * pi, -1.0f},                           // sine
        {1, 0.0f, -1.0f},     {1, pi, 0.0f},          {1, 1.999f * pi, 0.999f},                        // saw rises
        {2, 0.0f, 1.0f},      {2, 0.999f * pi, 1.0f}, {2, pi, -1.0f},           {2, 1.9f * pi, -1.0f}, // square
        {3, 0.0f, 1.0f},      {3, 0.5f * pi, 0.0f},   {3, pi, -1.0f},           {3, 1.5f * pi, 0.0f},  // triangle
        {7, 0.5f * pi, 1.0f},                                                                          // unknown: sine
    };

    for (const auto& c : cases)
        EXPECT_NEAR (lfoValueAt (c.waveform, c.phase), c.value, 1e-3f)
            << "waveform " << c.waveform << " at " << c.phase;
}

TEST (Rendering, LfoPhaseWrapsOnceAndAdvancesPerTick)
{
    auto engine = makeEngine (48000.0f);
    engine->lfoIncrement = 1.0f;
    engine->lfoPhase = 6.0f;
    engine->controlCountdown = 1;
    engine->controlTick();
    // 6 + 1 = 7 passes two pi, leaving about 0.717.
    EXPECT_NEAR (engine->lfoPhase, 7.0f - 6.2831855f, 1e-6f);

    // These 31 calls only count down; the 32nd, after the loop, advances the phase to about 1.717.
    for (int i = 0; i < 31; ++i)
        engine->controlTick();

    EXPECT_NEAR (engine->lfoPhase, 7.0f - 6.2831855f, 1e-6f);
    engine->controlTick();
    EXPECT_NEAR (engine->lfoPhase, 8.0f - 6.2831855f, 1e-6f);
}

TEST (Rendering, FilterTypeChangeResetsTheFiltersAtTheNextTick)
{
    ParameterValues values;
    values.filterReso = 80.0f;
    auto changed = makeEngine (48000.0f, values);
    auto unchanged = makeEngine (48000.0f, values);
    auto resetByHand = makeEngine (48000.0f, values);

    std::vector<float> l1, r1, l2, r2, l3, r3;

    for (auto* engine : {changed.get(), unchanged.get(), resetByHand.get()})
    {
        noteOn (*engine, 48);
        noteOn (*engine, 55);
        renderStereo (*engine, l1, r1, 1000); // the next tick comes at the 25th sample from here
        // 1000 is 31 * 32 + 8: the tick at sample 992 reloads the counter with 32, and seven more
        // samples leave 25.
        ASSERT_EQ (engine->controlCountdown, 25);
    }

    changed->filterType = 1;
    // 24 samples stop one short of the tick, so the new type must not be heard yet.
    renderStereo (*changed, l1, r1, 24);
    renderStereo (*unchanged, l2, r2, 24);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (changed->preparedFilterType, 0);

    // Here the third engine's filters are switched and cleared by hand, just before the tick: from the
    // tick on the changed engine must sound exactly like it.
    renderStereo (*resetByHand, l3, r3, 24);
    resetByHand->filterType = 1;
    // Setting both fields leaves no type change pending, so the clearing on the next line stands
    // in for the one under test.
    resetByHand->preparedFilterType = 1;
    resetByHand->prepareVoiceFilters (true);

    renderStereo (*changed, l1, r1, 600);
    renderStereo (*resetByHand, l3, r3, 600);
    renderStereo (*unchanged, l2, r2, 600);
    EXPECT_EQ (changed->preparedFilterType, 1);
    EXPECT_EQ (l1, l3);
    EXPECT_EQ (r1, r3);
    // Without this check the test would also pass if the filter type had no effect on the sound.
    EXPECT_NE (l1, l2);
}

TEST (Rendering, ZeroSamplesWritesNothingButClearsIdleVoices)
{
    auto engine = makeEngine (48000.0f);
    auto& voice = engine->voices[2];
    // The level is tiny but not zero, and all three fields start nonzero, so the zeros expected
    // below can only come from the render call.
    voice.ampEnv.level = 0.00005f;
    voice.ampEnv.coef = 0.9f;
    voice.ampEnv.target = 0.3f;

    float left = 7.0f, right = 7.0f;
    engine->renderBlock (&left, &right, 0);

    EXPECT_EQ (left, 7.0f);
    EXPECT_EQ (right, 7.0f);
    EXPECT_EQ (voice.ampEnv.level, 0.0f);
    EXPECT_EQ (voice.ampEnv.coef, 0.0f);
    EXPECT_EQ (voice.ampEnv.target, 0.0f);
}

TEST (Rendering, MonoOutputIsTheAverageOfBothSums)
{
    auto stereo = makeEngine (48000.0f);
    auto mono = makeEngine (48000.0f);

    for (auto* engine : {stereo.get(), mono.get()})
    {
        noteOn (*engine, 40);
        noteOn (*engine, 76);
    }

    std::vector<float> left, right, single (2000, 0.0f);
    renderStereo (*stereo, left, right, 2000, 256);

    // The null right pointer selects mono. Blocks match the stereo render's 256 samples, the last
    // one holding 208.
    for (int start = 0; start < 2000; start += 256)
        mono->renderBlock (single.data() + start, nullptr, std::min (256, 2000 - start));

    float loudest = 0.0f;

    for (size_t i = 0; i < single.size(); ++i)
    {
        ASSERT_EQ (single[i], (right[i] + left[i]) * 0.5f) << "sample " << i;
        loudest = std::max (loudest, std::abs (single[i]));
    }

    // Two silent engines would pass the loop above, so real signal is required.
    EXPECT_GT (loudest, 0.01f);
}

TEST (Rendering, OutputReplacesTheBufferContents)
{
    auto clean = makeEngine (48000.0f);
    auto dirty = makeEngine (48000.0f);
    noteOn (*clean, 60);
    noteOn (*dirty, 60);

    // Different fill values per channel expose old contents mixed into either output.
    std::vector<float> l1 (300, 0.0f), r1 (300, 0.0f), l2 (300, 0.25f), r2 (300, -0.5f);
    clean->renderBlock (l1.data(), r1.data(), 300);
    dirty->renderBlock (l2.data(), r2.data(), 300);
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);

    // Silence overwrites too.
    auto idle = makeEngine (48000.0f);
    std::fill (l2.begin(), l2.end(), 0.25f);
    idle->renderBlock (l2.data(), nullptr, 300);
    EXPECT_EQ (l2, std::vector<float> (300, 0.0f));
}

TEST (Rendering, AllVoicesIdleGivesExactSilence)
{
    ParameterValues values;
    // Full noise makes a voice that never quite stops show up as nonzero samples.
    values.noise = 100.0f;
    values.envRelease = 0.0f;
    auto engine = makeEngine (48000.0f, values);
    noteOn (*engine, 60);
    std::vector<float> left, right;
    renderStereo (*engine, left, right, 500);
    noteOff (*engine, 60);
    renderStereo (*engine, left, right, 500);

    renderStereo (*engine, left, right, 4096);
    EXPECT_EQ (left, std::vector<float> (4096, 0.0f));
    EXPECT_EQ (right, std::vector<float> (4096, 0.0f));
}

TEST (Rendering, HeldNoteWithoutSustainGoesIdleButStaysHeld)
{
    ParameterValues values;
    values.envSustain = 0.0f;
    values.envDecay = 0.0f;
    values.glideMode = 1;
    auto engine = makeEngine (48000.0f, values);
    noteOn (*engine, 60);

    std::vector<float> left, right;
    renderStereo (*engine, left, right, 48000);

    const auto& voice = engine->voices[0];
    EXPECT_FALSE (voice.isActive());
    EXPECT_EQ (voice.ampEnv.level, 0.0f);
    EXPECT_EQ (voice.ampEnv.target, 0.0f);
    EXPECT_EQ (voice.note, 60);
    EXPECT_TRUE (engine->anyNoteHeld());

    // Still found by its key, and still counts for Legato glide.
    EXPECT_EQ (engine->findVoiceForNote (60), 0);
    noteOn (*engine, 72);
    // Note 60 has twice the period of note 72, since 1.0594631 to the 12th is about 2, so the
    // glide must start an octave below its target.
    EXPECT_FLOAT_EQ (engine->voices[1].period, std::pow (1.0594631f, 12.0f) * engine->voices[1].targetPeriod);
}

TEST (Rendering, Note69SoundsAt440Hz)
{
    for (float sampleRate : {44100.0f, 96000.0f})
    {
        auto engine = makeEngine (sampleRate);
        noteOn (*engine, 69);

        std::vector<float> left, right;
        renderStereo (*engine, left, right, (int) sampleRate / 4); // let the filter envelope settle
        renderStereo (*engine, left, right, (int) sampleRate);

        // 0.05 Hz is five fine search steps, or about 0.2 cents at 440 Hz.
        EXPECT_NEAR (dominantFrequency (left, sampleRate), 440.0, 0.05) << "at " << sampleRate << " Hz";
    }
}
