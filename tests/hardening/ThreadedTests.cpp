// The plug-in driven from all of a host's threads at once, bounded in time. While one thread renders
// blocks with random MIDI as the audio thread does, another prepares and resets between blocks at new
// sample rates (as a host does, never during a block), a third saves and loads state, and the message
// thread applies and steps through factory and user presets, moves parameters and paints the open
// editor, which reads the oscilloscope. Run under ThreadSanitizer this proves the hand-overs race-free;
// in every build no block may allocate and the output must stay finite. After the last state load the
// engine must play with that state's values.

#include "presets/PresetManager.h"
#include "processor/PyxoAudioProcessor.h"
#include "tests/common/AllocationCounter.h"
#include "tests/hardening/EngineStateCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr auto runTime = std::chrono::milliseconds (3000);

class Failures
{
public:
    void add (const std::string& what)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        if (messages.size() < 10)
            messages.push_back (what);
    }

    std::vector<std::string> all()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return messages;
    }

private:
    std::mutex mutex;
    std::vector<std::string> messages;
};

void setParameter (PyxoAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::MemoryBlock stateWith (std::initializer_list<std::pair<const char*, float>> values)
{
    PyxoAudioProcessor source;
    for (const auto& [id, value] : values)
        setParameter (source, id, value);

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    return chunk;
}

void fillRandomMidi (juce::MidiBuffer& midi, juce::Random& random, int numSamples)
{
    for (int i = random.nextInt (6); --i >= 0;)
    {
        const auto position = random.nextInt (numSamples);
        const auto channel = 1 + random.nextInt (16);

        switch (random.nextInt (8))
        {
            case 0:
            case 1:
                midi.addEvent (
                    juce::MidiMessage::noteOn (channel, random.nextInt (128), (juce::uint8) random.nextInt (128)),
                    position);
                break;
            case 2:
                midi.addEvent (juce::MidiMessage::noteOff (channel, random.nextInt (128)), position);
                break;
            case 3:
            {
                // No controller 7 here: it sets Output Level from the audio thread, and with the editor
                // open JUCE's slider attachment then posts a message, which allocates inside JUCE (as
                // any host automation does). The stress and fuzz tests cover controller 7 without one.
                static constexpr int controllers[] = {1, 11, 64, 71, 74, 75, 120, 123};
                midi.addEvent (
                    juce::MidiMessage::controllerEvent (channel, controllers[random.nextInt (8)], random.nextInt (128)),
                    position);
                break;
            }
            case 4:
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), position);
                break;
            case 5:
                midi.addEvent (juce::MidiMessage::channelPressureChange (channel, random.nextInt (128)), position);
                break;
            case 6:
                midi.addEvent (juce::MidiMessage::programChange (channel, random.nextInt (16)), position);
                break;
            default:
            {
                const juce::uint8 sysex[] = {0xF0, 0x7D, 0x01, 0x02, 0xF7};
                midi.addEvent (sysex, (int) sizeof (sysex), position);
                break;
            }
        }
    }
}

// The message thread's part: JUCE's dispatch loop runs on the test's main thread, and this timer does
// what a user does in the editor until the time is up.
class MessageThreadScript : private juce::Timer
{
public:
    MessageThreadScript (PyxoAudioProcessor& p, Failures& f)
        : processor (p)
        , failures (f)
        , deadline (std::chrono::steady_clock::now() + runTime)
    {
        editor.reset (processor.createEditorIfNeeded());
        editor->setSize (1064, 604);
        startTimer (5);
    }

    ~MessageThreadScript() override
    {
        stopTimer();
        deleteEditor();
    }

    // As a host closes a window: the processor hears of it before the editor goes.
    void deleteEditor()
    {
        if (editor == nullptr)
            return;

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    int presetLoads = 0;
    int paints = 0;

private:
    void timerCallback() override
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
            return;
        }

        auto& presets = *processor.presetManager;
        const auto factoryCount = (int) presets.factoryPresetCount();

        const auto step = tick++ % 6;
        if (step < 4)
            ++presetLoads;

        switch (step)
        {
            case 0:
                presets.applyPreset (presets.listPresetNames()[tick % factoryCount], (size_t) (tick % factoryCount));
                break;
            case 1:
                presets.stepToNextPreset();
                break;
            case 2:
                presets.stepToPreviousPreset();
                break;
            case 3:
                presets.applyPreset (tick % 2 == 0 ? "User Bright" : "Broken", (size_t) -1);
                break;
            case 4:
                // A user dragging a knob.
                setParameter (processor, "filterFreq", (float) (tick % 100));
                break;
            default:
            {
                // A paint of the whole window, which copies the newest oscilloscope samples.
                const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 0.5f);
                if (! image.isValid())
                    failures.add ("the editor did not paint");
                ++paints;
                break;
            }
        }
    }

    PyxoAudioProcessor& processor;
    Failures& failures;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    const std::chrono::steady_clock::time_point deadline;
    int tick = 0;
};

TEST (ThreadedHost, AudioHostControlStatePresetsAndEditorAtOnce)
{
    const auto folder = Service::PresetManager::getPresetFolder();
    PyxoAudioProcessor processor;
    ASSERT_TRUE (folder.isDirectory());

    {
        PyxoAudioProcessor source;
        setParameter (source, "filterReso", 70.0f);
        setParameter (source, "lfoWaveform", 2.0f);
        folder.getChildFile ("User Bright.preset").replaceWithText (source.apvts.copyState().toXmlString());
        folder.getChildFile ("Broken.preset").replaceWithText ("<Parameters><PARAM id=\"oscMix\"");
    }

    const std::vector<juce::MemoryBlock> hostStates{stateWith ({{"oscMix", 30.0f}, {"polyMode", 0.0f}}),
                                                    stateWith ({{"filterType", 1.0f}, {"noise", 40.0f}}),
                                                    stateWith ({{"driveAmount", 90.0f}, {"glideMode", 2.0f}})};
    const auto finalState = stateWith (
        {{"polyMode", 0.0f}, {"oscMix", 62.0f}, {"driveAmount", 40.0f}, {"filterType", 2.0f}, {"envSustain", 80.0f}});

    // The host never renders while it prepares or resets: this lock stands for that guarantee.
    std::mutex hostLock;
    constexpr int maxBlockSize = 512;
    processor.setRateAndBufferSizeDetails (44100.0, maxBlockSize);
    processor.prepareToPlay (44100.0, maxBlockSize);

    // The editor opens before the other threads start: JUCE's generic editor registers processor
    // listeners, which JUCE's parameters read without a lock.
    Failures failures;
    MessageThreadScript script (processor, failures);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0}, hostCalls{0}, stateCalls{0};

    std::thread audioThread (
        [&]
        {
            juce::Random random (1);
            juce::AudioBuffer<float> buffer (2, maxBlockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);

            while (! stop)
            {
                const auto numSamples = 1 + random.nextInt (maxBlockSize);
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
                fillRandomMidi (midi, random, numSamples);

                const std::lock_guard<std::mutex> lock (hostLock);
                {
                    ScopedAllocationCount allocations;
                    processor.processBlock (block, midi);
                    if (allocations.count() != 0)
                        failures.add ("a block allocated " + std::to_string (allocations.count()) + " times");
                }

                if (auto broken = findBrokenOutput (block.getArrayOfReadPointers(), 2, numSamples); ! broken.empty())
                    failures.add ("output " + broken);
                if (auto broken = findBrokenEngineState (processor.engine); ! broken.empty())
                    failures.add ("engine " + broken);
                ++blocks;
            }
        });

    std::thread hostControlThread (
        [&]
        {
            const double rates[] = {48000.0, 96000.0, 22050.0, 44100.0};
            for (int i = 0; ! stop; ++i)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (15));
                const std::lock_guard<std::mutex> lock (hostLock);
                if (i % 3 == 2)
                {
                    processor.reset();
                }
                else
                {
                    const auto rate = rates[i % 4];
                    processor.setRateAndBufferSizeDetails (rate, maxBlockSize);
                    processor.prepareToPlay (rate, maxBlockSize);
                }
                ++hostCalls;
            }
        });

    std::thread stateThread (
        [&]
        {
            for (int i = 0; ! stop; ++i)
            {
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                if (saved.isEmpty())
                    failures.add ("a saved state was empty");

                const auto& chunk = i % 2 == 0 ? saved : hostStates[(size_t) (i / 2) % hostStates.size()];
                processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                ++stateCalls;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    juce::MessageManager::getInstance()->runDispatchLoop();

    stop = true;
    audioThread.join();
    hostControlThread.join();
    stateThread.join();
    script.deleteEditor();

    for (const auto& failure : failures.all())
        ADD_FAILURE() << failure;

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (hostCalls.load(), 20);
    EXPECT_GT (stateCalls.load(), 20);
    EXPECT_GT (script.presetLoads, 20);
    EXPECT_GT (script.paints, 5);
    std::printf ("%d blocks, %d prepares/resets, %d state saves and loads, %d preset operations, %d paints\n",
                 blocks.load(), hostCalls.load(), stateCalls.load(), script.presetLoads, script.paints);

    // The last load wins: the next block maps its values into the engine.
    processor.setStateInformation (finalState.getData(), (int) finalState.getSize());
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    const auto& engine = processor.engine;
    EXPECT_EQ (engine.voiceCount, 1);
    EXPECT_FLOAT_EQ (engine.osc2Mix, 0.62f);
    EXPECT_FLOAT_EQ (engine.drive, 4.0f);
    EXPECT_EQ (engine.filterType, 2);
    EXPECT_FLOAT_EQ (engine.ampSustain, 0.8f);
    EXPECT_EQ (findBrokenEngineState (engine), "");
}
} // namespace
