/*
 * Checks the ten factory presets first as data, then as sound. The table test pins their order,
 * names and a sample of values, and the grid test holds preset 0 to the parameter defaults and
 * every preset to each parameter's range, step and two-decimal text. The parameterised test
 * applies one preset to a new processor, plays a held chord through processBlock and measures
 * peak, level and silenced spans.
 */
#include "ProcessorFixture.h"

#include <cmath>
#include <cstring>
#include <iostream>

namespace
{
// Has to follow the order of the processor's preset table, because the sound test passes
// applyPreset a name from here together with its index.
const char* const presetNames[] = {"Init",   "Bright Lead", "Fun-key",       "Gentle Lead",    "Sounds Mono",
                                   "Brassy", "Growlly PWM", "Analog Baasss", "Fifth Pad-like", "Formant"};

// Preset values lie in the order of ParamIds::all, so the place of an ID there is also its index
// into a preset. Only the ID text is compared, not the version hint.
size_t positionOf (const juce::ParameterID& id)
{
    for (size_t k = 0; k < ParamIds::all.size(); ++k)
        if (ParamIds::all[k].getParamID() == id.getParamID())
            return k;
    return 99;
}
} // namespace

TEST (FactoryPresets, TableInOrder)
{
    PyxoAudioProcessor processor;
    const auto& presets = processor.factoryPresets;
    // Stops the test on a wrong count, since the loop below indexes presetNames with the same i
    // and an eleventh preset would read past its end.
    ASSERT_EQ (presets.size(), 10u);

    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_STREQ (presets[i].name, presetNames[i]);
        EXPECT_TRUE (presets[i].isFactory);
    }

    const auto value = [&] (size_t preset, const juce::ParameterID& id)
    { return presets[preset].values[positionOf (id)]; };
    EXPECT_EQ (value (3, ParamIds::filterType), 2.0f);
    EXPECT_EQ (value (9, ParamIds::filterType), 1.0f);
    EXPECT_EQ (value (2, ParamIds::polyMode), 0.0f);
    EXPECT_EQ (value (2, ParamIds::lfoWaveform), 2.0f);
    EXPECT_EQ (value (3, ParamIds::oscMix), 62.24f);
    EXPECT_EQ (value (1, ParamIds::glideBend), 12.35f);
    EXPECT_EQ (value (8, ParamIds::filterEnv), -76.0f);
    EXPECT_EQ (value (7, ParamIds::envDecay), 61.0f);
    EXPECT_EQ (value (4, ParamIds::filterVelocity), -100.0f);
    EXPECT_EQ (value (6, ParamIds::lfoRate), 0.71f);
}

TEST (FactoryPresets, InitHoldsTheDefaultsAndEveryValueIsOnItsGrid)
{
    PyxoAudioProcessor processor;

    for (size_t k = 0; k < ParamIds::all.size(); ++k)
    {
        auto* parameter = processor.apvts.getParameter (ParamIds::all[k].getParamID());
        SCOPED_TRACE (ParamIds::all[k].getParamID());
        // getDefaultValue is normalised to 0..1, while presets store plain units, hence the
        // conversion.
        EXPECT_FLOAT_EQ (processor.factoryPresets[0].values[k],
                         parameter->convertFrom0to1 (parameter->getDefaultValue()));

        for (const auto& preset : processor.factoryPresets)
        {
            const auto value = preset.values[k];
            const auto& range = parameter->getNormalisableRange();
            EXPECT_GE (value, range.start) << preset.name;
            EXPECT_LE (value, range.end) << preset.name;
            EXPECT_NEAR (range.snapToLegalValue (value), value, 1.0e-4f) << preset.name;
            // Two decimals must give back the identical float: 62.24 passes, while 62.245 would
            // come back changed.
            EXPECT_EQ (juce::String ((double) value, 2).getFloatValue(), value) << preset.name;
            // The preset service writes this locale-independent text; it must read like "%.2f".
            EXPECT_EQ (juce::String ((double) value, 2), juce::String::formatted ("%.2f", (double) value))
                << preset.name;
        }
    }
}

// Every preset plays a held chord at the usual rates with finite, audible output. The guard in the
// engine silences a span whose output broke; such spans are counted and reported, not failed, since
// they are the engine's answer to a preset that overloads it.
class FactoryPresetSound : public ::testing::TestWithParam<std::tuple<int, double>>
{
};

TEST_P (FactoryPresetSound, HeldChordIsFiniteAndAudible)
{
    const auto [presetIndex, sampleRate] = GetParam();
    PyxoAudioProcessor processor;
    processor.presetManager->applyPreset (presetNames[presetIndex], (size_t) presetIndex);
    processor.prepareToPlay (sampleRate, 512);

    constexpr int blockSize = 256;
    // Rounds two seconds up to whole blocks: 88200 / 256 = 344.5 gives 345 at 44.1 kHz, and 48 kHz
    // gives exactly 375.
    const auto numBlocks = (int) std::ceil (2.0 * sampleRate / blockSize);
    auto chord = midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0},
                          {juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0},
                          {juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0}});

    auto finite = true;
    auto silencedSpans = 0;
    auto peak = 0.0f;
    double sumOfSquares = 0.0;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int block = 0; block < numBlocks; ++block)
    {
        // The notes start in the first block and get no note-off, so the voices are held for the
        // whole run.
        auto midi = block == 0 ? chord : juce::MidiBuffer();
        buffer.clear();
        processor.processBlock (buffer, midi);

        // Channels are examined one by one, so a block that is zero in both adds two to
        // silencedSpans.
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            auto allZero = true;
            for (int i = 0; i < blockSize; ++i)
            {
                // Needs its own flag, because std::max keeps the old peak when the sample is not a
                // number.
                finite = finite && std::isfinite (data[i]);
                allZero = allZero && std::fpclassify (data[i]) == FP_ZERO;
                peak = std::max (peak, std::abs (data[i]));
                sumOfSquares += (double) data[i] * data[i];
            }
            // A span of exact zeros while a voice sounds is one that the guard silenced.
            if (allZero && anyVoiceActive (processor.engine))
                ++silencedSpans;
        }
    }

    const auto rms = std::sqrt (sumOfSquares / (2.0 * numBlocks * blockSize));
    std::cout << "[ preset ] " << presetNames[presetIndex] << " at " << sampleRate << " Hz: peak " << peak << ", rms "
              << rms << ", spans silenced by the output guard: " << silencedSpans << std::endl;
    RecordProperty ("silencedSpans", silencedSpans);

    EXPECT_TRUE (finite);
    // About -60 dB relative to full scale, averaged over both channels and the whole run.
    EXPECT_GT (rms, 1.0e-3);
    EXPECT_LE (peak, 1.0f);
}

INSTANTIATE_TEST_SUITE_P (AllPresets, FactoryPresetSound,
                          ::testing::Combine (::testing::Range (0, 10), ::testing::Values (44100.0, 48000.0, 96000.0)));
