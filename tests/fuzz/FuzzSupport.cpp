/*
 * Gives the fuzz targets a private HOME folder, one way to fail, and checks on a processor's
 * parameters, saved state and rendered sound. Each check either returns a description of what
 * broke or passes it to fail, which ends the process. The restore check loads a chunk into a
 * second processor and compares values by index, so it relies on parameterValues listing
 * parameters in a fixed order. The sound check renders blocks and hands the output and the
 * engine's fields to the functions of EngineStateCheck.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "tests/hardening/EngineStateCheck.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fuzz
{
juce::File makeTemporaryHome()
{
    std::string home = (std::filesystem::temp_directory_path() / "pyxo-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so home names the created folder from here
    // on.
    if (mkdtemp (home.data()) == nullptr)
        fail ("cannot create a temporary HOME");
    setenv ("HOME", home.c_str(), 1);
    return juce::File (home);
}

void fail (const std::string& message)
{
    std::fprintf (stderr, "FUZZ FAILURE: %s\n", message.c_str());
    // Aborting raises a signal that libFuzzer treats as a crash, so it keeps the input that led
    // here.
    std::abort();
}

// Parameters that are not ranged are skipped, so an index here matches getParameters() only while
// every parameter is ranged; expectChunkRestores depends on that match.
std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (ranged->convertFrom0to1 (ranged->getValue()));
    return values;
}

std::string findBrokenParameter (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;

        const auto normalised = ranged->getValue();
        const auto value = ranged->convertFrom0to1 (normalised);
        const auto& range = ranged->getNormalisableRange();

        // The comparisons are negated because NaN fails every comparison: a plain test for "below
        // or above" would let it through.
        if (! (normalised >= 0.0f && normalised <= 1.0f) || ! (value >= range.start && value <= range.end))
            return ranged->getParameterID().toStdString() + " = " + std::to_string (value);
    }

    return {};
}

// The tolerance scales with each range: a span of 100 allows a difference of 0.001. `expected`
// needs at least as many values as the fresh processor has.
void expectChunkRestores (const juce::MemoryBlock& chunk, const std::vector<float>& expected, const char* what)
{
    PyxoAudioProcessor reloaded;
    reloaded.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto values = parameterValues (reloaded);

    // Text round trips may move a value by a rounding step; a lost value moves much further.
    for (size_t i = 0; i < values.size(); ++i)
        if (const auto& range =
                dynamic_cast<juce::RangedAudioParameter*> (reloaded.getParameters()[(int) i])->getNormalisableRange();
            ! (std::abs (values[i] - expected[i]) <= 1.0e-5f * (range.end - range.start)))
            fail (std::string (what) + ": the saved state does not restore parameter " +
                  reloaded.getParameters()[(int) i]->getName (64).toStdString() + " (" + std::to_string (values[i]) +
                  " instead of " + std::to_string (expected[i]) + ")");
}

void expectPlaysSoundly (PyxoAudioProcessor& processor, const char* what)
{
    constexpr int blockSize = 96;
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < 3; ++block)
    {
        // Notes start in the first block only, at samples 6, 1, 4 and 1, so the later blocks check
        // voices that are already sounding.
        if (block == 0)
            for (auto note : {48, 64, 67, 127})
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), note % 7);

        processor.processBlock (buffer, midi);

        if (auto broken = findBrokenOutput (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), blockSize);
            ! broken.empty())
            fail (std::string (what) + ": output " + broken);

        if (auto broken = findBrokenEngineState (processor.engine); ! broken.empty())
            fail (std::string (what) + ": engine " + broken);
    }
}
} // namespace fuzz
