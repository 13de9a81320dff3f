/*
 * Wraps the processor for tests: parameters are found by ID and converted between their own units
 * and the normalised 0 to 1 range, MIDI events are gathered into a buffer, and a block is rendered
 * on the calling thread. The fixture hands each test a processor that is already prepared.
 */
#pragma once

#include "processor/ParamIds.h"
#include "processor/PyxoAudioProcessor.h"

#include <gtest/gtest.h>

// Helpers shared by the processor tests: parameters are set and read in their own units.
inline juce::RangedAudioParameter& parameterOf (PyxoAudioProcessor& processor, const juce::ParameterID& id)
{
    auto* parameter = processor.apvts.getParameter (id.getParamID());
    // A wrong ID throws here, so the test fails with the ID in its message instead of crashing on
    // a null pointer.
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.getParamID().toStdString());
    return *parameter;
}

inline void setParameter (PyxoAudioProcessor& processor, const juce::ParameterID& id, float value)
{
    auto& parameter = parameterOf (processor, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

inline float parameterValue (PyxoAudioProcessor& processor, const juce::ParameterID& id)
{
    auto& parameter = parameterOf (processor, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline juce::MidiBuffer midiOf (std::initializer_list<std::pair<juce::MidiMessage, int>> events)
{
    juce::MidiBuffer midi;
    for (const auto& [message, position] : events)
        midi.addEvent (message, position);
    return midi;
}

// Renders one block; returns the buffer.
inline juce::AudioBuffer<float> renderBlock (PyxoAudioProcessor& processor, int numSamples, juce::MidiBuffer midi = {})
{
    // JUCE leaves these samples uninitialised, so the result means something only where
    // processBlock writes.
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), numSamples);
    processor.processBlock (buffer, midi);
    return buffer;
}

inline bool anyVoiceActive (const SynthEngine& engine)
{
    // A voice whose envelope level is at or below 0.0001 counts as silent.
    for (const auto& voice : engine.voices)
        if (voice.ampEnv.level > 1.0e-4f)
            return true;
    return false;
}

struct PreparedProcessor : ::testing::Test
{
    PyxoAudioProcessor processor;

    void SetUp() override { processor.prepareToPlay (44100.0, 512); }
};
