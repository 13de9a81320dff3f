/*
 * Keeps the newest stretch of audio in a ring, one channel per output channel, for a reader on
 * another thread. prepare sizes the ring and has to come first; until then write and readLatest
 * return without copying. write takes no lock, so it must not run at the same time as prepare.
 */
#include "processor/ScopeRingBuffer.h"

#include <algorithm>

void ScopeRingBuffer::prepare (int numChannels, double sampleRate)
{
    // One sample per frame of a second: 44100 Hz gives a ring of 44100.
    const auto newLength = (int) sampleRate;
    auto newBuffer = std::make_unique<juce::AudioBuffer<float>> (std::max (0, numChannels), std::max (0, newLength));
    newBuffer->clear();

    {
        const juce::SpinLock::ScopedLockType lock (bufferLock);
        std::swap (buffer, newBuffer);
        length = std::max (0, newLength);
        writePos.store (0);
    }
    // The old ring is freed here, outside the lock.
}

void ScopeRingBuffer::write (const juce::AudioBuffer<float>& block) noexcept
{
    if (buffer == nullptr || length <= 0)
        return;

    const auto numSamples = block.getNumSamples();
    if (numSamples <= 0)
        return;

    const auto start = writePos.load();

    // Of a block longer than the ring only its newest samples survive; write just those, where a
    // sample-by-sample write would have left them.
    const auto skipped = std::max (0, numSamples - length);
    const auto count = numSamples - skipped;
    // With a length of 100 and start at 90, 30 samples go 10 to the end and 20 to the front. The
    // sum is taken in long long so that it cannot overflow.
    const auto first = (int) (((long long) start + skipped) % length);
    const auto firstPart = std::min (count, length - first);
    const auto numChannels = std::min (block.getNumChannels(), buffer->getNumChannels());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto* source = block.getReadPointer (ch) + skipped;
        auto* ring = buffer->getWritePointer (ch);
        std::copy (source, source + firstPart, ring + first);
        std::copy (source + firstPart, source + count, ring);
    }

    writePos.store ((int) (((long long) start + numSamples) % length));
}

void ScopeRingBuffer::readLatest (int channel, float* destination, int count) const noexcept
{
    const juce::SpinLock::ScopedLockType lock (bufferLock);

    // On these exits the destination is left unwritten.
    if (buffer == nullptr || channel < 0 || channel >= buffer->getNumChannels() || count <= 0 || length <= 0)
        return;

    const auto n = std::min (count, length);
    const auto end = writePos.load();
    const auto start = end - n;
    const auto* ring = buffer->getReadPointer (channel);

    if (start >= 0)
    {
        std::copy (ring + start, ring + end, destination);
    }
    else
    {
        // The range wraps: with length 100, end 30 and n 50, start is -20, so samples 80 to 99
        // come first and 0 to 29 follow at destination + 20.
        std::copy (ring + length + start, ring + length, destination);
        std::copy (ring, ring + end, destination - start);
    }
}
