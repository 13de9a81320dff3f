/*
 * Checks a ring that keeps recent samples for each channel. prepare sizes it to one second at the
 * given rate, write copies a block in at writePos and wraps at the end, and readLatest copies out
 * the newest samples, oldest first. The test signals are ramps, so a sample's value tells which
 * block and position it came from. The last test follows the ring through the processor.
 */
#include "ProcessorFixture.h"
#include "processor/ScopeRingBuffer.h"

#include <numeric>
#include <vector>

namespace
{
// A block of one or more channels whose samples count up from `first` (channel c adds 1000 × c).
juce::AudioBuffer<float> rampBlock (int numChannels, int numSamples, float first)
{
    juce::AudioBuffer<float> block (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            block.setSample (ch, i, first + (float) i + 1000.0f * (float) ch);
    return block;
}

std::vector<float> ringContents (const ScopeRingBuffer& ring, int channel)
{
    // Returns storage order, so index 0 is the start of the ring and not the oldest sample. The
    // ring must have been prepared, as its buffer is null before.
    const auto* data = ring.buffer->getReadPointer (channel);
    return {data, data + ring.length};
}
} // namespace

TEST (ScopeRingBuffer, WrapsAtTheEnd)
{
    ScopeRingBuffer ring;
    ring.prepare (2, 44100.0);
    ASSERT_EQ (ring.length, 44100);
    ASSERT_EQ (ring.buffer->getNumChannels(), 2);

    // These values stay negative in both channels, so they cannot be mistaken for the second
    // block. 100 places remain before the end.
    ring.write (rampBlock (2, 44000, -50000.0f));
    ASSERT_EQ (ring.writePos.load(), 44000);

    ring.write (rampBlock (2, 200, 1.0f));
    // 44000 + 200 - 44100 = 100.
    EXPECT_EQ (ring.writePos.load(), 100);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto contents = ringContents (ring, ch);
        const auto offset = 1000.0f * (float) ch;
        // The first 100 samples fill places 44000 to 44099, and samples 101 to 200 continue from
        // place 0.
        EXPECT_EQ (contents[44000], 1.0f + offset);
        EXPECT_EQ (contents[44099], 100.0f + offset);
        EXPECT_EQ (contents[0], 101.0f + offset);
        EXPECT_EQ (contents[99], 200.0f + offset);
        EXPECT_EQ (contents[100], -49900.0f + offset); // untouched by the second block
    }
}

TEST (ScopeRingBuffer, EndsExactlyAtTheEnd)
{
    ScopeRingBuffer ring;
    ring.prepare (1, 1000.0);
    ring.write (rampBlock (1, 600, 0.0f));
    ring.write (rampBlock (1, 400, 600.0f));
    // 600 + 400 fills the ring exactly, so the position has to return to 0; 1000 would lie outside
    // the ring.
    EXPECT_EQ (ring.writePos.load(), 0);

    const auto contents = ringContents (ring, 0);
    std::vector<float> expected (1000);
    std::iota (expected.begin(), expected.end(), 0.0f);
    EXPECT_EQ (contents, expected);
}

TEST (ScopeRingBuffer, MatchesSampleBySampleWrites)
{
    struct Case
    {
        int length, start, blockSize;
    };
    // Blocks shorter, as long as and longer than the ring, from various write positions.
    const Case cases[] = {{10, 0, 3}, {10, 7, 3}, {10, 9, 10}, {10, 3, 25}, {10, 0, 20}, {7, 6, 100}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.length << "/" << c.start << "/" << c.blockSize);
        ScopeRingBuffer ring;
        ring.prepare (2, (double) c.length);
        // Writing start samples moves writePos to where the case begins.
        ring.write (rampBlock (2, c.start, -100.0f));

        // The model starts from the ring's present contents, so places that the block must leave
        // alone are compared too.
        std::vector<float> expected = ringContents (ring, 1);
        auto position = c.start % c.length;
        const auto block = rampBlock (2, c.blockSize, 1.0f);
        // Writes one sample at a time as the reference. For length 10, start 3 and block 25, the
        // last value 25 lands at place 7, the position ends at 8, and only values 16 to 25
        // survive.
        for (int i = 0; i < c.blockSize; ++i)
        {
            expected[(size_t) position] = block.getSample (1, i);
            position = (position + 1) % c.length;
        }

        ring.write (block);
        EXPECT_EQ (ringContents (ring, 1), expected);
        EXPECT_EQ (ring.writePos.load(), position);
    }
}

TEST (ScopeRingBuffer, ExtraBlockChannelsAreIgnored)
{
    ScopeRingBuffer ring;
    ring.prepare (1, 100.0);
    ring.write (rampBlock (3, 10, 1.0f));
    EXPECT_EQ (ring.buffer->getNumChannels(), 1);
    // Channel 0 of the block counts 1 to 10, so its tenth sample is 10, without the offset of the
    // other channels.
    EXPECT_EQ (ringContents (ring, 0)[9], 10.0f);
    EXPECT_EQ (ring.writePos.load(), 10);
}

TEST (ScopeRingBuffer, ReadLatestAcrossTheWrap)
{
    ScopeRingBuffer ring;
    ring.prepare (2, 44100.0);
    ring.write (rampBlock (2, 44100, 0.0f));
    // The full ring left the position at 0, so values 44100 to 44199 now replace the oldest
    // hundred and the ramp continues across the seam.
    ring.write (rampBlock (2, 100, 44100.0f));
    ASSERT_EQ (ring.writePos.load(), 100);

    std::vector<float> destination (256, -1.0f);
    ring.readLatest (1, destination.data(), 256);

    // The last 156 samples of the ring (43944 up to its end), then samples 0 to 99.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (destination[(size_t) i], 43944.0f + (float) i + 1000.0f) << i;
}

TEST (ScopeRingBuffer, ReadLatestLimitsAndMissingRing)
{
    ScopeRingBuffer ring;
    std::vector<float> destination (20, -1.0f);

    ring.readLatest (0, destination.data(), 20); // before any prepare
    EXPECT_EQ (destination, std::vector<float> (20, -1.0f));

    ring.prepare (1, 8.0);
    ring.readLatest (0, destination.data(), 20); // a new ring is silent
    EXPECT_EQ (std::vector<float> (destination.begin(), destination.begin() + 8), std::vector<float> (8, 0.0f));
    // The -1 marks places that were never written: 20 samples were requested, but the ring holds
    // 8.
    EXPECT_EQ (destination[8], -1.0f);

    ring.write (rampBlock (1, 5, 1.0f));
    std::fill (destination.begin(), destination.end(), -1.0f);
    ring.readLatest (0, destination.data(), 20); // more than the ring holds: length samples, oldest first
    // After five writes the position is 5, so reading starts with the silent places 5 to 7 and
    // goes on with places 0 to 4.
    const std::vector<float> expected{0, 0, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ (std::vector<float> (destination.begin(), destination.begin() + 8), expected);
    EXPECT_EQ (destination[8], -1.0f);

    std::fill (destination.begin(), destination.end(), -1.0f);
    ring.readLatest (1, destination.data(), 20); // a channel the ring does not have
    EXPECT_EQ (destination, std::vector<float> (20, -1.0f));
}

TEST (ScopeRingBuffer, ProcessorPreparesOneSecondPerOutputChannel)
{
    PyxoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (processor.scopeBuffer.length, 48000);
    EXPECT_EQ (processor.scopeBuffer.buffer->getNumChannels(), 2);

    // 300 samples exceed the prepared 256, and all of them still reach the ring.
    renderBlock (processor, 300);
    EXPECT_EQ (processor.scopeBuffer.writePos.load(), 300);
    renderBlock (processor, 0);
    EXPECT_EQ (processor.scopeBuffer.writePos.load(), 300);

    processor.releaseResources();
    // Releasing resources leaves the ring and its position in place.
    EXPECT_EQ (processor.scopeBuffer.writePos.load(), 300);

    PyxoAudioProcessor mono;
    // The bus layout must be set first, because prepareToPlay takes the ring's channel count from
    // it.
    ASSERT_TRUE (mono.setBusesLayout ({{}, {juce::AudioChannelSet::mono()}}));
    mono.prepareToPlay (44100.0, 256);
    EXPECT_EQ (mono.scopeBuffer.buffer->getNumChannels(), 1);
    EXPECT_EQ (mono.scopeBuffer.writePos.load(), 0);
}
