/*
 * Tests the audio callback: splitting a block at its MIDI events, mapping parameters into the
 * engine, resets, bypass and mono output. SpanRecorder exercises forEachMidiSpan() without a
 * processor; the other tests render blocks and then read the processor's and the engine's fields
 * directly. No message loop runs here, so changes have to take effect through the next rendered
 * block. Several tests plant a value or start a note first, so that the following block has
 * something visible to change.
 */
#include "ProcessorFixture.h"
#include "processor/MidiSpans.h"

#include <thread>
#include <vector>

namespace
{
// Keeps what the two callbacks of forEachMidiSpan() receive. Spans and events go into separate
// lists, so the order between a span and an event is not recorded.
struct SpanRecorder
{
    std::vector<std::pair<int, int>> spans; // start, count
    std::vector<std::array<int, 3>> events;

    // Appends to both lists, so each case below uses a new recorder.
    void run (const juce::MidiBuffer& midi, int numSamples)
    {
        forEachMidiSpan (
            midi, numSamples,
            [this] (int start, int count) {
                spans.push_back ({start, count});
            },
            [this] (int status, int data1, int data2) {
                events.push_back ({status, data1, data2});
            });
    }
};

// Records the host-side notifications of one parameter.
struct HostListener : juce::AudioProcessorListener
{
    // -1 matches no parameter: set the index before the listener is added, or nothing is recorded.
    int parameterIndex = -1;
    std::vector<std::string> calls;
    // Lies outside the normalised range of 0 to 1, so it cannot be mistaken for a reported value.
    float lastValue = -1.0f;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        if (index == parameterIndex)
        {
            calls.push_back ("change");
            lastValue = newValue;
        }
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (index == parameterIndex)
            calls.push_back ("begin");
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (index == parameterIndex)
            calls.push_back ("end");
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

float peak (const juce::AudioBuffer<float>& buffer, int channel, int start, int count)
{
    return buffer.getMagnitude (channel, start, count);
}
} // namespace

TEST (MidiSpans, SplitsAtEventsInStoredOrder)
{
    SpanRecorder recorder;
    recorder.run (midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0},
                           {juce::MidiMessage::noteOn (2, 62, (juce::uint8) 90), 100},
                           {juce::MidiMessage::noteOff (3, 60), 100}}),
                  256);

    // Two events at sample 100 make one split, with no empty span between them. The counts add up
    // to the block: 100 + 156 = 256.
    const std::vector<std::pair<int, int>> spans{{0, 100}, {100, 156}};
    // The status byte keeps the channel in its low four bits: a note-on for channel 2 is 0x91, a
    // note-off for channel 3 is 0x82.
    const std::vector<std::array<int, 3>> events{{0x90, 60, 100}, {0x91, 62, 90}, {0x82, 60, 0}};
    EXPECT_EQ (recorder.spans, spans);
    EXPECT_EQ (recorder.events, events);
}

TEST (MidiSpans, EdgeCases)
{
    {
        SCOPED_TRACE ("no events: one span");
        SpanRecorder recorder;
        recorder.run ({}, 256);
        EXPECT_EQ (recorder.spans, (std::vector<std::pair<int, int>>{{0, 256}}));
    }
    {
        SCOPED_TRACE ("system exclusive splits but is not handed on; short messages fill with zeros");
        const juce::uint8 sysex[] = {0xf0, 0x7e, 0x01, 0x02, 0xf7};
        juce::MidiBuffer midi;
        midi.addEvent (sysex, 5, 50);
        midi.addEvent (juce::MidiMessage::programChange (1, 3), 70);
        midi.addEvent (juce::MidiMessage (0xf8), 80);
        SpanRecorder recorder;
        recorder.run (midi, 128);
        // Three events split the block although two are handed on, and no sample is lost: 50 + 20
        // + 10 + 48 = 128.
        EXPECT_EQ (recorder.spans, (std::vector<std::pair<int, int>>{{0, 50}, {50, 20}, {70, 10}, {80, 48}}));
        EXPECT_EQ (recorder.events, (std::vector<std::array<int, 3>>{{0xc0, 3, 0}, {0xf8, 0, 0}}));
    }
    {
        SCOPED_TRACE ("an event past the end renders nothing beyond the block");
        SpanRecorder recorder;
        recorder.run (midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 300}}), 256);
        EXPECT_EQ (recorder.spans, (std::vector<std::pair<int, int>>{{0, 256}}));
        // The event at 300 is still handed over; dropping it could lose a note-off and leave a
        // note hanging.
        EXPECT_EQ (recorder.events.size(), 1u);
    }
    {
        SCOPED_TRACE ("an event before the block's start renders nothing and is handled at once");
        SpanRecorder recorder;
        recorder.run (midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), -5},
                               {juce::MidiMessage::noteOff (1, 60), 10}}),
                      64);
        // The first span starts at 0, not at -5, and the spans cover the block exactly: 10 + 54 =
        // 64.
        EXPECT_EQ (recorder.spans, (std::vector<std::pair<int, int>>{{0, 10}, {10, 54}}));
        EXPECT_EQ (recorder.events.size(), 2u);
    }
    {
        SCOPED_TRACE ("a block of 0 samples renders nothing and hands over its events");
        SpanRecorder recorder;
        recorder.run (midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0}}), 0);
        EXPECT_TRUE (recorder.spans.empty());
        EXPECT_EQ (recorder.events.size(), 1u);
    }
}

TEST_F (PreparedProcessor, NoteStartsAtItsSamplePositionAndMidiIsCleared)
{
    auto midi = midiOf ({{juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 100}});
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.setSample (0, 10, 0.5f); // the block arrives with rubbish in it
    processor.processBlock (buffer, midi);

    // Messages left in the buffer would go back to the host as MIDI output.
    EXPECT_TRUE (midi.isEmpty());
    // Exact silence before sample 100 rules out both an early start and the value that was put in
    // at sample 10.
    EXPECT_EQ (peak (buffer, 0, 0, 100), 0.0f);
    EXPECT_EQ (peak (buffer, 1, 0, 100), 0.0f);
    EXPECT_GT (peak (buffer, 0, 100, 412), 0.0f);
    EXPECT_GT (peak (buffer, 1, 100, 412), 0.0f);
}

TEST_F (PreparedProcessor, ControllerSevenSetsOutputLevelWithAGesture)
{
    HostListener host;
    host.parameterIndex = processor.outputLevelParam->getParameterIndex();
    processor.addListener (&host);

    // Channel 5 here and channel 1 below: the controller acts on both. 127 is the top of its range
    // and gives the parameter's maximum of 6 dB, 0 gives the minimum of -24 dB.
    renderBlock (processor, 64, midiOf ({{juce::MidiMessage::controllerEvent (5, 7, 127), 10}}));
    EXPECT_FLOAT_EQ (processor.outputLevelParam->get(), 6.0f);
    EXPECT_EQ (host.calls, (std::vector<std::string>{"begin", "change", "end"}));
    EXPECT_FLOAT_EQ (host.lastValue, 1.0f);

    host.calls.clear();
    renderBlock (processor, 64, midiOf ({{juce::MidiMessage::controllerEvent (1, 7, 0), 0}}));
    EXPECT_FLOAT_EQ (processor.outputLevelParam->get(), -24.0f);
    EXPECT_EQ (host.calls, (std::vector<std::string>{"begin", "change", "end"}));

    // The listener is a local and dies before the fixture's processor, which would be left with a
    // dangling pointer.
    processor.removeListener (&host);
}

TEST_F (PreparedProcessor, ProgramChangesBelowThePresetCountAreRecorded)
{
    const auto presetName = processor.apvts.state["presetName"].toString();

    // With ten factory presets, programs 0 to 9 are recorded. 10 and 127 are out of range and
    // leave the earlier number standing: 3 stays after 10, and 9 stays after 127.
    for (const auto& [program, recorded] : {std::pair{3, 3}, {10, 3}, {9, 9}, {127, 9}})
    {
        renderBlock (processor, 32, midiOf ({{juce::MidiMessage::programChange (4, program), 0}}));
        EXPECT_EQ (processor.currentProgram, recorded) << program;
    }

    // Recording a program loads no preset, and the host-facing program number stays 0.
    EXPECT_EQ (processor.apvts.state["presetName"].toString(), presetName);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (PreparedProcessor, MapsWhenAValueOrTheFlagChangedAndOnEveryBlockOffline)
{
    // Uses up whatever the preparation left to map, so that the steps below start with a clear
    // flag.
    renderBlock (processor, 32);
    ASSERT_FALSE (processor.parametersChanged.load());

    // A field the mapping would overwrite shows whether a block mapped.
    processor.engine.drive = 7.0f;
    renderBlock (processor, 32);
    EXPECT_FLOAT_EQ (processor.engine.drive, 7.0f) << "nothing changed, nothing mapped";

    // No timer runs here and no flag is set: the moved value alone maps in the next block.
    setParameter (processor, ParamIds::driveAmount, 50.0f);
    ASSERT_FALSE (processor.parametersChanged.load());
    renderBlock (processor, 32);
    // The engine's drive is a tenth of the parameter: 50 gives 5.0, which replaces the planted
    // 7.0.
    EXPECT_FLOAT_EQ (processor.engine.drive, 5.0f);

    // The parameter still stands at 50, so the flag alone has to cause this mapping.
    processor.engine.drive = 7.0f;
    processor.parametersChanged = true;
    renderBlock (processor, 32);
    EXPECT_FLOAT_EQ (processor.engine.drive, 5.0f);
    EXPECT_FALSE (processor.parametersChanged.load());

    processor.setNonRealtime (true);
    // Neither the value nor the flag has changed since the last block, which leaves offline mode
    // as the cause of the mapping.
    processor.engine.drive = 7.0f;
    renderBlock (processor, 32);
    EXPECT_FLOAT_EQ (processor.engine.drive, 5.0f) << "offline maps every block";
    setParameter (processor, ParamIds::driveAmount, 20.0f);
    renderBlock (processor, 32);
    EXPECT_FLOAT_EQ (processor.engine.drive, 2.0f);
    EXPECT_FALSE (processor.parametersChanged.load());

    processor.parametersChanged = true;
    renderBlock (processor, 32);
    EXPECT_TRUE (processor.parametersChanged.load()); // offline blocks leave the flag alone
}

TEST_F (PreparedProcessor, ChangesFromOtherThreadsAndFromTheBlockItselfMapInTheNextBlock)
{
    renderBlock (processor, 64, midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0}}));

    // A knob or a host thread, with no message loop anywhere.
    std::thread knob ([this] { setParameter (processor, ParamIds::filterFreq, 25.0f); });
    // Joining before the block is rendered makes sure that the new value is stored when the block
    // looks for changes.
    knob.join();
    renderBlock (processor, 64);
    // For 25 this is 0.08 * 25 - 1.5 = 0.5.
    EXPECT_FLOAT_EQ (processor.engine.cutoffBase, 0.08f * 25.0f - 1.5f);

    // Controller 7 moves Output Level during a block: the gain follows from the next block on.
    renderBlock (processor, 64, midiOf ({{juce::MidiMessage::controllerEvent (1, 7, 0), 10}}));
    // Parameters are mapped before the block's MIDI is handled, so the controller at sample 10
    // comes too late for this block and the target is still 0 dB, a gain of 1.
    EXPECT_FLOAT_EQ (processor.engine.outputGain.getTargetValue(), 1.0f);
    renderBlock (processor, 64);
    // The target is compared and not the current value, because the gain is still ramping towards
    // it after 64 samples.
    EXPECT_FLOAT_EQ (processor.engine.outputGain.getTargetValue(), juce::Decibels::decibelsToGain (-24.0f));

    // A state load from the host's thread.
    PyxoAudioProcessor source;
    setParameter (source, ParamIds::driveAmount, 90.0f);
    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    std::thread host ([&] { processor.setStateInformation (chunk.getData(), (int) chunk.getSize()); });
    host.join();
    renderBlock (processor, 64);
    EXPECT_FLOAT_EQ (processor.engine.drive, 9.0f);
}

TEST_F (PreparedProcessor, PresetLoadResetsVoicesThenMapsAtTheNextBlock)
{
    renderBlock (processor, 64, midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0}}));
    // Without a sounding voice the checks below could not show a reset.
    ASSERT_TRUE (anyVoiceActive (processor.engine));

    processor.presetManager->applyPreset ("Brassy", 5);
    // applyPreset() just requests the reset. The voices are left alone until the next block, so
    // they do not change under a block that is being rendered.
    EXPECT_TRUE (anyVoiceActive (processor.engine));
    EXPECT_TRUE (processor.resetRequested.load());

    const auto block = renderBlock (processor, 64);
    EXPECT_FALSE (anyVoiceActive (processor.engine));
    EXPECT_FLOAT_EQ (processor.engine.osc2Mix, 0.43f);
    EXPECT_FLOAT_EQ (processor.engine.drive, 3.03f);
    // The reset comes before any rendering, so the old note does not sound on with the new
    // preset's values.
    EXPECT_EQ (block.getMagnitude (0, 64), 0.0f);
}

TEST (AudioCallback, MonoOutputRendersIntoItsOnlyChannel)
{
    PyxoAudioProcessor processor;
    // No input bus and one mono output. The layout has to be set before prepareToPlay().
    ASSERT_TRUE (processor.setBusesLayout ({{}, {juce::AudioChannelSet::mono()}}));
    processor.prepareToPlay (44100.0, 256);

    const auto block =
        renderBlock (processor, 512, midiOf ({{juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0}}));
    ASSERT_EQ (block.getNumChannels(), 1);
    EXPECT_GT (block.getMagnitude (0, 0, 512), 0.0f);
}

TEST (AudioCallback, ResetStartsAtThePresentOutputLevel)
{
    PyxoAudioProcessor processor;
    // Set before the processor is prepared, so the reset has to pick up this value and not the
    // default of 0 dB.
    setParameter (processor, ParamIds::outputLevel, -6.0f);
    processor.prepareToPlay (44100.0, 256);

    const auto gain = juce::Decibels::decibelsToGain (-6.0f);
    // The gain is already at about 0.501 and stands still; a ramp here would make the first note
    // start at a wrong level.
    EXPECT_FLOAT_EQ (processor.engine.outputGain.getCurrentValue(), gain);
    EXPECT_FALSE (processor.engine.outputGain.isSmoothing());
}

TEST_F (PreparedProcessor, BypassedBlocksAreSilentWhileTheEngineFollowsThePlaying)
{
    auto midi = midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0},
                         {juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 10},
                         {juce::MidiMessage::noteOff (1, 64), 300}});
    juce::AudioBuffer<float> buffer (2, 512);
    processor.processBlockBypassed (buffer, midi);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
    // The scope is fed silence as well, yet its write position moves on by the whole block.
    EXPECT_EQ (processor.scopeBuffer.buffer->getMagnitude (0, processor.scopeBuffer.length), 0.0f);
    EXPECT_EQ (processor.scopeBuffer.writePos.load(), 512);

    // The engine plays on unheard: one key held and sounding, the other released.
    EXPECT_EQ (processor.engine.voices[0].note, 60);
    // An envelope this far up shows that its attack ran on during the bypassed block.
    EXPECT_GT (processor.engine.voices[0].ampEnv.level, 0.5f);
    // The released voice has its note set to 0 and its envelope heading for 0. The key for 64 went
    // down at sample 10 and came up at 300, within the bypassed block.
    EXPECT_EQ (processor.engine.voices[1].note, 0);
    EXPECT_EQ (processor.engine.voices[1].ampEnv.target, 0.0f);

    // Back from the bypass, the held key fades in over the output gain's ramp of 0.05 s.
    const auto after = renderBlock (processor, 512);
    EXPECT_GT (after.getMagnitude (0, 512), 0.01f);
    // The ramp is linear from 0 and takes 0.05 * 44100 = 2205 samples, so after 512 of them the
    // gain is about 0.232. It also shows that the bypass had left the gain at 0.
    EXPECT_NEAR (processor.engine.outputGain.getCurrentValue(), 512.0f / 2205.0f, 1.0e-4f);
}
