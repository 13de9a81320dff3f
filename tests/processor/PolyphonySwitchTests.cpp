/*
 * Holds a chord while polyMode changes, in both directions, and looks for notes left hanging
 * afterwards. One render helper carries each run through its stages: play, switch, release each
 * key, wait, then demand exact silence.
 */
#include "ProcessorFixture.h"

#include <utility>

// A chord held across a switch of Polyphony, then released key by key: seconds later the output is silent.
TEST (PolyphonySwitch, ReleasedChordFallsSilentAfterASwitch)
{
    constexpr int blockSize = 512;
    constexpr double sampleRate = 48000.0;
    const std::pair<float, float> switches[] = {{1.0f, 0.0f}, {0.0f, 1.0f}}; // Poly to Mono, Mono to Poly

    for (const auto& [from, to] : switches)
    {
        SCOPED_TRACE ("polyMode " + std::to_string (from) + " to " + std::to_string (to));
        PyxoAudioProcessor processor;
        setParameter (processor, ParamIds::polyMode, from);
        processor.prepareToPlay (sampleRate, blockSize);

        // Renders whole blocks, rounded up, and returns the peak of both channels. The events go
        // into the first block only, as std::exchange leaves an empty buffer for the rest.
        auto render = [&] (double seconds, juce::MidiBuffer midi = {})
        {
            float peak = 0.0f;

            for (int done = 0; done < (int) (seconds * sampleRate); done += blockSize)
            {
                const auto buffer = renderBlock (processor, blockSize, std::exchange (midi, {}));
                peak = std::max ({peak, buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize)});
            }

            return peak;
        };

        render (0.5, midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0},
                              {juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0},
                              {juce::MidiMessage::noteOn (1, 67, (juce::uint8) 100), 0}}));

        setParameter (processor, ParamIds::polyMode, to);
        // Raised by hand so that the next block picks up the switch at once.
        processor.parametersChanged = true;
        // The chord has to survive the switch audibly, or the silence at the end would prove
        // nothing.
        EXPECT_GT (render (0.25), 0.1f);

        for (const int key : {60, 64, 67})
            render (0.25, midiOf ({{juce::MidiMessage::noteOff (1, key), 0}}));

        // Lets the releases die away, and its peak is ignored. A magnitude is not negative, so the
        // limit of 0 below demands that every sample of the last second is zero.
        render (4.0);
        EXPECT_LE (render (1.0), 0.0f);
    }
}
