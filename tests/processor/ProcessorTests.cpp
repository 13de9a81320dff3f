/*
 * Checks the processor's dealings with its host: the state of a new instance, programs, bus
 * layouts and the plugin entry point. It also follows the two flags between the state tree and the
 * audio side. A property change raises parametersChanged alone, a replaced state raises
 * resetRequested as well, and the next block acts on both and clears them.
 */
#include "ProcessorFixture.h"

TEST (Processor, NewInstanceBeforePrepare)
{
    PyxoAudioProcessor processor;

    // Building the state tree in the constructor must not leave a flag raised.
    EXPECT_FALSE (processor.parametersChanged.load());
    EXPECT_FALSE (processor.resetRequested.load());
    EXPECT_EQ (processor.getName(), "Pyxo");
    ASSERT_NE (processor.presetManager, nullptr);
    EXPECT_EQ (processor.factoryPresets.size(), 10u);
    EXPECT_EQ (processor.scopeBuffer.buffer, nullptr);

    const auto& state = processor.apvts.state;
    EXPECT_TRUE (state.hasType ("Parameters"));
    EXPECT_EQ (state["presetName"].toString(), "Init");
    EXPECT_EQ ((int) state["presetType"], 0);
    EXPECT_EQ ((int) state["presetIndex"], 0);
    EXPECT_EQ ((int) state["presetParamsDidChange"], 0);
    EXPECT_EQ (state["version"].toString(), "1.0.0");

    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, ProgramsOnlyRecord)
{
    PyxoAudioProcessor processor;

    // The number is stored in currentProgram, but the host still sees one program with index 0,
    // and the preset name in the state does not move.
    processor.setCurrentProgram (7);
    EXPECT_EQ (processor.currentProgram, 7);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (1), "");
    EXPECT_EQ (processor.getProgramName (3), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.apvts.state["presetName"].toString(), "Init");
}

// Only the output decides: mono and stereo pass, and the input may be anything, even 5.1 beside a
// stereo output.
TEST (Processor, BusLayouts)
{
    PyxoAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    struct Case
    {
        Set input, output;
        bool supported;
    };
    const Case cases[] = {
        {Set::disabled(), Set::stereo(), true},
        {Set::disabled(), Set::mono(), true},
        {Set::stereo(), Set::mono(), true},
        {Set::create5point1(), Set::stereo(), true},
        {Set::disabled(), Set::create5point1(), false},
        {Set::disabled(), Set::disabled(), false},
        {Set::mono(), Set::quadraphonic(), false},
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // A disabled input is expressed as no input bus at all. A disabled output is still added
        // as a bus without channels, and the layout after the loop covers the case with no output
        // bus.
        if (c.input != Set::disabled())
            layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.output.getDescription();
    }

    juce::AudioProcessor::BusesLayout noOutput;
    EXPECT_FALSE (processor.isBusesLayoutSupported (noOutput));
}

TEST (Processor, PropertyChangeSetsOnlyParametersChanged)
{
    PyxoAudioProcessor processor;

    processor.apvts.state.setProperty ("presetParamsDidChange", 1, nullptr);
    EXPECT_TRUE (processor.parametersChanged.load());
    EXPECT_FALSE (processor.resetRequested.load());

    // Lowered first, so that the check below can only be met by the change to the child.
    processor.parametersChanged = false;
    // Parameters are children of the state tree, so a change deep in the tree has to raise the
    // flag just like one on the root.
    processor.apvts.state.getChildWithProperty ("id", "noise").setProperty ("value", 40.0f, nullptr);
    EXPECT_TRUE (processor.parametersChanged.load());
}

TEST_F (PreparedProcessor, ReplacedStateResetsVoicesAtNextBlockOnly)
{
    renderBlock (processor, 64, midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0}}));
    ASSERT_TRUE (anyVoiceActive (processor.engine));
    // Cleared so that the flag seen after replaceState can come only from that call.
    processor.parametersChanged = false;

    auto newState = processor.apvts.copyState();
    newState.getChildWithProperty ("id", "oscMix").setProperty ("value", 50.0f, nullptr);
    processor.apvts.replaceState (newState);

    EXPECT_TRUE (processor.parametersChanged.load());
    EXPECT_TRUE (processor.resetRequested.load());
    // Replacing the state touches nothing in the engine yet: the voice still sounds and osc2Mix
    // keeps its old 0.
    EXPECT_TRUE (anyVoiceActive (processor.engine));
    EXPECT_FLOAT_EQ (processor.engine.osc2Mix, 0.0f);

    // A block of zero samples is enough to carry out the reset and the update, so both happen
    // before any rendering.
    renderBlock (processor, 0);
    EXPECT_FALSE (processor.resetRequested.load());
    EXPECT_FALSE (processor.parametersChanged.load());
    EXPECT_FALSE (anyVoiceActive (processor.engine));
    for (const auto& voice : processor.engine.voices)
        EXPECT_EQ (voice.note, 0);
    // The 50 percent written into the new state arrives as 0.5.
    EXPECT_FLOAT_EQ (processor.engine.osc2Mix, 0.5f);
}

TEST (Processor, CreatePluginFilterMakesAProcessor)
{
    // createPluginFilter returns a raw pointer that the caller owns, so the unique_ptr deletes it.
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    ASSERT_NE (dynamic_cast<PyxoAudioProcessor*> (plugin.get()), nullptr);
    EXPECT_EQ (plugin->getParameters().size(), 29);
}
