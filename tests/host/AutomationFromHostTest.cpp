// Host automation met from outside: the host's parameter changes travel in the blocks' parameter
// queues, and nothing here runs the host's message loop.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
using Block = juce::AudioBuffer<float>;

// One automation point: before block `block`, the host sets `parameter` to the normalised `value`.
struct Point
{
    int block;
    const char* parameter;
    float value;
};

// Renders blocks one by one, with a chord in the first block and the automation applied as a host
// does: through the parameter objects, right before the block it belongs to.
class Performance
{
public:
    explicit Performance (bool offline)
        : instance (HostedPlugin::create())
    {
        if (instance == nullptr)
            return;

        instance->setNonRealtime (offline);
        instance->setRateAndBufferSizeDetails (HostedPlugin::sampleRate, HostedPlugin::blockSize);
        instance->prepareToPlay (HostedPlugin::sampleRate, HostedPlugin::blockSize);
    }

    bool isLoaded() const noexcept { return instance != nullptr; }

    std::vector<Block> play (int numBlocks, const std::vector<Point>& automation)
    {
        std::vector<Block> blocks;
        const auto numChannels = instance->getTotalNumOutputChannels();

        for (int b = 0; b < numBlocks; ++b)
        {
            for (const auto& point : automation)
                if (point.block == b)
                    if (auto* parameter = HostedPlugin::findParameter (*instance, point.parameter))
                        parameter->setValueNotifyingHost (point.value);

            juce::MidiBuffer midi;
            if (b == 0)
                for (const auto note : {48, 55, 60, 64})
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            if (b == numBlocks / 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, 55), 100);

            Block block (numChannels, HostedPlugin::blockSize);
            block.clear();
            instance->processBlock (block, midi);
            blocks.push_back (block);
        }

        return blocks;
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

bool identical (const Block& a, const Block& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

// The first block in which the two renders differ; -1 when they never do.
int firstDifferingBlock (const std::vector<Block>& a, const std::vector<Block>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (! identical (a[i], b[i]))
            return (int) i;

    return -1;
}
} // namespace

TEST (HostedPyxoAutomation, AChangeBeforeABlockIsHeardInThatBlock)
{
    // Parameters that sounding voices follow at once, at several moments of the performance.
    const Point changes[] = {
        {3, "Output Level", 0.3f}, {6, "Output Level", 1.0f}, {9, "Filter Freq", 0.4f},
        {4, "Filter Type", 1.0f},  {7, "Drive", 0.8f},        {5, "Vibrato", 0.9f},
    };

    constexpr int numBlocks = 12;
    Performance reference (false);
    ASSERT_TRUE (reference.isLoaded());
    const auto unchanged = reference.play (numBlocks, {});

    for (const auto& change : changes)
    {
        SCOPED_TRACE (testing::Message() << change.parameter << " before block " << change.block);
        Performance automated (false);
        ASSERT_TRUE (automated.isLoaded());

        EXPECT_EQ (firstDifferingBlock (automated.play (numBlocks, {change}), unchanged), change.block);
    }
}

TEST (HostedPyxoAutomation, RendersAnAutomatedPerformanceOfflineExactlyAsInRealTime)
{
    const std::vector<Point> automation = {
        {2, "Output Level", 0.5f},  {5, "Filter Freq", 0.3f},  {5, "Filter Reso", 0.6f}, {8, "LFO Rate", 0.2f},
        {8, "Filter LFO", 0.7f},    {11, "Filter Type", 0.5f}, {13, "Vibrato", 0.9f},    {16, "Env Release", 0.0f},
        {18, "Output Level", 0.9f}, {21, "Drive", 0.4f},       {24, "Osc Mix", 0.6f},
    };

    constexpr int numBlocks = 30;
    Performance realtime (false), offline (true), still (false);
    ASSERT_TRUE (realtime.isLoaded() && offline.isLoaded() && still.isLoaded());

    const auto heard = realtime.play (numBlocks, automation);
    const auto bounced = offline.play (numBlocks, automation);

    EXPECT_EQ (firstDifferingBlock (heard, bounced), -1);

    // The automation is audible, so the comparison means something.
    EXPECT_EQ (firstDifferingBlock (heard, still.play (numBlocks, {})), 2);
}
