#include "ProcessorFixture.h"

// Saved states written by the JUCE 7 and the JUCE 8 builds from the same settings. The two versions
// write some numbers differently ("30.0" against "30.00000190734863"), yet each build loads either
// chunk to the same parameter values and saves what it loaded again unchanged.
namespace
{
const char* const fixtureNames[] = {"state-juce7.chunk", "state-juce8.chunk"};

juce::MemoryBlock fixture (const char* name)
{
    juce::MemoryBlock chunk;
    juce::File (PYXO_STATE_FIXTURE_DIR).getChildFile (name).loadFileAsData (chunk);
    return chunk;
}

// The settings of the fixtures: every third parameter at its default, the others at a quarter or
// three quarters of their range, and a preset name.
void applyFixtureSettings (PyxoAudioProcessor& processor)
{
    for (size_t i = 0; i < ParamIds::all.size(); ++i)
    {
        auto& parameter = parameterOf (processor, ParamIds::all[i]);
        if (i % 3 != 0)
            parameter.setValueNotifyingHost (i % 3 == 1 ? 0.25f : 0.75f);
    }
    processor.apvts.state.setProperty ("presetName", "Across Versions", nullptr);
}

std::vector<float> allValues (PyxoAudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto& id : ParamIds::all)
        values.push_back (parameterValue (processor, id));
    return values;
}
} // namespace

TEST (SavedStateAcrossJuceVersions, EitherVersionsChunkLoadsTheSameValues)
{
    PyxoAudioProcessor expected;
    applyFixtureSettings (expected);
    const auto expectedValues = allValues (expected);

    for (const auto* name : fixtureNames)
    {
        const auto chunk = fixture (name);
        ASSERT_GT (chunk.getSize(), 8u) << name;

        PyxoAudioProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        const auto values = allValues (processor);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ (values[i], expectedValues[i]) << name << ": " << ParamIds::all[i].getParamID();
        EXPECT_EQ (processor.apvts.state["presetName"].toString(), juce::String ("Across Versions")) << name;
    }
}

TEST (SavedStateAcrossJuceVersions, EitherVersionsChunkSavesAgainByteForByte)
{
    for (const auto* name : fixtureNames)
    {
        const auto chunk = fixture (name);
        PyxoAudioProcessor processor;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_EQ (saved, chunk) << name << " saved again as:\n" << saved.toString();
    }
}

// Writes this build's fixture; run it by hand with --gtest_also_run_disabled_tests.
TEST (SavedStateAcrossJuceVersions, DISABLED_WriteTheFixtureOfThisJuceVersion)
{
    PyxoAudioProcessor processor;
    applyFixtureSettings (processor);

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto file =
        juce::File (PYXO_STATE_FIXTURE_DIR).getChildFile ("state-juce" + juce::String (JUCE_MAJOR_VERSION) + ".chunk");
    ASSERT_TRUE (file.replaceWithData (chunk.getData(), chunk.getSize()));
}
