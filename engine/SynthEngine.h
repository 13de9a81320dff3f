#pragma once

#include "engine/OutputGuard.h"
#include "engine/SynthVoice.h"

#include <cstdint>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

// The eight-voice synthesizer. A plain class driven by the processor on the audio thread: the processor
// writes the parameter block (the first group of fields) and calls handleMidiMessage() and renderBlock()
// in turn; setSampleRate() and reset() come only while no block is being rendered.
//
// Units: periods in samples, cutoff offsets and modulation depths in natural-log units, amplitude-envelope
// coefficients per sample, filter-envelope, glide and LFO steps per control tick of controlPeriod samples.
// Nothing here allocates after construction.
class SynthEngine
{
public:
    static constexpr int numVoices = 8;
    static constexpr float twoPi = 6.2831855f;
    static constexpr float pi = 3.1415927f;
    static constexpr float minimumPeriod = 6.0f;
    static constexpr float maximumFoldedPeriod = 1.0e30f;

    //==============================================================================
    // Parameter block, written by the processor's parameter mapping.
    float osc2PeriodRatio = 0.0f;
    float basePeriod = 0.0f;
    float osc2Mix = 0.0f;
    float noiseLevel = 0.0f;
    float amplitudePerVelocity = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;
    float ampAttackCoef = 0.0f;
    float ampDecayCoef = 0.0f;
    float ampSustain = 0.0f;
    float ampReleaseCoef = 0.0f;
    int voiceCount = 0;
    float velocitySensitivity = 0.0f;
    bool velocityIgnored = false;
    int controlPeriod = 0;
    float lfoIncrement = 0.0f;
    float unisonVibrato = 0.0f;
    float osc2Vibrato = 0.0f;
    int glideMode = 0;
    float glideCoef = 0.0f;
    float glideBend = 0.0f;
    float cutoffBase = 0.0f;
    float resonance = 0.0f;
    float filterLfoAmount = 0.0f;
    int filterType = 0;
    float drive = 0.0f;
    int lfoWaveform = 0;
    float filterAttackCoef = 0.0f;
    float filterDecayCoef = 0.0f;
    float filterSustain = 0.0f;
    float filterReleaseCoef = 0.0f;
    float filterEnvAmount = 0.0f;

    //==============================================================================
    // The engine's own state.
    std::uint8_t resonanceController = 0;
    int controlCountdown = 0;
    float lfoPhase = 0.0f;
    float modWheel = 0.0f;
    float resonanceControllerFactor = 0.0f;
    float channelPressure = 0.0f;
    float brightness = 0.0f;
    float filterModulation = 0.0f;
    float pitchBendFactor = 0.0f;
    float sampleRate = 0.0f;
    SynthVoice voices[numVoices];
    juce::Random noiseGenerator;
    float noiseState = 0.0f;
    bool sustainPedal = false;
    int lastNote = 0;
    int preparedFilterType = 0;

    // The noise generator is stepped in line when that was found to match juce::Random exactly; set at
    // construction.
    bool noiseStepInline = false;

    //==============================================================================
    SynthEngine();
    ~SynthEngine() = default;

    // Stores the rate and prepares the voice filters for it (without resetting them first).
    void setSampleRate (double newSampleRate);

    // Gives every voice filter the ladder mode of filterType (anything but 1 or 2 is low-pass) and the
    // engine's sample rate, for one channel.
    void prepareVoiceFilters (bool resetFirst);

    // Silences every voice and clears the controller, glide and LFO state. The parameter block and the
    // noise source are kept; the output gain jumps to its target.
    void reset();

    // Takes one MIDI message of up to three bytes (absent data bytes are 0). Any channel.
    void handleMidiMessage (int status, int data1, int data2) noexcept;

    // Renders numSamples samples, replacing what the buffers held. With a null right pointer the output is
    // mono: the average of the left and right sums. Each channel then goes through guardOutputBuffer().
    void renderBlock (float* left, float* right, int numSamples) noexcept;

    // Called at the start of every sample; updates the modulation on every controlPeriod-th call.
    void controlTick() noexcept;

    //==============================================================================
    // Note handling, used by handleMidiMessage().
    void handleController (int controller, int value) noexcept;
    void noteOn (int note, int velocity) noexcept;
    int findVoiceForNote (int note) const noexcept;
    void pushMonoNote() noexcept;
    void retuneMonoVoice (int note, int velocity) noexcept;
    int popMonoNote() noexcept;
    void noteOff (int note) noexcept;
    void startVoice (int voiceIndex, int note, int velocity) noexcept;
    float noteToPeriod (int voiceIndex, int note) const noexcept;
    bool anyNoteHeld() const noexcept;

    // Sets the bank's period from the voice's period and the pitch bend, then every oscillator's
    // period and increment.
    void tuneOscillators (SynthVoice& voice) const noexcept;

private:
    // Renders one span between control ticks, without the output guard; true when a voice sounded.
    bool renderSpan (float* left, float* right, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE (SynthEngine)
};
