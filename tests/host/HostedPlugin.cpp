/*
 * Opens the built VST3 bundle through JUCE's host classes, so that tests reach the plug-in across
 * the VST3 boundary. describe() scans the bundle, and create() makes an instance from that
 * description at the shared sample rate and block size. Failures are added to the running test and
 * also come back as an empty value or null, which the caller has to check. An instance must be
 * prepared before render() drives it.
 */
#include "HostedPlugin.h"

#include "tests/common/TestPlatform.h"

#include <gtest/gtest.h>

namespace HostedPlugin
{
juce::File bundle()
{
    return juce::File (PYXO_VST3_BUNDLE);
}

juce::PluginDescription describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, TestPlatform::vst3ModuleToOpen (bundle()).getFullPathName());

    // Two types in the bundle fail as well as none, because create() has no way to choose between
    // them.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "expected one plug-in in " << bundle().getFullPathName() << ", found " << found.size();
        return {};
    }

    return *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> create()
{
    juce::VST3PluginFormat format;
    juce::String error;
    // After a failed scan the description is empty, so one broken bundle can add two failures: the
    // count from describe() and the error below.
    auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "the host could not create an instance: " << error;

    return instance;
}

juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance)
{
    juce::Array<juce::AudioProcessorParameter*> own;

    for (auto* parameter : instance.getParameters())
    {
        const auto name = parameter->getName (128);

        // The match is by name, so a parameter of the plug-in itself with such a name would be
        // left out too.
        if (name == "Bypass" || name.startsWith ("MIDI CC"))
            continue;

        own.add (parameter);
    }

    return own;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : ownParameters (instance))
        if (parameter->getName (128) == name)
            return parameter;

    ADD_FAILURE() << "the host sees no parameter \"" << name << "\"";
    return nullptr;
}

Level render (juce::AudioPluginInstance& instance, int numBlocks, const juce::MidiBuffer& firstBlockMidi)
{
    const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    double sumOfSquares = 0.0;
    Level level;

    for (int block = 0; block < numBlocks; ++block)
    {
        juce::MidiBuffer midi;

        // Later blocks get no MIDI, so a note started here stays held until another call sends its
        // note-off.
        if (block == 0)
            midi = firstBlockMidi;

        // The buffer is reused; without this the last block's output would go in as input.
        buffer.clear();
        instance.processBlock (buffer, midi);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = buffer.getSample (channel, i);

                // One NaN would swallow the whole sum. The sample adds nothing to it but still
                // counts in the mean below.
                if (! std::isfinite (sample))
                {
                    level.finite = false;
                    continue;
                }

                sumOfSquares += (double) sample * sample;
                level.peak = juce::jmax (level.peak, std::abs (sample));
            }
        }
    }

    const auto count = (double) numBlocks * blockSize * numChannels;
    level.rms = count > 0 ? (float) std::sqrt (sumOfSquares / count) : 0.0f;
    return level;
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace HostedPlugin
