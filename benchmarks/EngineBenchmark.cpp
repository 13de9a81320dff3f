/*
 * Measures how fast the synth engine alone renders audio at three loads: eight voices with drive,
 * one voice and none. Each benchmark builds its engine through makeEngine, sends its notes if it
 * has any, then hands the engine to renderBlocks, so the setup stays outside the timed loop.
 */
#include "engine/SynthEngine.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The plug-in's default sound (drive optional), mapped as the processor maps its parameters.
std::unique_ptr<SynthEngine> makeEngine (float driveAmount)
{
    // The mapped values are written straight into the engine, so a mapping changed in the
    // processor has to be repeated here by hand.
    auto engine = std::make_unique<SynthEngine>();
    const float sr = (float) sampleRate;
    const float tick = 32.0f * (1.0f / sr);
    // Gives the factor for one update; step is the time between updates in seconds. With x = 0 and
    // step = 1/48000, exp (5.5) is about 244.7 and the factor about 0.9949. A larger x brings it
    // nearer to 1, which is slower.
    auto coefficient = [] (float x, float step) { return std::exp (-std::exp (5.5f - 0.075f * x) * step); };

    engine->setSampleRate (sampleRate);
    engine->voiceCount = 8;
    engine->lfoIncrement = std::exp (7.0f * 0.81f - 4.0f) * tick * 6.2831855f;
    engine->glideCoef = 1.0f - std::exp (-tick * std::exp (6.0f - 0.07f * 35.0f));
    engine->basePeriod = sr * std::exp (-36.3763f * 0.057762265f);
    // Twelve semitone ratios multiply to about 2: double the period, one octave down.
    engine->osc2PeriodRatio = std::pow (1.0594631f, 12.0f);
    engine->osc2Mix = 0.5f;
    engine->ampAttackCoef = coefficient (0.0f, 1.0f / sr);
    engine->ampDecayCoef = coefficient (50.0f, 1.0f / sr);
    engine->ampSustain = 1.0f;
    engine->ampReleaseCoef = coefficient (30.0f, 1.0f / sr);
    engine->cutoffBase = 0.08f * 100.0f - 1.5f;
    engine->resonance = std::exp (0.45f);
    engine->filterAttackCoef = coefficient (0.0f, tick);
    engine->filterDecayCoef = coefficient (30.0f, tick);
    engine->filterReleaseCoef = coefficient (25.0f, tick);
    engine->filterEnvAmount = 3.0f;
    engine->unisonVibrato = 0.002f;
    engine->osc2Vibrato = 0.002f;
    engine->drive = driveAmount / 10.0f;
    engine->amplitudePerVelocity = (3.2f - 0.5f) * 0.0008f * 1.425f;
    engine->reset();
    // Set after reset(), so that the gain starts at its target and no ramp is measured.
    engine->outputGain.setCurrentAndTargetValue (1.0f);
    return engine;
}

void renderBlocks (benchmark::State& state, SynthEngine& engine)
{
    std::vector<float> left (blockSize), right (blockSize);

    for (auto _ : state)
    {
        engine.renderBlock (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    // Seconds of audio per second of CPU.
    state.counters["realTimeFactor"] =
        benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void EightVoicesWithDrive (benchmark::State& state)
{
    auto engine = makeEngine (50.0f);

    // Notes 48 to 69 in steps of three, one for each of the eight voices. No note-off follows.
    for (int k = 0; k < 8; ++k)
        engine->handleMidiMessage (0x90, 48 + 3 * k, 100);

    renderBlocks (state, *engine);
}

void OneVoice (benchmark::State& state)
{
    auto engine = makeEngine (0.0f);
    engine->handleMidiMessage (0x90, 60, 100);
    renderBlocks (state, *engine);
}

void NoVoiceSounding (benchmark::State& state)
{
    auto engine = makeEngine (0.0f);
    renderBlocks (state, *engine);
}
} // namespace

BENCHMARK (EightVoicesWithDrive);
BENCHMARK (OneVoice);
BENCHMARK (NoVoiceSounding);

BENCHMARK_MAIN();
