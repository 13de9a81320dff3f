/*
 * Checks the built plug-in from the host's side: its description, buses, parameters, value texts,
 * sound, automation, saved state and program list. The HostedPyxo fixture makes a new instance for
 * each test, and a test that renders has to call prepare() first. Parameter changes are made on
 * the host's parameter objects and travel to the plug-in with the next rendered block, so a block
 * is rendered between a change and the check of its effect. Sound is judged by the RMS and peak
 * levels that HostedPlugin::render() returns.
 */
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace
{
using HostedPlugin::ownParameters;

juce::MidiBuffer noteOn (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    return midi;
}

juce::MidiBuffer noteOff (int note)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    return midi;
}

juce::String currentText (juce::AudioPluginInstance& instance, const char* name)
{
    auto* parameter = HostedPlugin::findParameter (instance, name);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String ("<missing>");
}

int blocksFor (double seconds)
{
    return (int) std::ceil (seconds * HostedPlugin::sampleRate / HostedPlugin::blockSize);
}

class HostedPyxo : public testing::Test
{
protected:
    void SetUp() override
    {
        instance = HostedPlugin::create();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the
        // instance without checking it again.
        ASSERT_NE (instance, nullptr);
    }

    // Kept apart from SetUp() because a bus layout has to be chosen before the instance is
    // prepared, as the mono case does.
    void prepare()
    {
        instance->setRateAndBufferSizeDetails (HostedPlugin::sampleRate, HostedPlugin::blockSize);
        instance->prepareToPlay (HostedPlugin::sampleRate, HostedPlugin::blockSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST (HostedPyxoDescription, IdentifiesAsAStereoInstrumentFromAmberKiosk)
{
    const auto description = HostedPlugin::describe();

    EXPECT_EQ (description.pluginFormatName, juce::String ("VST3"));
    EXPECT_EQ (description.name, juce::String ("Pyxo"));
    EXPECT_EQ (description.manufacturerName, juce::String ("Amber Kiosk"));
    EXPECT_EQ (description.version, juce::String ("1.0.0"));
    // Only a part of the category has to match, so the text around it may vary. The whole category
    // is printed on failure.
    EXPECT_TRUE (description.category.contains ("Instrument|Synth")) << description.category;
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST_F (HostedPyxo, HasOneStereoOutputBusAcceptsMonoAndRefusesSurround)
{
    EXPECT_EQ (instance->getName(), juce::String ("Pyxo"));
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), juce::String ("Output"));
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());

    // This is a copy: editing it changes nothing in the instance until setBusesLayout() accepts
    // it, so it can be edited again for mono after the refusal.
    auto layout = instance->getBusesLayout();
    layout.getChannelSet (false, 0) = juce::AudioChannelSet::create5point1();
    // A refused layout must also leave the bus as it was, hence the second look at the stereo set.
    EXPECT_FALSE (instance->setBusesLayout (layout));
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());

    layout.getChannelSet (false, 0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (instance->setBusesLayout (layout));
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 1);

    // A mono instance plays too.
    prepare();
    const auto level = HostedPlugin::render (*instance, blocksFor (0.3), noteOn (60));
    EXPECT_TRUE (level.finite);
    EXPECT_GT (level.rms, 1.0e-3f);
}

namespace
{
// One row for each parameter, at its host index. Texts are compared exactly, so the leading space
// in " 100: 0" counts.
struct ExpectedParameter
{
    const char* name;
    const char* label;
    // For a linear range this is the default's distance from the lower end: Output Level runs from
    // -24 to 6 dB, so 0 dB is 24 / 30 = 0.8.
    float defaultValue; // normalised, as the host receives it
    const char* defaultText;
    // The default of a discrete parameter is its choice's index divided by numSteps - 1: with 2
    // steps, 1.0 is index 1, "Poly".
    int numSteps; // 0: continuous
};

// Host order, as a host lists them.
const ExpectedParameter expectedParameters[] = {
    {"Polyphony", "", 1.0f, "Poly", 2},
    {"Osc Tune", "semi", 0.25f, "-12", 0},
    {"Osc Fine", "cent", 0.5f, "0.0", 0},
    {"Osc Mix", "%", 0.0f, " 100: 0", 0},
    {"Glide Mode", "", 0.0f, "Off", 3},
    {"Glide Rate", "%", 0.35f, "35", 0},
    {"Glide Bend", "semi", 0.5f, "0.00", 0},
    {"Filter Freq", "%", 1.0f, "100.0", 0},
    {"Filter Reso", "%", 0.15f, "15", 0},
    {"Filter Env", "%", 0.75f, "50.0", 0},
    {"Filter LFO", "%", 0.0f, "0", 0},
    {"Velocity", "%", 0.5f, "0", 0},
    {"Filter Attack", "%", 0.0f, "0", 0},
    {"Filter Decay", "%", 0.3f, "30", 0},
    {"Filter Sustain", "%", 0.0f, "0", 0},
    {"Filter Release", "%", 0.25f, "25", 0},
    {"Env Attack", "%", 0.0f, "0", 0},
    {"Env Decay", "%", 0.5f, "50", 0},
    {"Env Sustain", "%", 1.0f, "100", 0},
    {"Env Release", "%", 0.3f, "30", 0},
    {"LFO Rate", "Hz", 0.81f, "5.312", 0},
    {"LFO Waveforms", "", 0.0f, "Sine", 4},
    {"Vibrato", "%", 0.5f, "0.0", 0},
    {"Noise", "%", 0.0f, "0", 0},
    {"Octave", "", 0.5f, "0", 0},
    {"Tuning", "cent", 0.5f, "0.0", 0},
    {"Output Level", "dB", 0.8f, "0.0", 0},
    {"Drive", "%", 0.0f, "0.0", 0},
    {"Filter Type", "", 0.0f, "LP", 3},
};
} // namespace

TEST_F (HostedPyxo, ListsItsParametersInHostOrderWithNamesLabelsAndDefaults)
{
    const auto parameters = ownParameters (*instance);
    // Stops the test on a different count, since the loop below indexes the table by the host's
    // list.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedParameters));

    // The wrapper's own parameters follow the plug-in's.
    EXPECT_EQ (instance->getParameters().indexOf (parameters.getLast()), parameters.size() - 1);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto& parameter = *parameters[i];
        SCOPED_TRACE (testing::Message() << "host index " << i << ", " << expected.name);

        EXPECT_EQ (parameter.getName (128), juce::String (expected.name));
        EXPECT_EQ (parameter.getLabel(), juce::String (expected.label));
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_NEAR (parameter.getDefaultValue(), expected.defaultValue, 1.0e-6f);
        // A new instance has to start at its defaults, so the present value and the present text
        // are held against the same row as the default.
        EXPECT_NEAR (parameter.getValue(), expected.defaultValue, 1.0e-6f);
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 128), juce::String (expected.defaultText));
        EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String (expected.defaultText));

        if (expected.numSteps > 0)
        {
            EXPECT_TRUE (parameter.isDiscrete());
            EXPECT_EQ (parameter.getNumSteps(), expected.numSteps);
        }
        else
        {
            EXPECT_FALSE (parameter.isDiscrete());
        }
    }
}

TEST_F (HostedPyxo, ShowsTheValueTextsOfChosenValues)
{
    struct Case
    {
        const char* name;
        float value; // normalised
        const char* text;
    };

    // The ends 0 and 1 pin down a range, the values between pin down its curve. Velocity is linear
    // from -100 to 100, so 0.05 gives -100 + 200 * 0.05 = -90, while 0 itself reads "OFF". The LFO
    // Rate texts fit exp (7 * value - 4): 1 gives exp (3) = 20.086, and the default of 0.81 gives
    // exp (1.67) = 5.312.
    const Case cases[] = {
        {"Polyphony", 0.0f, "Mono"},    {"Glide Mode", 0.5f, "Legato"},
        {"Glide Mode", 1.0f, "Always"}, {"LFO Waveforms", 1.0f, "Triangle"},
        {"Filter Type", 1.0f, "BP"},    {"Osc Mix", 1.0f, "  50:50"},
        {"Osc Tune", 1.0f, "24"},       {"Glide Bend", 0.0f, "-36.00"},
        {"Glide Bend", 1.0f, "36.00"},  {"Velocity", 0.0f, "OFF"},
        {"Velocity", 0.05f, "-90"},     {"Velocity", 1.0f, "100"},
        {"LFO Rate", 0.0f, "0.018"},    {"LFO Rate", 1.0f, "20.086"},
        {"Vibrato", 0.0f, "PWM 100.0"}, {"Vibrato", 1.0f, "100.0"},
        {"Octave", 0.0f, "-2"},         {"Output Level", 0.0f, "-24.0"},
        {"Output Level", 1.0f, "6.0"},
    };

    for (const auto& c : cases)
    {
        // A missing parameter has already been reported by findParameter(), so the loop goes on
        // with the other cases.
        if (auto* parameter = HostedPlugin::findParameter (*instance, c.name))
        {
            // getText() formats the value it is given without setting it, so the cases do not
            // affect one another.
            EXPECT_EQ (parameter->getText (c.value, 128), juce::String (c.text)) << c.name << " at " << c.value;
        }
    }
}

TEST_F (HostedPyxo, PlaysANoteAndFallsSilentAfterItsRelease)
{
    prepare();

    // Before the first note the output must be exactly zero, not just quiet.
    const auto beforeNote = HostedPlugin::render (*instance, blocksFor (0.1));
    EXPECT_EQ (beforeNote.peak, 0.0f);

    // The note is still held when this returns: the note-off goes out with the next call.
    const auto held = HostedPlugin::render (*instance, blocksFor (0.5), noteOn (60));
    EXPECT_TRUE (held.finite);
    EXPECT_GT (held.rms, 1.0e-2f);
    EXPECT_LE (held.peak, 1.0f);

    // The default release has a time constant of about 40 ms: two seconds are plenty.
    const auto release = HostedPlugin::render (*instance, blocksFor (2.0), noteOff (60));
    EXPECT_TRUE (release.finite);

    // A decaying tail may remain, so the limit is 1.0e-4 (-80 dB) and not the exact zero demanded
    // before the note.
    const auto afterRelease = HostedPlugin::render (*instance, blocksFor (0.1));
    EXPECT_LT (afterRelease.peak, 1.0e-4f);
}

TEST_F (HostedPyxo, FollowsAutomationOfOutputLevel)
{
    prepare();
    auto* outputLevel = HostedPlugin::findParameter (*instance, "Output Level");
    ASSERT_NE (outputLevel, nullptr);

    // The level of the note's start is thrown away, so that the reference below is taken from the
    // held note.
    HostedPlugin::render (*instance, blocksFor (0.3), noteOn (60));
    const auto atDefault = HostedPlugin::render (*instance, blocksFor (0.2));
    // Also guards the division further down against a silent reference.
    ASSERT_GT (atDefault.rms, 1.0e-2f);

    // -24 dB. The change travels like host automation: in the next block's parameter changes, which
    // the plug-in maps at the start of that block. No message loop is needed for it.
    outputLevel->beginChangeGesture();
    outputLevel->setValueNotifyingHost (0.0f);
    outputLevel->endChangeGesture();

    // Let the gain ramp end, then compare with the expected factor of 10^(-24/20).
    HostedPlugin::render (*instance, blocksFor (0.1));
    // The same held note is measured over the same length, so the ratio of the two levels shows
    // the gain. The tolerance accepts 0.048 to 0.078, about -26.4 to -22.2 dB.
    const auto automated = HostedPlugin::render (*instance, blocksFor (0.2));
    EXPECT_NEAR (automated.rms / atDefault.rms, 0.063f, 0.015f);
    EXPECT_EQ (currentText (*instance, "Output Level"), juce::String ("-24.0"));
}

TEST_F (HostedPyxo, RestoresSavedStateInASecondInstanceByteForByte)
{
    prepare();

    // Each value differs from its default, so an instance that ignored the state could not pass.
    // Choices and continuous values are both covered.
    const std::pair<const char*, float> changes[] = {
        {"Polyphony", 0.0f},   {"Osc Mix", 0.4f},      {"Filter Freq", 0.25f}, {"LFO Rate", 0.5f},
        {"Filter Type", 1.0f}, {"Output Level", 0.5f}, {"Drive", 0.7f},
    };

    for (const auto& [name, value] : changes)
    {
        if (auto* parameter = HostedPlugin::findParameter (*instance, name))
            parameter->setValueNotifyingHost (value);
    }

    // The changes reach the plug-in with the next block.
    HostedPlugin::render (*instance, 1);

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);

    // The second instance is neither prepared nor rendered: the restored values have to show in
    // its parameters straight after the state is set.
    auto second = HostedPlugin::create();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    const auto original = ownParameters (*instance);
    const auto restored = ownParameters (*second);
    // The loop below reads both lists with one index.
    ASSERT_EQ (restored.size(), original.size());

    for (int i = 0; i < original.size(); ++i)
    {
        EXPECT_NEAR (restored[i]->getValue(), original[i]->getValue(), 1.0e-6f) << original[i]->getName (128);
        EXPECT_EQ (restored[i]->getCurrentValueAsText(), original[i]->getCurrentValueAsText())
            << original[i]->getName (128);
    }

    // The comparison above would also pass if the changes had reached neither instance; these two
    // texts prove that they arrived.
    EXPECT_EQ (currentText (*second, "Filter Type"), juce::String ("BP"));
    EXPECT_EQ (currentText (*second, "Polyphony"), juce::String ("Mono"));

    juce::MemoryBlock savedAgain;
    second->getStateInformation (savedAgain);
    // Equal bytes also cover what the state holds besides the parameter values.
    EXPECT_EQ (savedAgain, saved);
}

TEST_F (HostedPyxo, PublishesOneProgramNamedDefault)
{
    // JUCE's host lists programs only behind a program-change parameter, which a plug-in with one
    // program lacks; a VST3 host (and Steinberg's validator) reads the wrapper's program list.
    struct ProgramLists : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            auto* component = client.getIComponentPtr();
            Steinberg::Vst::IUnitInfo* found = nullptr;
            // Returning early leaves names empty, so the comparison after the visit reports the
            // failure.
            if (component == nullptr ||
                component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &found) != Steinberg::kResultOk ||
                found == nullptr)
                return;

            // queryInterface() has already added a reference. Passing false takes that one over
            // without adding another, and the smart pointer releases it when the visit ends.
            const Steinberg::IPtr<Steinberg::Vst::IUnitInfo> unitInfo (found, false);

            for (Steinberg::int32 list = 0; list < unitInfo->getProgramListCount(); ++list)
            {
                Steinberg::Vst::ProgramListInfo info{};
                if (unitInfo->getProgramListInfo (list, info) != Steinberg::kResultOk)
                    continue;

                for (Steinberg::int32 program = 0; program < info.programCount; ++program)
                {
                    // Filled with zeros, so if getProgramName() fails and writes nothing, an empty
                    // name is added and the comparison fails.
                    Steinberg::Vst::String128 name{};
                    unitInfo->getProgramName (info.id, program, name);
                    // A VST3 String128 holds zero-terminated UTF-16, hence the cast to JUCE's
                    // UTF-16 character type.
                    names.add (
                        juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)));
                }
            }
        }

        juce::StringArray names;
    } lists;

    // The visitor is called before getExtensions() returns, so the names can be read on the next
    // line.
    instance->getExtensions (lists);
    EXPECT_EQ (lists.names, juce::StringArray ("Default"));
    EXPECT_EQ (instance->getNumPrograms(), 0) << "no program-change parameter";
}
