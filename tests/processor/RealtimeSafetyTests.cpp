#include "ProcessorFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every heap allocation of this process goes through here; while `counting` is set they are counted.
namespace
{
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate (std::size_t size)
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);

    if (auto* memory = std::malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void operator delete (void* memory) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory) noexcept
{
    std::free (memory);
}

void operator delete (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

void operator delete[] (void* memory, std::size_t) noexcept
{
    std::free (memory);
}

namespace
{
// Runs one block with allocations counted; returns how many there were.
int allocationsDuring (PyxoAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    allocations = 0;
    counting = true;
    processor.processBlock (buffer, midi);
    counting = false;
    return allocations.load();
}

struct RealtimeSafety : ::testing::Test
{
    PyxoAudioProcessor processor;
    juce::AudioBuffer<float> buffer{2, 512};
    juce::MidiBuffer midi;

    void SetUp() override
    {
        processor.prepareToPlay (44100.0, 512);
        midi.ensureSize (4096); // the host owns the MIDI buffer and its storage
    }

    int block (int numSamples = 512)
    {
        buffer.setSize (2, numSamples, false, false, true);
        return allocationsDuring (processor, buffer, midi);
    }
};
} // namespace

TEST_F (RealtimeSafety, TheCountingWorks)
{
    counting = true;
    auto* probe = new int (3);
    counting = false;
    delete probe;
    EXPECT_GE (allocations.load(), 1);
}

TEST_F (RealtimeSafety, ProcessBlockNeverAllocates)
{
    EXPECT_EQ (block(), 0) << "first block after prepareToPlay";

    for (int note = 40; note < 52; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note * 7);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 90), 30);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 31);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 32);
    midi.addEvent (juce::MidiMessage::programChange (1, 4), 40);
    midi.addEvent (juce::MidiMessage::programChange (1, 40), 41);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 50);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 80), 60);
    const juce::uint8 sysex[] = {0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7};
    midi.addEvent (sysex, (int) sizeof (sysex), 70);
    EXPECT_EQ (block(), 0) << "notes, controllers, programs and system exclusive";
    EXPECT_TRUE (midi.isEmpty());

    processor.parametersChanged = true;
    EXPECT_EQ (block(), 0) << "a block that maps the parameters";

    processor.presetManager->applyPreset ("Fifth Pad-like", 8);
    EXPECT_EQ (block(), 0) << "after a preset load";

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (block(), 0) << "after a state load";

    EXPECT_EQ (block (0), 0) << "a block of 0 samples";

    processor.setNonRealtime (true);
    for (int note = 60; note < 70; ++note)
        midi.addEvent (juce::MidiMessage::noteOff (1, note - 20), note);
    EXPECT_EQ (block (64), 0) << "offline with note offs";
}

TEST (RealtimeSafetyMono, MonoBlocksNeverAllocate)
{
    PyxoAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout ({{}, {juce::AudioChannelSet::mono()}}));
    processor.prepareToPlay (96000.0, 128);

    juce::AudioBuffer<float> buffer (1, 128);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    EXPECT_EQ (allocationsDuring (processor, buffer, midi), 0);
    EXPECT_EQ (allocationsDuring (processor, buffer, midi), 0);
}
