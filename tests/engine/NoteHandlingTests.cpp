/*
 * Drives a synth engine with notes and controllers and checks its state: which voice took a key,
 * what its envelopes aim at and which period it starts from. Tests build an engine from parameter
 * values, send events, then read the voices; just the glide bend test renders samples. A voice's
 * note field carries the state: a key number while the key is held, -1 while only the pedal holds
 * it, 0 once it is released or free. In mono the same fields of voices 1 to 7 serve as the stack
 * of earlier keys, with voice 0 sounding.
 */
#include "tests/engine/EngineTestHelpers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
ParameterValues monoParameters()
{
    ParameterValues values;
    values.polyMode = 0;
    return values;
}

std::vector<int> notesOf (const SynthEngine& engine)
{
    std::vector<int> notes;

    for (const auto& voice : engine.voices)
        notes.push_back (voice.note);

    return notes;
}

// Gives every voice an amplitude-envelope state directly, for the voice search.
void setEnvelopes (SynthEngine& engine, std::initializer_list<std::pair<float, float>> levelsAndTargets)
{
    // The list is applied from voice 0 upwards and must not hold more pairs than there are voices;
    // with a shorter list the remaining voices keep their state.
    int k = 0;

    for (const auto& [level, target] : levelsAndTargets)
    {
        engine.voices[k].ampEnv.level = level;
        engine.voices[k].ampEnv.target = target;
        ++k;
    }
}
} // namespace

TEST (NoteHandling, NoteOnWithVelocityZeroIsANoteOffOnEveryChannel)
{
    for (int channel = 0; channel < 16; ++channel)
    {
        auto engine = makeEngine (48000.0f);
        noteOn (*engine, 60, 100, channel);
        ASSERT_EQ (engine->voices[0].note, 60) << "channel " << channel;

        // The channel sits in the low four bits of the status byte: channel 5 sends 0x95.
        engine->handleMidiMessage (0x90 | channel, 60, 0);
        EXPECT_EQ (engine->voices[0].note, 0);
        EXPECT_EQ (engine->voices[0].ampEnv.target, 0.0f);
        EXPECT_EQ (engine->voices[0].ampEnv.coef, engine->ampReleaseCoef);

        noteOn (*engine, 62, 100, channel);
        ASSERT_TRUE (engine->anyNoteHeld());
        // Adding 5 modulo 16 always gives a different channel, for example 13 becomes 2, and the
        // key must be released all the same.
        noteOff (*engine, 62, (channel + 5) % 16);
        EXPECT_FALSE (engine->anyNoteHeld()) << "note off on another channel";
    }
}

TEST (NoteHandling, StartVoiceSetsAmplitudeCutoffAndEnvelopes)
{
    ParameterValues values;
    values.oscMix = 40.0f;
    values.filterVelocity = 50.0f;
    auto engine = makeEngine (48000.0f, values);

    // A level left over from earlier sound shows the difference between the envelopes: the
    // amplitude attack goes on from it, 0.3 + 0.0002, while the filter envelope restarts at
    // 0.0002. Equal levels in all voices keep the choice on voice 0.
    for (auto& voice : engine->voices)
        voice.ampEnv.level = 0.3f;

    noteOn (*engine, 69, 100);

    const auto& voice = engine->voices[0];
    const float amplitude = 100.0f * engine->amplitudePerVelocity;
    EXPECT_EQ (voice.oscillators.amplitude, amplitude);

    for (int k = 0; k < 7; ++k)
        EXPECT_EQ (voice.oscillators[k].amplitude, amplitude);

    EXPECT_NEAR (voice.osc2.amplitude, amplitude * 0.4f, 1e-9f);
    EXPECT_NEAR (voice.targetPeriod, 48000.0f / 440.0f, 1e-2f);
    // The cutoff is the pitch divided by pi, times exp ((velocity - 64) * sensitivity). Velocity
    // 100 gives 36 * 0.025 = 0.9, so 140.06 * 2.46, about 344.5.
    EXPECT_NEAR (voice.cutoffFactor, 440.0f / 3.1415927f * std::exp (36.0f * 0.025f), 1e-2f);
    EXPECT_FLOAT_EQ (voice.ampEnv.level, 0.3002f);
    // A target of 2 marks the attack stage, which the voice search tells apart by this value.
    EXPECT_EQ (voice.ampEnv.target, 2.0f);
    EXPECT_EQ (voice.ampEnv.coef, engine->ampAttackCoef);
    EXPECT_EQ (voice.ampEnv.decayCoef, engine->ampDecayCoef);
    EXPECT_EQ (voice.ampEnv.sustain, engine->ampSustain);
    EXPECT_EQ (voice.ampEnv.releaseCoef, engine->ampReleaseCoef);
    EXPECT_EQ (voice.filterEnv.level, 0.0002f);
    EXPECT_EQ (voice.filterEnv.target, 2.0f);
    EXPECT_EQ (voice.filterEnv.coef, engine->filterAttackCoef);
    EXPECT_EQ (voice.filterEnv.sustain, engine->filterSustain);
    EXPECT_EQ (engine->lastNote, 69);

    // Osc Mix 0 leaves the second oscillator silent.
    engine->osc2Mix = 0.0f;
    noteOn (*engine, 70, 100);
    EXPECT_EQ (engine->voices[1].osc2.amplitude, 0.0f);
}

TEST (NoteHandling, IgnoredVelocityPlaysEveryNoteAtEighty)
{
    ParameterValues values;
    values.filterVelocity = -100.0f;
    auto engine = makeEngine (48000.0f, values);
    ASSERT_TRUE (engine->velocityIgnored);
    engine->velocitySensitivity = 0.01f; // would change the cutoff if the velocity were used

    noteOn (*engine, 60, 5);
    noteOn (*engine, 60 + 12, 127);

    for (int k : {0, 1})
    {
        const auto& voice = engine->voices[k];
        EXPECT_EQ (voice.oscillators.amplitude, 80.0f * engine->amplitudePerVelocity);
        // Velocity 80 lies 16 above the neutral 64. The base is taken from the voice's own period,
        // because voices with a higher index are tuned slightly lower and one fixed frequency
        // would not fit both.
        const float expected = 48000.0f / (voice.targetPeriod * 3.1415927f) * std::exp (16.0f * 0.01f);
        EXPECT_FLOAT_EQ (voice.cutoffFactor, expected);
    }
}

TEST (NoteHandling, PolyVoiceChoice)
{
    auto engine = makeEngine (48000.0f);

    // A key struck again reuses its voice: the level continues, the filter envelope restarts.
    noteOn (*engine, 60);
    noteOn (*engine, 62);
    engine->voices[0].ampEnv.level = 0.5f;
    engine->voices[0].filterEnv.level = 0.9f;
    noteOn (*engine, 60);
    EXPECT_EQ (notesOf (*engine), (std::vector<int>{60, 62, 0, 0, 0, 0, 0, 0}));
    EXPECT_FLOAT_EQ (engine->voices[0].ampEnv.level, 0.5002f);
    EXPECT_EQ (engine->voices[0].filterEnv.level, 0.0002f);

    // The quietest voice outside its attack is stolen; of equal levels the lower index wins.
    setEnvelopes (*engine, {{0.9f, 2.0f},
                            {0.1f, 2.0f},
                            {0.4f, 0.5f},
                            {0.2f, 0.5f},
                            {0.3f, 0.0f},
                            {0.2f, 0.0f},
                            {0.6f, 2.0f},
                            {0.7f, 0.5f}});
    // Voices 0, 1 and 6 are in their attack, so even voice 1 at 0.1 is passed over. Of the rest, 3
    // and 5 tie at 0.2 and the search keeps the first.
    EXPECT_EQ (engine->findVoiceForNote (70), 3);
    engine->voices[3].ampEnv.level = 0.25f;
    EXPECT_EQ (engine->findVoiceForNote (70), 5);

    // All eight in their attack: voice 0.
    setEnvelopes (*engine, {{0.9f, 2.0f},
                            {0.1f, 2.0f},
                            {0.4f, 2.0f},
                            {0.2f, 2.0f},
                            {0.3f, 2.0f},
                            {0.2f, 2.0f},
                            {0.6f, 2.0f},
                            {0.7f, 2.0f}});
    EXPECT_EQ (engine->findVoiceForNote (70), 0);

    // A ninth key in a full engine steals as well.
    auto full = makeEngine (48000.0f);

    for (int k = 0; k < 8; ++k)
        noteOn (*full, 50 + k);

    for (auto& voice : full->voices)
    {
        // Moves the voices out of their attack by hand; otherwise none would be up for stealing
        // and the search would fall back to voice 0, not 6.
        voice.ampEnv.target = 0.5f;
        voice.ampEnv.level = 0.5f;
    }

    full->voices[6].ampEnv.level = 0.01f;
    noteOn (*full, 80);
    EXPECT_EQ (full->voices[6].note, 80);
}

TEST (NoteHandling, PedalHeldKeyIsNotReusedAndIsReleasedWithThePedal)
{
    auto engine = makeEngine (48000.0f);
    controller (*engine, 64, 127);
    noteOn (*engine, 60);
    noteOff (*engine, 60);
    EXPECT_EQ (engine->voices[0].note, -1);
    EXPECT_EQ (engine->voices[0].ampEnv.target, 2.0f);

    // The search compares key numbers, and -1 matches none, so the same key struck again takes a
    // second voice while the first rings on.
    noteOn (*engine, 60);
    EXPECT_EQ (engine->voices[0].note, -1);
    EXPECT_EQ (engine->voices[1].note, 60);

    // 63 is already pedal up. Lifting it releases just the voice marked -1; voice 1 has its key
    // down and stays.
    controller (*engine, 64, 63);
    EXPECT_FALSE (engine->sustainPedal);
    EXPECT_EQ (engine->voices[0].note, 0);
    EXPECT_EQ (engine->voices[0].ampEnv.target, 0.0f);
    EXPECT_EQ (engine->voices[1].note, 60);
}

TEST (NoteHandling, MonoStackKeepsTheSevenNewestEarlierKeys)
{
    auto engine = makeEngine (48000.0f, monoParameters());

    for (int k = 0; k < 9; ++k)
        noteOn (*engine, 60 + k);

    // Nine keys from 60 to 68 meet eight places: 68 sounds in voice 0, 67 to 61 wait in voices 1
    // to 7, and 60 is pushed off the end.
    EXPECT_EQ (notesOf (*engine), (std::vector<int>{68, 67, 66, 65, 64, 63, 62, 61}));

    // Voices 1..7 are put into release when the stack shifts.
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ (engine->voices[k].ampEnv.target, 0.0f);

    // The oldest key fell off the stack: releasing it changes nothing.
    noteOff (*engine, 60);
    EXPECT_EQ (notesOf (*engine), (std::vector<int>{68, 67, 66, 65, 64, 63, 62, 61}));

    // A stacked key that is not sounding leaves a hole.
    noteOff (*engine, 65);
    EXPECT_EQ (notesOf (*engine), (std::vector<int>{68, 67, 66, 0, 64, 63, 62, 61}));
}

TEST (NoteHandling, MonoReleaseReturnsToTheNewestHeldKey)
{
    for (int glideMode : {0, 2})
    {
        auto values = monoParameters();
        values.glideMode = glideMode;
        values.filterVelocity = 60.0f;
        auto engine = makeEngine (48000.0f, values);

        noteOn (*engine, 60);
        noteOn (*engine, 64);
        noteOn (*engine, 67);
        auto& voice = engine->voices[0];
        const float periodBefore = voice.period;
        const float levelBefore = voice.ampEnv.level;
        const float attackCoef = voice.ampEnv.coef;

        noteOff (*engine, 67);

        // Key 64 moves from voice 1 to voice 0 and leaves 0 behind; 60 stays in voice 2, as the
        // stack does not close up. The period uses index 0, that of the sounding voice.
        EXPECT_EQ (voice.note, 64);
        EXPECT_EQ (engine->voices[1].note, 0);
        EXPECT_EQ (engine->voices[2].note, 60);
        EXPECT_EQ (voice.targetPeriod, engine->noteToPeriod (0, 64));
        EXPECT_EQ (voice.period, glideMode == 0 ? voice.targetPeriod : periodBefore);
        EXPECT_FLOAT_EQ (voice.ampEnv.level, levelBefore + 0.0002f);
        EXPECT_EQ (voice.ampEnv.target, 2.0f);
        EXPECT_EQ (voice.ampEnv.coef, attackCoef);
        // The returning key gets no velocity factor on its cutoff.
        EXPECT_EQ (voice.cutoffFactor, 48000.0f / (voice.targetPeriod * 3.1415927f));
        // In mono, keys struck while another is held, and the return to one of them, leave
        // lastNote at the first key.
        EXPECT_EQ (engine->lastNote, 60);
    }
}

TEST (NoteHandling, MonoLastKeyReleasesAndTheNextKeyStartsAfresh)
{
    auto engine = makeEngine (48000.0f, monoParameters());
    noteOn (*engine, 60);
    noteOn (*engine, 64);
    noteOff (*engine, 60);
    noteOff (*engine, 64);
    EXPECT_EQ (notesOf (*engine), std::vector<int> (8, 0));
    EXPECT_EQ (engine->voices[0].ampEnv.target, 0.0f);

    engine->voices[0].filterEnv.level = 0.7f;
    noteOn (*engine, 70);
    EXPECT_EQ (engine->voices[0].note, 70);
    EXPECT_EQ (engine->voices[0].filterEnv.level, 0.0002f);
    EXPECT_EQ (engine->voices[1].note, 0);
    EXPECT_EQ (engine->lastNote, 70);

    // Under the pedal the last key leaves voice 0 pedal-held; releasing the sounding key still returns
    // to a held one first.
    controller (*engine, 64, 100);
    noteOn (*engine, 72);
    noteOff (*engine, 72);
    EXPECT_EQ (engine->voices[0].note, 70);
    noteOff (*engine, 70);
    EXPECT_EQ (engine->voices[0].note, -1);
    EXPECT_EQ (engine->voices[0].ampEnv.target, 2.0f);
    controller (*engine, 64, 0);
    EXPECT_EQ (engine->voices[0].note, 0);
    EXPECT_EQ (engine->voices[0].ampEnv.target, 0.0f);
}

TEST (NoteHandling, GlideModesDecideWhereANoteStarts)
{
    struct Case
    {
        int glideMode;
        bool holdFirstKey;
        bool glides;
    };

    // Mode 0 never glides, mode 1 glides just while another key is held, mode 2 glides either way.
    const Case cases[] = {{0, true, false},  {0, false, false}, {1, true, true},
                          {1, false, false}, {2, true, true},   {2, false, true}};

    for (const auto& c : cases)
    {
        ParameterValues values;
        values.glideMode = c.glideMode;
        auto engine = makeEngine (48000.0f, values);

        // The very first note after a reset never glides.
        noteOn (*engine, 60);
        EXPECT_EQ (engine->voices[0].period, engine->voices[0].targetPeriod);

        if (! c.holdFirstKey)
            noteOff (*engine, 60);

        // Voice 0 has a level above zero even after its key is let go, so the idle voice 1 takes
        // this key in both cases.
        noteOn (*engine, 72);
        const auto& voice = engine->voices[1];
        // A glide starts from the last key's pitch, 12 semitones below, so its period is about
        // twice the target. Scaling the voice's own target period keeps its slight detuning in.
        const float expected = c.glides ? std::pow (1.0594631f, 12.0f) * voice.targetPeriod : voice.targetPeriod;
        EXPECT_FLOAT_EQ (voice.period, expected) << "mode " << c.glideMode << " held " << c.holdFirstKey;
    }
}

TEST (NoteHandling, LegatoCountsAKeyHeldByTheVoiceBeingStolen)
{
    ParameterValues values;
    values.glideMode = 1;
    auto engine = makeEngine (48000.0f, values);

    for (int k = 0; k < 8; ++k)
        noteOn (*engine, 40 + k);

    for (int k = 0; k < 8; ++k)
        noteOff (*engine, 40 + k);

    // Only voice 3 still holds a key, and it is the one that gets stolen.
    engine->voices[3].note = 43;

    for (auto& voice : engine->voices)
        voice.ampEnv.level = 0.5f;

    // Voice 3 is the quietest and gets stolen. Held keys must be looked for before its note is
    // overwritten, or 43 would go unseen and no glide would start. The last key struck was 47, so
    // 59 starts 12 semitones below itself.
    engine->voices[3].ampEnv.level = 0.1f;
    noteOn (*engine, 59);
    ASSERT_EQ (engine->voices[3].note, 59);
    EXPECT_FLOAT_EQ (engine->voices[3].period, std::pow (1.0594631f, 12.0f) * engine->voices[3].targetPeriod);
}

TEST (NoteHandling, GlideBendStartsEveryNoteShifted)
{
    ParameterValues values;
    values.glideBend = 12.0f;
    values.glideRate = 0.0f; // a glide coefficient of 1: the pitch falls at the first control tick
    auto engine = makeEngine (48000.0f, values);

    noteOn (*engine, 60);
    const auto& voice = engine->voices[0];
    EXPECT_NEAR (voice.period, voice.targetPeriod * 0.5f, voice.targetPeriod * 1e-5f);

    float left[1], right[1];
    // The first sample after a reset runs a control tick, so one sample is enough to move the
    // period once.
    engine->renderBlock (left, right, 1);
    EXPECT_FLOAT_EQ (voice.period, voice.targetPeriod);

    // A slower glide falls by its coefficient per tick.
    values.glideRate = 50.0f;
    // The parameters are taken when an engine is made, so a new one is needed. It replaces the old
    // engine, and the reference voice above must not be used from here on.
    engine = makeEngine (48000.0f, values);
    noteOn (*engine, 60);
    const float start = engine->voices[0].period;
    const float target = engine->voices[0].targetPeriod;
    engine->renderBlock (left, right, 1);
    EXPECT_FLOAT_EQ (engine->voices[0].period, start + (target - start) * engine->glideCoef);
}

TEST (NoteHandling, StartPeriodFloorAndOctaveFolding)
{
    ParameterValues values;
    values.glideBend = 36.0f;
    auto engine = makeEngine (8000.0f, values);

    // Three octaves up from a note of 6.8 samples would be 0.85 samples: raised to 6.
    noteOn (*engine, 110);
    // The 6.8 samples are already folded: key 110 alone lasts 1.70 samples at 8 kHz, raised twice
    // by an octave. The bend of 36 divides by 8 after that, so the floor must apply again.
    EXPECT_EQ (engine->voices[0].period, 6.0f);

    // Folding: at 8 kHz note 127 (12.5 kHz) comes down by octaves until both oscillators last 6 samples.
    engine->osc2PeriodRatio = 1.0f;
    const float p127 = engine->noteToPeriod (0, 127);
    // Unfolded, key 127 lasts about 0.64 samples. Four doublings give 10.2, while three give 5.1,
    // below 6; the upper bound of 12 shows that no doubling was wasted.
    EXPECT_GE (p127, 6.0f);
    EXPECT_LT (p127, 12.0f);
    EXPECT_NEAR (p127, engine->basePeriod * std::exp2 (-127.0f / 12.0f) * 16.0f, 1e-3f);

    // The second oscillator counts too: a ratio of 0.5 needs one more octave.
    engine->osc2PeriodRatio = 0.5f;
    EXPECT_FLOAT_EQ (engine->noteToPeriod (0, 127), 2.0f * p127);

    // Voice index lowers the pitch by 0.002 in natural-log units per voice.
    engine->osc2PeriodRatio = 1.0f;
    EXPECT_NEAR (engine->noteToPeriod (5, 40) / engine->noteToPeriod (0, 40), std::exp (0.01f), 1e-6f);
}

TEST (NoteHandling, ControllersPressureAndPitchBend)
{
    auto engine = makeEngine (48000.0f);

    // The bend value is data2 * 128 + data1: 64 and 0 make 8192, the centre. The factor scales the
    // period, so the lowest bend gives 2^(2/12) = 1.1225 and the highest 0.8909, two semitones
    // each way.
    engine->handleMidiMessage (0xE3, 0, 64);
    EXPECT_EQ (engine->pitchBendFactor, 1.0f);
    engine->handleMidiMessage (0xE0, 0, 0);
    EXPECT_NEAR (engine->pitchBendFactor, 1.1225f, 1e-4f);
    engine->handleMidiMessage (0xE0, 127, 127);
    EXPECT_NEAR (engine->pitchBendFactor, 0.8909f, 1e-4f);

    controller (*engine, 71, 0);
    EXPECT_EQ (engine->resonanceControllerFactor, 1.0f);
    controller (*engine, 71, 127);
    EXPECT_NEAR (engine->resonanceControllerFactor, 5.7037f, 1e-4f);

    controller (*engine, 1, 127);
    EXPECT_NEAR (engine->modWheel, 0.080645f, 1e-6f);
    engine->handleMidiMessage (0xD5, 100, 0);
    EXPECT_NEAR (engine->channelPressure, 1.0f, 1e-6f);
    controller (*engine, 74, 50);
    EXPECT_NEAR (engine->brightness, 1.0f, 1e-6f);
    // Controllers 74 and 75 write the same field and the later one replaces the earlier: the
    // result is -0.3, not 1.0 - 0.3.
    controller (*engine, 75, 10);
    EXPECT_NEAR (engine->brightness, -0.3f, 1e-6f);

    // Controllers 120 to 127 silence every voice at once and lift the pedal, nothing else.
    for (int number = 120; number <= 127; ++number)
    {
        noteOn (*engine, 60);
        noteOn (*engine, 67);
        controller (*engine, 64, 127);
        controller (*engine, number, 0);

        for (const auto& voice : engine->voices)
        {
            EXPECT_EQ (voice.note, 0);
            EXPECT_EQ (voice.ampEnv.level, 0.0f);
        }

        EXPECT_FALSE (engine->sustainPedal);
        EXPECT_NEAR (engine->modWheel, 0.080645f, 1e-6f);
        EXPECT_NEAR (engine->brightness, -0.3f, 1e-6f);
        EXPECT_NEAR (engine->resonanceControllerFactor, 5.7037f, 1e-4f);
        EXPECT_NEAR (engine->pitchBendFactor, 0.8909f, 1e-4f);
    }

    // Other kinds change nothing.
    noteOn (*engine, 60);
    engine->handleMidiMessage (0xA0, 60, 0);
    engine->handleMidiMessage (0xC0, 3, 0);
    engine->handleMidiMessage (0xF8, 0, 0);
    EXPECT_EQ (engine->voices[0].note, 60);
}

TEST (NoteHandling, KeyZeroLooksLikeAFreeVoice)
{
    auto poly = makeEngine (48000.0f);
    noteOn (*poly, 50);
    noteOn (*poly, 0);
    // A note field of 0 looks free, so just the envelope tells that the key sounds.
    EXPECT_EQ (poly->voices[1].note, 0);
    EXPECT_GT (poly->voices[1].ampEnv.level, 0.0f);
    EXPECT_EQ (poly->voices[1].ampEnv.target, 2.0f);
    EXPECT_EQ (poly->lastNote, 0);

    // A note off of key 0 releases it (and every free voice).
    noteOff (*poly, 0);
    EXPECT_EQ (poly->voices[1].ampEnv.target, 0.0f);
    EXPECT_EQ (poly->voices[0].note, 50);

    auto mono = makeEngine (48000.0f, monoParameters());
    noteOn (*mono, 0);
    EXPECT_FALSE (mono->anyNoteHeld());
    noteOn (*mono, 62);
    EXPECT_EQ (notesOf (*mono), (std::vector<int>{62, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ (mono->voices[0].filterEnv.level, 0.0002f);
}
