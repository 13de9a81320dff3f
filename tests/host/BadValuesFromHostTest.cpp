// Values a broken host or automation source may send: for one block a parameter is not a number or
// infinite, then it is back at its default. Pyxo must play on as if nothing had happened.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr int blocksPerSecond = (int) (HostedPlugin::sampleRate / HostedPlugin::blockSize);
constexpr int badBlock = blocksPerSecond / 5;
constexpr int newNoteBlock = blocksPerSecond;
constexpr int numBlocks = blocksPerSecond * 3 / 2;

struct Performance
{
    std::vector<float> rms; // per block, over both channels
    bool finite = true;
};

// A held chord, then a new note after a second; before block badBlock the parameter at host index
// `parameterIndex` (none when negative) gets `badValue`, before the next one its default again.
Performance perform (int parameterIndex, float badValue)
{
    Performance performance;
    auto instance = HostedPlugin::create();
    if (instance == nullptr)
        return performance;

    instance->setRateAndBufferSizeDetails (HostedPlugin::sampleRate, HostedPlugin::blockSize);
    instance->prepareToPlay (HostedPlugin::sampleRate, HostedPlugin::blockSize);
    auto* parameter = parameterIndex >= 0 ? HostedPlugin::ownParameters (*instance)[parameterIndex] : nullptr;
    juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), HostedPlugin::blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        if (parameter != nullptr && block == badBlock)
            parameter->setValueNotifyingHost (badValue);
        if (parameter != nullptr && block == badBlock + 1)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        juce::MidiBuffer midi;
        if (block == 0)
            for (const auto note : {48, 55, 60, 64})
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
        if (block == newNoteBlock)
            midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 110), 0);

        buffer.clear();
        instance->processBlock (buffer, midi);

        double sumOfSquares = 0.0;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (channel, i);
                performance.finite = performance.finite && std::isfinite (sample);
                sumOfSquares += std::isfinite (sample) ? (double) sample * sample : 0.0;
            }
        }

        performance.rms.push_back ((float) std::sqrt (sumOfSquares / buffer.getNumChannels() / buffer.getNumSamples()));
    }

    return performance;
}

float decibelsOver (const Performance& performance, int first, int last)
{
    double sum = 0.0;
    for (int block = first; block < last; ++block)
        sum += (double) performance.rms[(size_t) block] * performance.rms[(size_t) block];
    return juce::Decibels::gainToDecibels ((float) std::sqrt (sum / (last - first)), -200.0f);
}
} // namespace

TEST (HostedPyxoBadValues, EveryParameterPlaysOnAfterOneBlockOfANonFiniteValue)
{
    const auto untouched = perform (-1, 0.0f);
    ASSERT_EQ (untouched.rms.size(), (size_t) numBlocks);

    // Held notes from half a second after the bad block, then the new note.
    const auto heldFrom = badBlock + blocksPerSecond / 2;
    const auto held = decibelsOver (untouched, heldFrom, newNoteBlock);
    const auto withNewNote = decibelsOver (untouched, newNoteBlock, numBlocks);
    ASSERT_GT (held, -30.0f);

    auto probe = HostedPlugin::create();
    ASSERT_NE (probe, nullptr);
    const auto parameters = HostedPlugin::ownParameters (*probe);
    ASSERT_EQ (parameters.size(), 29);

    constexpr float badValues[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity()};

    for (int index = 0; index < parameters.size(); ++index)
    {
        for (const auto badValue : badValues)
        {
            SCOPED_TRACE (testing::Message() << parameters[index]->getName (64) << " at " << badValue);
            const auto performance = perform (index, badValue);
            ASSERT_EQ (performance.rms.size(), (size_t) numBlocks);

            EXPECT_TRUE (performance.finite);
            EXPECT_NEAR (decibelsOver (performance, heldFrom, newNoteBlock), held, 3.0f) << "held notes";
            EXPECT_NEAR (decibelsOver (performance, newNoteBlock, numBlocks), withNewNote, 3.0f) << "a new note";
        }
    }
}
