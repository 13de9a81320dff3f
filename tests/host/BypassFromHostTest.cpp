// Bypass met from outside: the host bypasses Pyxo through the VST3 bypass parameter (JUCE's host sets it
// when it is asked to process a block bypassed) while a musician plays on.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
// The cast drops the fraction, so a second here can be slightly shorter than a real one. Steps and
// measured ranges both go through this figure, so they still line up with each other.
constexpr int blocksPerSecond = (int) (HostedPlugin::sampleRate / HostedPlugin::blockSize);

int blockAt (double seconds)
{
    return (int) (seconds * blocksPerSecond);
}

// What happens before one block: MIDI at its first sample, and whether the host bypasses the block.
struct Step
{
    double seconds;
    enum Kind
    {
        keysDown,
        keysUp,
        pedalDown,
        pedalUp,
        bypassOn,
        bypassOff
    } kind;
    // Empty for pedal and bypass steps, which then add no notes. Only keysDown and keysUp may
    // carry keys: perform() turns the keys of any other kind into note-offs.
    std::vector<int> keys = {};
};

struct BlockLevel
{
    float peak = 0.0f;
    float onset = 0.0f; // the peak of the block's first millisecond
    bool bypassed = false;
    bool finite = true;
};

// Plays the steps block by block; returns the level of every block.
std::vector<BlockLevel> perform (juce::AudioPluginInstance& instance, const std::vector<Step>& steps, double seconds)
{
    instance.setRateAndBufferSizeDetails (HostedPlugin::sampleRate, HostedPlugin::blockSize);
    instance.prepareToPlay (HostedPlugin::sampleRate, HostedPlugin::blockSize);

    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), HostedPlugin::blockSize);
    std::vector<BlockLevel> levels;
    // Holds from block to block until a step of the opposite kind changes it.
    auto bypassed = false;

    for (int block = 0; block < blockAt (seconds); ++block)
    {
        juce::MidiBuffer midi;

        // The list is scanned for each block, so steps need no sorting by time. Steps that fall in
        // the same block apply in list order, and the last bypass step among them decides.
        for (const auto& step : steps)
        {
            if (blockAt (step.seconds) != block)
                continue;

            for (const auto key : step.keys)
                midi.addEvent (step.kind == Step::keysDown ? juce::MidiMessage::noteOn (1, key, (juce::uint8) 60)
                                                           : juce::MidiMessage::noteOff (1, key),
                               0);

            // Controller 64 is the sustain pedal; 127 is fully down and 0 is up.
            if (step.kind == Step::pedalDown || step.kind == Step::pedalUp)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, step.kind == Step::pedalDown ? 127 : 0), 0);
            // Only the flag changes here. Rendering follows the loop, so the switch covers the
            // whole block that the step falls in.
            if (step.kind == Step::bypassOn || step.kind == Step::bypassOff)
                bypassed = step.kind == Step::bypassOn;
        }

        // The buffer is reused, so without this the previous block's output would go in as this
        // block's input.
        buffer.clear();

        // Both calls get the MIDI, so keys and pedal keep moving during a bypass.
        if (bypassed)
            instance.processBlockBypassed (buffer, midi);
        else
            instance.processBlock (buffer, midi);

        BlockLevel level;
        level.bypassed = bypassed;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (channel, i);
                // Kept apart from the peak because std::max (peak, NaN) returns the old peak,
                // which would hide a NaN sample.
                level.finite = level.finite && std::isfinite (sample);
                level.peak = std::max (level.peak, std::abs (sample));
                if (i < (int) (HostedPlugin::sampleRate / 1000.0))
                    level.onset = std::max (level.onset, std::abs (sample));
            }
        }

        levels.push_back (level);
    }

    return levels;
}

// Covers the blocks from first up to but not including last, clamped to those rendered. An empty
// range gives 0, which passes any upper limit, so callers must pick a range that holds blocks.
float peakOf (const std::vector<BlockLevel>& levels, int first, int last)
{
    auto peak = 0.0f;
    for (int block = std::max (0, first); block < std::min (last, (int) levels.size()); ++block)
        peak = std::max (peak, levels[(size_t) block].peak);
    return peak;
}

// Below -100 dB: what a silent instrument gives.
constexpr float silence = 1.0e-5f;

const std::vector<int> chord = {48, 55, 60, 64};
} // namespace

TEST (HostedPyxoBypass, NoChordSoundsOnAfterABypassAndNothingJumpsWhenItEnds)
{
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        double allUp; // when the last key or the pedal went up
    };

    // Each case has a single bypass span, which the search for its first and last block relies on,
    // and ends with keys and pedal up and the bypass off.
    const Case cases[] = {
        {"keys released while bypassed",
         {{0.0, Step::keysDown, chord}, {0.5, Step::bypassOn}, {0.8, Step::keysUp, chord}, {1.3, Step::bypassOff}},
         0.8},
        {"pedal released while bypassed",
         {{0.0, Step::pedalDown},
          {0.05, Step::keysDown, chord},
          {0.3, Step::keysUp, chord},
          {0.5, Step::bypassOn},
          {0.8, Step::pedalUp},
          {1.3, Step::bypassOff}},
         0.8},
        {"keys held across the bypass, released after it",
         {{0.0, Step::keysDown, chord}, {0.5, Step::bypassOn}, {1.3, Step::bypassOff}, {1.8, Step::keysUp, chord}},
         1.8},
        {"a note played and released while bypassed",
         {{0.2, Step::bypassOn}, {0.4, Step::keysDown, {67}}, {0.7, Step::keysUp, {67}}, {1.3, Step::bypassOff}},
         0.7},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto instance = HostedPlugin::create();
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (instance->getBypassParameter(), nullptr);

        const auto levels = perform (*instance, c.steps, 4.0);
        auto firstBypassed = -1, lastBypassed = -1;
        for (int block = 0; block < (int) levels.size(); ++block)
        {
            EXPECT_TRUE (levels[(size_t) block].finite) << "block " << block;

            if (levels[(size_t) block].bypassed)
            {
                // Compared exactly, with no tolerance: even a faint release tail in a bypassed
                // block fails.
                EXPECT_EQ (levels[(size_t) block].peak, 0.0f) << "bypassed block " << block;
                firstBypassed = firstBypassed < 0 ? block : firstBypassed;
                lastBypassed = block;
            }
        }

        // Rejects -1, when no block was bypassed, and 0, when no block would be left to measure
        // the level before the bypass.
        ASSERT_GT (firstBypassed, 0);
        const auto before = peakOf (levels, 0, firstBypassed);
        const auto after = peakOf (levels, lastBypassed + 1, lastBypassed + 1 + blockAt (0.2));
        // Leaves the release one second to fade, and starts no earlier than the end of the bypass.
        // With keys up at 1.8 s, it measures from 2.8 s to the end at 4 s.
        const auto end = peakOf (levels, std::max (lastBypassed + 1, blockAt (c.allUp + 1.0)), (int) levels.size());

        // No louder than before, by more than the beating of the unison voices.
        EXPECT_LE (after, before * 1.12f + silence) << "before " << before;
        EXPECT_LT (end, silence);

        // A chord that comes back rises from silence instead of starting mid-waveform.
        const auto onset = levels[(size_t) lastBypassed + 1].onset;
        // Five percent is about 26 dB down: with a peak of 0.4 before the bypass, the first
        // millisecond may reach about 0.02.
        EXPECT_LE (onset, before * 0.05f + silence);
    }
}

TEST (HostedPyxoBypass, RandomPerformancesWithBypassesEndInSilence)
{
    // Fixed seeds repeat the same performances on each run, so a failing seed can be replayed.
    for (int seed = 1; seed <= 12; ++seed)
    {
        SCOPED_TRACE (testing::Message() << "seed " << seed);
        juce::Random random (seed);
        std::vector<Step> steps;
        std::vector<int> held;

        for (auto seconds = 0.0; seconds < 3.0; seconds += 0.02 + random.nextDouble() * 0.2)
        {
            // Of six equally likely draws, two press a key, one releases a key, one moves the
            // pedal and two switch the bypass. A switch may repeat the current state.
            switch (random.nextInt (6))
            {
                case 0:
                case 1:
                {
                    const auto key = 40 + random.nextInt (40);
                    steps.push_back ({seconds, Step::keysDown, {key}});
                    // A key can be drawn again while held. It is then listed twice and gets a
                    // note-off for each press.
                    held.push_back (key);
                    break;
                }
                case 2:
                    if (! held.empty())
                    {
                        const auto which = (size_t) random.nextInt ((int) held.size());
                        steps.push_back ({seconds, Step::keysUp, {held[which]}});
                        held.erase (held.begin() + (std::ptrdiff_t) which);
                    }
                    break;
                case 3:
                    steps.push_back ({seconds, random.nextBool() ? Step::pedalDown : Step::pedalUp});
                    break;
                default:
                    steps.push_back ({seconds, random.nextBool() ? Step::bypassOn : Step::bypassOff});
                    break;
            }
        }

        // Whatever the draws left down is released and the bypass ended, so silence is due in
        // every performance.
        steps.push_back ({3.0, Step::keysUp, held});
        steps.push_back ({3.0, Step::pedalUp});
        steps.push_back ({3.0, Step::bypassOff});

        auto instance = HostedPlugin::create();
        ASSERT_NE (instance, nullptr);
        const auto levels = perform (*instance, steps, 5.0);
        // The reference is the whole performance, since a random one may begin bypassed or bring
        // in new keys during a bypass, leaving no fair level before it.
        const auto loudest = peakOf (levels, 0, (int) levels.size());

        for (int block = 0; block < (int) levels.size(); ++block)
        {
            const auto& level = levels[(size_t) block];
            EXPECT_TRUE (level.finite) << "block " << block;

            // There can be several bypass spans here, so each block is judged by its own flag and
            // the previous block's, not by one first and last index.
            if (level.bypassed)
            {
                EXPECT_EQ (level.peak, 0.0f) << "bypassed block " << block;
            }
            else if (block > 0 && levels[(size_t) block - 1].bypassed)
            {
                EXPECT_LE (level.onset, loudest * 0.05f + silence) << "block " << block << " after a bypass";
            }
        }

        // One second after the final releases at 3 s, the same time to fade as in the test above.
        EXPECT_LT (peakOf (levels, blockAt (4.0), (int) levels.size()), silence);
    }
}
