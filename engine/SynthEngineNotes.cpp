/*
 * Turns MIDI messages into voice and controller state for renderBlock() and controlTick() to read.
 * handleMidiMessage() sorts by status; note messages end in noteOn() or noteOff(). With voiceCount
 * at 1, voice 0 sounds and a new key retunes it, the older keys waiting in the other voices' note
 * fields. With another count, findVoiceForNote() picks a voice and startVoice() loads it from the
 * parameter block.
 */
#include "engine/SynthEngine.h"

#include <cmath>

namespace
{
constexpr float semitoneRatio = 1.0594631f;
constexpr float lnTwoOverTwelve = 0.057762265f;
} // namespace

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
            // Squared, so light pressure acts gently: 127 gives about 1.61.
            channelPressure = (float) (data1 * data1) * 0.0001f;
            break;

        case 0xE0:
            // A factor on the period, hence the negative sign: the centre (64, 0) gives 1, and
            // full bend up (8191 steps) about 0.891, two semitones higher.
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

            // Frees the voices marked -1. The flag must already be false here, or noteOff() would
            // just mark them again.
            if (value < 64)
                noteOff (-1);

            break;

        case 74:
            // Controllers 74 and 75 write the same field, one upwards and one downwards, so the
            // last one received wins.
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

    // Checked outside the switch, so the number may also be one handled above. Value 0 gives a
    // factor of 1, value 127 gives 154 / 27, about 5.7.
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

        // A key that a voice already holds retriggers that voice instead of taking a second one.
        if (voice.note == note)
            return k;

        // Takes the quietest voice, passing over those whose target is still the 2 set by
        // startVoice(). If that rules out all eight, voice 0 is taken.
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
    // Runs from the top down so that each note is copied before it is overwritten; the oldest
    // entry, in voice 7, drops out. Voice 0 keeps its note until retuneMonoVoice() replaces it.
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

    // In the other modes the period stays where it is and controlTick() moves it towards the
    // target.
    if (glideMode == 0)
        voice.period = voice.targetPeriod;

    voice.cutoffFactor = sampleRate / (voice.targetPeriod * pi);

    // Velocity 0 comes from noteOff(), which has no velocity for the key it returns to; the cutoff
    // then stays as for velocity 64.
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
        // The lowest index is the newest key. Entries released earlier left a 0 behind and are
        // skipped.
        if (voices[k].note > 0)
        {
            // After a switch from poly mode the entry's voice may still sound its key; voice 0 plays that
            // key from now on, and nothing else would ever release the voice.
            const int note = voices[k].note;
            voices[k].note = 0;
            voices[k].release();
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

        // This gives voice 0 the held key's number, so the loop below no longer matches it and it
        // sounds on.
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

    // Must run before voice.note is set below, or mode 1 would count the new key itself as held.
    if (lastNote > 0 && (glideMode == 2 || (glideMode == 1 && anyNoteHeld())))
        interval = note - lastNote;

    // Starts at the previous note's pitch: 12 semitones up from lastNote doubles the target
    // period, an octave lower. A positive glideBend shortens the starting period.
    voice.period = std::pow (semitoneRatio, (float) interval - glideBend) * voice.targetPeriod;

    // Written as a negation so that a NaN also ends up at the minimum.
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
    // Added to the current level, so a voice taken while sounding does not drop to silence first.
    // From 0 it lifts the level past activeThreshold, without which the voice would not be
    // rendered.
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
    // Each voice index lengthens the period by about 0.2 percent, so voice 7 sits roughly a
    // quarter of a semitone below voice 0.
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
