#include "tests/engine/EngineTestHelpers.h"

#include <gtest/gtest.h>
#include <string>

// Switching between Poly and Mono while keys or the pedal are held: once every key and the pedal are up,
// nothing may keep sounding.
namespace
{
constexpr float sampleRate = 48000.0f;

// One step of a performance: "+60" key down, "-60" key up, "P" / "p" pedal down / up, "mono" / "poly" a
// switch through the parameter mapping. Each step is followed by a short stretch of rendering.
void perform (SynthEngine& engine, ParameterValues& values, std::initializer_list<const char*> steps)
{
    std::vector<float> left, right;

    for (const std::string step : steps)
    {
        if (step == "mono" || step == "poly")
        {
            values.polyMode = step == "mono" ? 0 : 1;
            applyParameters (engine, values, sampleRate);
        }
        else if (step == "P" || step == "p")
        {
            controller (engine, 64, step == "P" ? 127 : 0);
        }
        else
        {
            const int key = std::stoi (step.substr (1));

            if (step[0] == '+')
                noteOn (engine, key);
            else
                noteOff (engine, key);
        }

        renderStereo (engine, left, right, 2000);
    }
}

float peakOf (SynthEngine& engine, int numSamples)
{
    std::vector<float> left, right;
    renderStereo (engine, left, right, numSamples);
    float peak = 0.0f;

    for (size_t i = 0; i < left.size(); ++i)
        peak = std::max ({peak, std::abs (left[i]), std::abs (right[i])});

    return peak;
}
} // namespace

TEST (PolyphonySwitch, EveryVoiceReleasesOnceKeysAndPedalAreUp)
{
    struct Case
    {
        int startMode;
        std::initializer_list<const char*> steps;
    };

    const Case cases[] = {
        {1, {"+60", "+64", "+67", "mono", "-60", "-64", "-67"}},
        {1, {"+60", "+64", "+67", "mono", "-67", "-64", "-60"}},
        {1, {"+60", "+64", "+67", "mono", "-64", "-60", "-67"}},
        {1, {"+60", "+64", "+67", "mono", "+69", "-60", "-64", "-67", "-69"}},
        {1, {"+60", "+64", "mono", "poly", "-60", "-64"}},
        {0, {"+60", "+64", "+67", "poly", "-60", "-64", "-67"}},
        {0, {"+60", "+64", "+67", "poly", "-67", "-64", "-60"}},
        {0, {"+60", "+64", "poly", "+62", "mono", "-64", "-62", "-60"}},
        {1, {"+60", "+64", "+67", "P", "mono", "-60", "-64", "-67", "p"}},
        {1, {"+60", "+64", "+67", "P", "-60", "mono", "-67", "-64", "p"}},
        {1, {"+60", "+64", "+67", "P", "-60", "-64", "-67", "mono", "p"}},
        {0, {"+60", "+64", "+67", "P", "poly", "-60", "-64", "-67", "p"}},
        {0, {"+60", "+64", "P", "poly", "-64", "mono", "-60", "p"}},
    };

    for (size_t c = 0; c < std::size (cases); ++c)
    {
        SCOPED_TRACE ("case " + std::to_string (c));
        ParameterValues values;
        values.polyMode = cases[c].startMode;
        auto engine = makeEngine (sampleRate, values);
        perform (*engine, values, cases[c].steps);

        for (int k = 0; k < SynthEngine::numVoices; ++k)
        {
            const auto& voice = engine->voices[k];
            EXPECT_LE (voice.note, 0) << "voice " << k;
            EXPECT_TRUE (! voice.isActive() || voice.ampEnv.target <= 0.0f) << "voice " << k << " still sounds";
        }

        EXPECT_FALSE (engine->anyNoteHeld());
        peakOf (*engine, 2 * (int) sampleRate);
        EXPECT_LE (peakOf (*engine, 4096), 0.0f);
    }
}

// The switch hands the sounding keys to the mono voice: releasing its key returns to a key still held,
// legato, and the voice that played that key in poly mode fades out instead of doubling it.
TEST (PolyphonySwitch, MonoReturnAfterASwitchKeepsPlayingHeldKeys)
{
    ParameterValues values;
    auto engine = makeEngine (sampleRate, values);
    perform (*engine, values, {"+60", "+64", "+67", "mono"});

    const float attackCoef = engine->voices[0].ampEnv.coef;
    perform (*engine, values, {"-60"});

    EXPECT_EQ (engine->voices[0].note, 64);
    EXPECT_EQ (engine->voices[0].targetPeriod, engine->noteToPeriod (0, 64));
    EXPECT_EQ (engine->voices[0].ampEnv.coef, attackCoef) << "the mono voice keeps its envelope";
    EXPECT_GT (engine->voices[0].ampEnv.target, 0.0f);
    EXPECT_EQ (engine->voices[1].ampEnv.target, 0.0f);
    EXPECT_EQ (engine->voices[1].ampEnv.coef, engine->voices[1].ampEnv.releaseCoef);
    EXPECT_EQ (engine->voices[2].note, 67) << "the other held key is untouched";
    EXPECT_GT (engine->voices[2].ampEnv.target, 0.0f);

    perform (*engine, values, {"-64"});
    EXPECT_EQ (engine->voices[0].note, 67);
    EXPECT_GT (engine->voices[0].ampEnv.target, 0.0f);
    EXPECT_EQ (engine->voices[2].ampEnv.target, 0.0f);
}
