#pragma once

#include "engine/SynthEngine.h"
#include "presets/PresetManager.h"
#include "processor/FactoryPreset.h"
#include "processor/ParamIds.h"
#include "processor/ScopeRingBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

class PyxoAudioProcessor : public juce::AudioProcessor, public juce::ValueTree::Listener
{
public:
    PyxoAudioProcessor();
    ~PyxoAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    // Data that fails a check, or that lacks the state element, returns early and leaves the
    // current state as it was. Accepted data replaces the whole tree, which also triggers
    // valueTreeRedirected.
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& newTree) override;

    juce::AudioProcessorValueTreeState apvts;
    ScopeRingBuffer scopeBuffer;

    // Set by the state listener, state loads and prepareToPlay; the next block maps every parameter.
    std::atomic<bool> parametersChanged{false};
    // Set when the state tree was replaced; the next block resets the voices first.
    std::atomic<bool> resetRequested{false};

    std::vector<FactoryPreset> factoryPresets;
    // The last program number received; recorded only, nothing loads from it.
    int currentProgram = 0;
    // Declared after apvts and factoryPresets, which it is built from, so it is destroyed before
    // them. Its stateLock is used by both state methods, so the pointer must not be null when the
    // host calls them.
    std::unique_ptr<Service::PresetManager> presetManager;

    SynthEngine engine;

    // These pointers do not own anything: the parameters belong to the processor and live as long
    // as it does. The constructor fills them once, so reading a value later needs no search by id.
    juce::AudioParameterFloat* oscMixParam = nullptr;
    juce::AudioParameterFloat* oscTuneParam = nullptr;
    juce::AudioParameterFloat* oscFineParam = nullptr;
    juce::AudioParameterChoice* glideModeParam = nullptr;
    juce::AudioParameterFloat* glideRateParam = nullptr;
    juce::AudioParameterFloat* glideBendParam = nullptr;
    juce::AudioParameterFloat* filterFreqParam = nullptr;
    juce::AudioParameterChoice* filterTypeParam = nullptr;
    juce::AudioParameterFloat* filterResoParam = nullptr;
    juce::AudioParameterFloat* filterEnvParam = nullptr;
    juce::AudioParameterFloat* filterLFOParam = nullptr;
    juce::AudioParameterFloat* filterVelocityParam = nullptr;
    juce::AudioParameterFloat* filterAttackParam = nullptr;
    juce::AudioParameterFloat* filterDecayParam = nullptr;
    juce::AudioParameterFloat* filterSustainParam = nullptr;
    juce::AudioParameterFloat* filterReleaseParam = nullptr;
    juce::AudioParameterFloat* envAttackParam = nullptr;
    juce::AudioParameterFloat* envDecayParam = nullptr;
    juce::AudioParameterFloat* envSustainParam = nullptr;
    juce::AudioParameterFloat* envReleaseParam = nullptr;
    // Holds a position and not a frequency: lfoRateValueToText shows exp(7 * value - 4), so 0
    // reads as 0.018 Hz and 1 as 20.086 Hz.
    juce::AudioParameterFloat* lfoRateParam = nullptr;
    juce::AudioParameterChoice* lfoWaveformParam = nullptr;
    juce::AudioParameterFloat* vibratoParam = nullptr;
    juce::AudioParameterFloat* noiseParam = nullptr;
    juce::AudioParameterFloat* octaveParam = nullptr;
    juce::AudioParameterFloat* tuningParam = nullptr;
    juce::AudioParameterFloat* outputLevelParam = nullptr;
    juce::AudioParameterChoice* polyModeParam = nullptr;
    juce::AudioParameterFloat* driveAmountParam = nullptr;

    // Maps all 29 parameter values into the engine's parameter block (audio thread).
    void updateParameters() noexcept;

    // True when any parameter's value differs from the one the last mapping read (audio thread).
    bool parameterValuesMoved() const noexcept;

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void createFactoryPresets();
    void beginBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void renderWithMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;

    // A float parameter's value in its own units. A host can send a value that is not a number, which a
    // float parameter keeps as it is; while it does, the last usable value stands in, so the engine never
    // sees one. (A choice parameter rounds any value to one of its items.)
    float usableValue (const juce::AudioParameterFloat& parameter) noexcept;

    // Every parameter by its host index, and the normalised values that the last mapping read. Host
    // automation, knobs and state loads all land in the parameters' atomic values, so comparing them at
    // the start of a block catches a change from any thread, without a lock or a message loop.
    static constexpr auto numParameters = std::tuple_size_v<decltype (ParamIds::all)>;
    std::array<juce::RangedAudioParameter*, numParameters> allParameters{};
    std::array<std::uint32_t, numParameters> mappedValues{};
    bool mappedOnce = false;

    // The last usable value of each float parameter in its own units, by host index; the defaults at first.
    std::array<float, numParameters> usableValues{};

    // The last block went through processBlockBypassed (audio thread only).
    bool bypassed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PyxoAudioProcessor)
};
