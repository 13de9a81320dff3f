/*
 * Measures the whole audio processor: block processing with eight held notes, a round trip of the
 * saved state, and the loading of factory presets. Its own main replaces the library's, because
 * JUCE has to be initialised and HOME redirected before the first processor is constructed.
 * PlayingProcessor does the setup for the block benchmark outside the timed loop.
 */
#include "processor/PyxoAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct PlayingProcessor
{
    PyxoAudioProcessor processor;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;

    // Applies the preset before prepareToPlay, then adds notes 48, 51 and so on up to 69 at sample
    // 0. The block processed here delivers the note-ons before timing begins. presetIndex is not
    // checked and must lie within factoryPresets.
    explicit PlayingProcessor (int presetIndex)
    {
        processor.presetManager->applyPreset (processor.factoryPresets[(size_t) presetIndex].name,
                                              (size_t) presetIndex);
        processor.prepareToPlay (sampleRate, blockSize);
        for (int note = 48; note < 72; note += 3)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
    }
};

// Eight held voices, the parameters mapped anew on every block or only once.
void processBlockEightVoices (benchmark::State& state)
{
    PlayingProcessor playing ((int) state.range (0));
    const auto mapEveryBlock = state.range (1) != 0;

    for (auto _ : state)
    {
        // Written before every block, so that each iteration starts from the same flag whatever
        // the previous block left in it.
        playing.processor.parametersChanged = mapEveryBlock;
        playing.processor.processBlock (playing.buffer, playing.midi);
        benchmark::DoNotOptimize (playing.buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    // The iteration count is multiplied in by hand here, so the plain rate flag only divides by
    // time.
    state.counters["realtime_x"] =
        benchmark::Counter ((double) state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
// Three presets times two mapping modes gives six runs.
BENCHMARK (processBlockEightVoices)->ArgsProduct ({{0, 3, 8}, {0, 1}})->ArgNames ({"preset", "map"});

void saveAndLoadState (benchmark::State& state)
{
    PyxoAudioProcessor processor;

    for (auto _ : state)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        benchmark::DoNotOptimize (chunk.getData());
    }
}
BENCHMARK (saveAndLoadState);

void applyFactoryPreset (benchmark::State& state)
{
    PyxoAudioProcessor processor;
    std::size_t index = 0;

    for (auto _ : state)
    {
        processor.presetManager->applyPreset ("Preset", index);
        // Wraps to 0 after the last factory preset, so the index stays valid for any number of
        // iterations.
        index = (index + 1) % processor.factoryPresets.size();
    }
}
BENCHMARK (applyFactoryPreset);
} // namespace

// The processors create their preset folder: keep it out of the user's documents.
int main (int argc, char** argv)
{
    // A writable array, because mkdtemp replaces the six X characters in place.
    char home[] = "/tmp/pyxo-benchmark-home-XXXXXX";
    if (mkdtemp (home) == nullptr || setenv ("HOME", home, 1) != 0)
        return 2;

    int result = 0;
    {
        // The inner scope shuts JUCE down before the temporary home is deleted.
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    juce::File (home).deleteRecursively();
    return result;
}
