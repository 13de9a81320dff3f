// Stress across the range of what hosts do: every sample rate and block size a host may use, mono and
// stereo, every parameter at its extremes and at random values automated every block, notes at every
// key and velocity with the sustain pedal and all-notes-off. Each block must stay sound: finite output
// within the guard's limits, a finite engine, a valid ring position and no allocation.

#include "processor/PyxoAudioProcessor.h"
#include "tests/common/AllocationCounter.h"
#include "tests/hardening/EngineStateCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
constexpr int notesPerBlock = 20;
constexpr int blocksPerLayout = 40;

enum class ParameterSetting
{
    minimum,
    maximum,
    random
};

void automateParameters (PyxoAudioProcessor& processor, ParameterSetting setting, juce::Random& random)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = setting == ParameterSetting::minimum   ? 0.0f
                           : setting == ParameterSetting::maximum ? 1.0f
                                                                  : random.nextFloat();
        parameter->setValueNotifyingHost (value);
    }

    // What JUCE's timer does on the message thread: copy the new values into the state tree.
    processor.apvts.copyState();
}

class NoteSweep
{
public:
    // Note-ons for every key at every velocity in turn, with note-offs two blocks later, the pedal
    // pressed and released, all-notes-off and the wheels and controllers the engine follows.
    void fill (juce::MidiBuffer& midi, int blockIndex, int numSamples, juce::Random& random)
    {
        const auto last = juce::jmax (0, numSamples - 1);

        for (auto note : pendingOffs[(size_t) (blockIndex % 3)])
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        pendingOffs[(size_t) (blockIndex % 3)].clear();

        for (int i = 0; i < notesPerBlock; ++i)
        {
            const auto key = sent % 128;
            const auto velocity = (sent / 128) % 128;
            ++sent;
            const auto position = numSamples * i / notesPerBlock;
            const auto channel = 1 + (sent % 16);
            midi.addEvent (juce::MidiMessage (0x90 + channel - 1, key, velocity), position);
            pendingOffs[(size_t) ((blockIndex + 2) % 3)].push_back (key);
        }

        if (blockIndex % 7 == 3)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), last / 2);
        if (blockIndex % 7 == 5)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), last);
        if (blockIndex % 11 == 10)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), last);

        midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), last / 3);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, random.nextInt (128)), last / 4);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 71, random.nextInt (128)), last / 5);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74 + random.nextInt (2), random.nextInt (128)), 0);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, random.nextInt (128)), last);
    }

    int sent = 0;

private:
    std::vector<int> pendingOffs[3];
};

std::vector<int> blockSizesFor (double sampleRate)
{
    // The last one is longer than the one-second oscilloscope ring.
    return {0, 1, 2, 3, 31, 32, 33, 64, 100, 512, 1024, 4096, 8192, (int) sampleRate + 7};
}

class StressAcrossHostRange : public ::testing::TestWithParam<double>
{
};

TEST_P (StressAcrossHostRange, EveryBlockSizeLayoutAndParameterExtreme)
{
    const auto sampleRate = GetParam();
    PyxoAudioProcessor processor;
    juce::Random random (1234 + (juce::int64) sampleRate);
    NoteSweep notes;
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    for (const auto& layout : {juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()})
    {
        juce::AudioProcessor::BusesLayout buses;
        buses.outputBuses.add (layout);
        ASSERT_TRUE (processor.setBusesLayout (buses));
        const auto numChannels = layout.size();

        for (const auto blockSize : blockSizesFor (sampleRate))
        {
            SCOPED_TRACE (testing::Message()
                          << sampleRate << " Hz, " << numChannels << " channel(s), blocks of " << blockSize);
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            ASSERT_EQ (processor.scopeBuffer.length, (int) sampleRate);

            juce::AudioBuffer<float> buffer (numChannels, blockSize);
            const auto numBlocks = blockSize > 8192 ? 3 : blocksPerLayout;
            auto expectedWritePos = 0;

            for (int block = 0; block < numBlocks; ++block)
            {
                automateParameters (processor, (ParameterSetting) (block % 3), random);
                notes.fill (midi, block, blockSize, random);

                {
                    ScopedAllocationCount allocations;
                    processor.processBlock (buffer, midi);
                    ASSERT_EQ (allocations.count(), 0u) << "block " << block << " allocated";
                }

                ASSERT_TRUE (midi.isEmpty());
                ASSERT_EQ (findBrokenOutput (buffer.getArrayOfReadPointers(), numChannels, blockSize), "")
                    << "block " << block;
                ASSERT_EQ (findBrokenEngineState (processor.engine), "") << "block " << block;

                expectedWritePos = (int) ((expectedWritePos + (juce::int64) blockSize) % (int) sampleRate);
                ASSERT_EQ (processor.scopeBuffer.writePos.load(), expectedWritePos) << "block " << block;
            }

            // A host stop between configurations.
            processor.reset();
        }
    }

    EXPECT_GE (notes.sent, 128 * 128) << "not every key met every velocity";
}

INSTANTIATE_TEST_SUITE_P (SampleRates, StressAcrossHostRange,
                          ::testing::Values (8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0),
                          [] (const ::testing::TestParamInfo<double>& rate)
                          { return std::to_string ((int) rate.param) + "Hz"; });

// Kept out of the optimiser's reach, which may drop an unused allocation.
void* volatile escaped = nullptr;

TEST (AllocationCounter, SeesNewAndMallocOnTheWatchedThreadOnly)
{
    ScopedAllocationCount allocations;
    escaped = new int (3);
    delete static_cast<int*> (escaped);
    escaped = std::malloc (16);
    std::free (escaped);
    EXPECT_EQ (allocations.count(), 2u);

    // Starting a thread allocates a little here; the hundred allocations over there are not counted.
    const auto before = allocations.count();
    std::thread (
        []
        {
            for (int i = 0; i < 100; ++i)
            {
                escaped = new int (i);
                delete static_cast<int*> (escaped);
            }
        })
        .join();
    EXPECT_LT (allocations.count() - before, 10u);
}
} // namespace
