/*
 * Checks engine state by reading the engine's fields directly, and falls back on comparing output
 * only for the filter mode. Tests of construction build a bare SynthEngine. The reset tests start
 * from makeEngine(), which has already applied parameters and called reset() once, so they first
 * disturb the state and then call reset() again. Exact comparisons are used where a value is
 * assigned outright, and tolerances where it is calculated.
 */
#include "tests/engine/EngineTestHelpers.h"

#include <gtest/gtest.h>

TEST (EngineState, ConstructionSetsFixedValuesAndUnisonStartPhases)
{
    auto engine = std::make_unique<SynthEngine>();

    EXPECT_EQ (engine->controlPeriod, 32);
    EXPECT_EQ (engine->resonanceController, 71);
    EXPECT_EQ (engine->sampleRate, 44100.0f);
    EXPECT_EQ (engine->preparedFilterType, -1);
    EXPECT_EQ (engine->outputGain.getCurrentValue(), 0.0f);
    EXPECT_FALSE (engine->outputGain.isSmoothing());

    // The phases lie 0.03 apart but are not centred on zero: (k - 3.5) * 0.03 gives -0.105 for k =
    // 0, -0.015 for k = 3 and 0.075 for k = 6.
    const float expectedPhases[] = {-0.105f, -0.075f, -0.045f, -0.015f, 0.015f, 0.045f, 0.075f};

    for (const auto& voice : engine->voices)
    {
        EXPECT_EQ (voice.note, 0);
        // Fatal on purpose, because the loop below indexes seven oscillators.
        ASSERT_EQ (voice.oscillators.oscillators.size(), 7);
        EXPECT_EQ (voice.oscillators.amplitude, 1.0f);
        EXPECT_EQ (voice.oscillators.vibratoFactor, 1.0f);

        for (int k = 0; k < 7; ++k)
        {
            const auto& oscillator = voice.oscillators[k];
            EXPECT_NEAR (oscillator.initialPhase, expectedPhases[k], 1e-7f);
            EXPECT_EQ (oscillator.phase, oscillator.initialPhase);
            EXPECT_EQ (oscillator.referenceRate, 44100.0f);
        }

        EXPECT_EQ (voice.osc2.phase, 0.0f);
        EXPECT_EQ (voice.osc2.amplitude, 1.0f);
    }
}

TEST (EngineState, PanGainsFollowTheNote)
{
    struct Case
    {
        int note;
        float left, right;
    };

    // The gains hold still at the ends: notes 0 and 52 agree, as do 68 and 127. Notes 52 and 68,
    // eight semitones either side of 60, swap left and right.
    const Case cases[] = {{0, 0.89391f, 0.48123f},  {52, 0.89391f, 0.48123f}, {60, 0.70711f, 0.70711f},
                          {64, 0.58569f, 0.81643f}, {68, 0.48123f, 0.89391f}, {127, 0.48123f, 0.89391f}};

    SynthVoice voice;

    for (const auto& c : cases)
    {
        voice.note = c.note;
        voice.updatePanFromNote();
        EXPECT_NEAR (voice.panLeft, c.left, 1e-5f) << "note " << c.note;
        EXPECT_NEAR (voice.panRight, c.right, 1e-5f) << "note " << c.note;
    }
}

TEST (EngineState, ResetKeepsOnlyAClearlyPositiveFilterModulation)
{
    const std::pair<float, float> cases[] = {{0.004f, 0.0f}, {0.005f, 0.005f}, {0.5f, 0.5f}, {-2.0f, 0.0f}};

    for (const auto& [before, after] : cases)
    {
        auto engine = makeEngine (48000.0f);
        // Set after makeEngine(), whose own reset() would otherwise have filtered the value
        // already. The cases put the cut-off above 0.004 and no higher than 0.005.
        engine->filterModulation = before;
        engine->reset();
        EXPECT_EQ (engine->filterModulation, after) << "from " << before;
    }
}

TEST (EngineState, ResetClearsControllersVoicesAndLfoButKeepsPeriods)
{
    auto engine = makeEngine (48000.0f);
    noteOn (*engine, 60);
    noteOn (*engine, 64);
    engine->handleMidiMessage (0xE0, 0, 127);
    controller (*engine, 1, 127);
    controller (*engine, 64, 127);
    controller (*engine, 71, 100);
    controller (*engine, 74, 50);
    engine->handleMidiMessage (0xD0, 90, 0);

    std::vector<float> left, right;
    renderStereo (*engine, left, right, 1000);

    const float period = engine->voices[0].oscillators[3].period;
    const float amplitude = engine->voices[0].oscillators[3].amplitude;
    // A period still at zero would let the later check that reset() keeps it pass without proving
    // anything.
    ASSERT_GT (period, 0.0f);
    // Only the target moves, so the gain is still at makeEngine()'s 1.0 when reset() runs. Reading
    // 0.5 afterwards shows that reset() jumps to the target instead of ramping.
    engine->outputGain.setTargetValue (0.5f);

    engine->reset();

    EXPECT_EQ (engine->pitchBendFactor, 1.0f);
    EXPECT_FALSE (engine->sustainPedal);
    EXPECT_EQ (engine->modWheel, 0.0f);
    EXPECT_EQ (engine->resonanceControllerFactor, 1.0f);
    EXPECT_EQ (engine->brightness, 0.0f);
    EXPECT_EQ (engine->channelPressure, 0.0f);
    EXPECT_EQ (engine->lastNote, 0);
    EXPECT_EQ (engine->lfoPhase, 0.0f);
    EXPECT_EQ (engine->controlCountdown, 0);
    EXPECT_EQ (engine->outputGain.getCurrentValue(), 0.5f);

    for (const auto& voice : engine->voices)
    {
        EXPECT_EQ (voice.note, 0);
        EXPECT_EQ (voice.ampEnv.level, 0.0f);
        EXPECT_EQ (voice.ampEnv.target, 0.0f);
        EXPECT_EQ (voice.filterEnv.level, 0.0f);
        EXPECT_EQ (voice.panLeft, 0.707f);
        EXPECT_EQ (voice.panRight, 0.707f);

        for (int k = 0; k < 7; ++k)
        {
            EXPECT_EQ (voice.oscillators[k].phase, voice.oscillators[k].initialPhase);
            EXPECT_EQ (voice.oscillators[k].increment, 0.0f);
        }
    }

    EXPECT_EQ (engine->voices[0].oscillators[3].period, period);
    EXPECT_EQ (engine->voices[0].oscillators[3].amplitude, amplitude);

    // The first sample after a reset runs a control tick, with the LFO starting from phase 0.
    float l = 0.0f, r = 0.0f;
    engine->renderBlock (&l, &r, 1);
    EXPECT_EQ (engine->controlCountdown, 32);
    EXPECT_EQ (engine->lfoPhase, engine->lfoIncrement);
}

TEST (EngineState, TwoEnginesMakeDifferentNoise)
{
    auto first = std::make_unique<SynthEngine>();
    auto second = std::make_unique<SynthEngine>();
    int equal = 0;

    for (int i = 0; i < 64; ++i)
        equal += sameBits (first->noiseGenerator.nextFloat(), second->noiseGenerator.nextFloat()) ? 1 : 0;

    // Neither generator is given a seed here, unlike in makeEngine(). Up to three chance matches
    // in 64 draws are tolerated.
    EXPECT_LT (equal, 4);
}

// The filter mode is private in JUCE's ladder filter, so it is identified by its response: a voice filter
// must process a test signal exactly as a filter set to the expected mode does.
TEST (EngineState, PrepareVoiceFiltersPicksTheLadderModeFromTheFilterType)
{
    using Mode = juce::dsp::LadderFilterMode;
    const std::pair<int, Mode> cases[] = {
        {0, Mode::LPF24}, {1, Mode::HPF24}, {2, Mode::BPF24}, {3, Mode::LPF24}, {-1, Mode::LPF24}};

    for (const auto& [filterType, mode] : cases)
    {
        auto engine = std::make_unique<SynthEngine>();
        // The type must be in place before setSampleRate(), the only engine call made before the
        // filters are compared.
        engine->filterType = filterType;
        engine->setSampleRate (48000.0);

        VoiceLadderFilter expected;
        expected.setMode (mode);
        expected.prepare ({48000.0, 32, 1});

        auto& actual = engine->voices[5].filter;

        for (auto* filter : {&expected, &actual})
        {
            filter->setCutoffFrequencyHz (800.0f);
            filter->setResonance (0.3f);
            filter->setDrive (1.0f);
            // Comes last because the ladder filter's reset() also snaps its smoothers to the
            // values just set, so both filters start settled and with empty state.
            filter->reset();
        }

        for (int i = 0; i < 200; ++i)
        {
            // A slow sine plus a square that flips every 40 samples (+0.5 at i = 39, -0.5 at i =
            // 40). The jumps add high frequencies, so the low-pass, high-pass and band-pass modes
            // give different outputs.
            const float x = std::sin ((float) i * 0.05f) + ((i / 40) % 2 == 0 ? 0.5f : -0.5f);
            expected.updateSmoothers();
            actual.updateSmoothers();
            ASSERT_EQ (expected.processSample (x, 0), actual.processSample (x, 0)) << "filter type " << filterType;
        }
    }
}
