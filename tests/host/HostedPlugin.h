#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads the built Pyxo.vst3 bundle the way a VST3 host does and drives the instances it creates.
namespace HostedPlugin
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The bundle that the build tree holds.
juce::File bundle();

// The description that JUCE's VST3 host reads from the bundle; empty when it holds no plug-in.
juce::PluginDescription describe();

// A new instance, not yet prepared; null (with the reason added to the test's failure) when loading fails.
std::unique_ptr<juce::AudioPluginInstance> create();

// The plug-in's own parameters in host order: those that the VST3 wrapper adds ("Bypass" and the
// "MIDI CC" proxies) come after them and are left out.
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance);

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

struct Level
{
    float rms = 0.0f;
    float peak = 0.0f;
    bool finite = true;
};

// Renders blocks into a scratch buffer; the MIDI messages go into the first block at their sample
// positions. Returns the level over all channels of all rendered blocks.
Level render (juce::AudioPluginInstance& instance, int numBlocks, const juce::MidiBuffer& firstBlockMidi = {});

// Runs the host's message loop, so that JUCE's timers and asynchronous updates get their turn.
void pumpMessages (int milliseconds);
} // namespace HostedPlugin
