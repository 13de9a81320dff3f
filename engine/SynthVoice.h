#pragma once

#include "engine/Envelope.h"
#include "engine/OscillatorBank.h"
#include "engine/SawOscillator.h"
#include "engine/VoiceLadderFilter.h"

// One of the engine's eight voices. A plain record: the engine drives it and reads its fields directly.
//
// note: 0 free, -1 released while the sustain pedal holds it, otherwise the MIDI key it plays. In mono
// mode the note fields of voices 1..7 are the note stack. A voice is active (rendered) while the level
// of its amplitude envelope is above activeThreshold, independently of its note.
class SynthVoice
{
public:
    static constexpr float activeThreshold = 0.0001f;

    int note = 0;
    float period = 0.0f;
    float panLeft = 0.0f;
    float panRight = 0.0f;
    float targetPeriod = 0.0f;
    float glideCoef = 0.0f;
    float cutoffFactor = 0.0f;
    float resonance = 0.0f;
    float pitchBendFactor = 0.0f;
    float filterEnvAmount = 0.0f;
    float drive = 0.0f;
    OscillatorBank oscillators;
    SawOscillator osc2;
    Envelope ampEnv;
    Envelope filterEnv;
    VoiceLadderFilter filter;

    SynthVoice() = default;

    bool isActive() const noexcept { return ampEnv.level > activeThreshold; }

    // Silences the voice at once, without a release. Periods, amplitudes and coefficients are kept.
    void reset() noexcept;

    // Equal-power pan from the note, higher notes to the right, spread limited to about +-7 semitones
    // around middle C.
    void updatePanFromNote() noexcept;

    // Puts both envelopes into their release stage.
    void release() noexcept
    {
        ampEnv.release();
        filterEnv.release();
    }

    JUCE_DECLARE_NON_COPYABLE (SynthVoice)
};
