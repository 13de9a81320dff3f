#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

// The last second of output for the editor's oscilloscope. The audio thread writes without a lock and
// publishes writePos after each block; prepare and readLatest exclude each other through bufferLock.
struct ScopeRingBuffer
{
    std::unique_ptr<juce::AudioBuffer<float>> buffer;
    int length = 0;
    std::atomic<int> writePos{0};
    juce::SpinLock bufferLock;

    void prepare (int numChannels, double sampleRate);
    void write (const juce::AudioBuffer<float>& block) noexcept;
    void readLatest (int channel, float* destination, int count) const noexcept;
};
