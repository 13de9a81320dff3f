/*
 * Checks that the audio callbacks make no heap allocation. Tests queue MIDI events or change
 * settings first, then run one block inside a counting scope and expect a count of 0, so
 * allocations made by the setup itself don't count. Processor and buffers last for a whole test,
 * so a block starts from the state that earlier ones left and the order of the steps matters. One
 * test proves that the counter notices a plain new, since a counter stuck at 0 would let the
 * others pass.
 */
#include "ProcessorFixture.h"

#include "tests/common/AllocationCounter.h"

namespace
{
// Runs one block with allocations counted; returns how many there were.
std::size_t allocationsDuring (PyxoAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi,
                               bool bypassed = false)
{
    const ScopedAllocationCount allocations;
    if (bypassed)
        processor.processBlockBypassed (buffer, midi);
    else
        processor.processBlock (buffer, midi);
    return allocations.count();
}

// Kept out of the optimiser's reach, which may drop an unused allocation.
void* volatile escaped = nullptr;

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

    std::size_t block (int numSamples = 512, bool bypassed = false)
    {
        // The last argument keeps the storage when the size drops, so going from 512 to 64 or 0
        // samples frees nothing. Old samples aren't cleared. The resize comes before the counted
        // call.
        buffer.setSize (2, numSamples, false, false, true);
        return allocationsDuring (processor, buffer, midi, bypassed);
    }
};
} // namespace

TEST_F (RealtimeSafety, TheCountingWorks)
{
    std::size_t counted = 0;
    {
        const ScopedAllocationCount allocations;
        escaped = new int (3);
        // Read before the scope closes and kept in a variable, so that the assertion runs outside
        // the counted region.
        counted = allocations.count();
        delete static_cast<int*> (escaped);
    }
    EXPECT_GE (counted, 1u);
}

TEST_F (RealtimeSafety, ProcessBlockNeverAllocates)
{
    EXPECT_EQ (block(), 0u) << "first block after prepareToPlay";

    // Notes 40 to 51 land at samples 280 to 357. MidiBuffer sorts by position, so the events added
    // below at 30 to 70 come before them.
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
    EXPECT_EQ (block(), 0u) << "notes, controllers, programs and system exclusive";
    // The block has to consume its input, or the next one would get the same events again.
    EXPECT_TRUE (midi.isEmpty());

    // Setting the flag directly asks for the mapping without moving a value; the next step moves
    // one.
    processor.parametersChanged = true;
    EXPECT_EQ (block(), 0u) << "a block that maps the parameters";

    setParameter (processor, ParamIds::filterFreq, 30.0f);
    EXPECT_EQ (block(), 0u) << "a block that maps a moved value";

    processor.presetManager->applyPreset ("Fifth Pad-like", 8);
    EXPECT_EQ (block(), 0u) << "after a preset load";

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (block(), 0u) << "after a state load";

    EXPECT_EQ (block (0), 0u) << "a block of 0 samples";

    processor.setNonRealtime (true);
    // Subtracting 20 gives notes 40 to 49, ten of the twelve started above.
    for (int note = 60; note < 70; ++note)
        midi.addEvent (juce::MidiMessage::noteOff (1, note - 20), note);
    EXPECT_EQ (block (64), 0u) << "offline with note offs";
}

TEST_F (RealtimeSafety, BypassedBlocksNeverAllocate)
{
    for (int note = 40; note < 48; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note);
    EXPECT_EQ (block (512, true), 0u) << "notes while bypassed";

    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 40), 4);
    midi.addEvent (juce::MidiMessage::noteOff (1, 40), 5);
    setParameter (processor, ParamIds::filterType, 2.0f);
    EXPECT_EQ (block (512, true), 0u) << "pedal, controller 7, note off and a moved value while bypassed";

    // Same processor, now through processBlock, so the switch back from bypass is counted too.
    EXPECT_EQ (block(), 0u) << "the block that ends the bypass";
    EXPECT_EQ (block (0, true), 0u) << "a bypassed block of 0 samples";
}

// Doesn't use the fixture, whose SetUp has already prepared the processor; here the layout, no
// inputs and one mono output, is set before prepareToPlay.
TEST (RealtimeSafetyMono, MonoBlocksNeverAllocate)
{
    PyxoAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout ({{}, {juce::AudioChannelSet::mono()}}));
    processor.prepareToPlay (96000.0, 128);

    juce::AudioBuffer<float> buffer (1, 128);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    EXPECT_EQ (allocationsDuring (processor, buffer, midi), 0u);
    EXPECT_EQ (allocationsDuring (processor, buffer, midi), 0u);
}
