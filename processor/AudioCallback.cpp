#include "processor/MidiSpans.h"
#include "processor/PyxoAudioProcessor.h"

#include <utility>

void PyxoAudioProcessor::prepareToPlay (double sampleRate, int)
{
    engine.setSampleRate (sampleRate);
    // Mapped coefficients depend on the sample rate, so the next block has to compute them again.
    parametersChanged = true;
    scopeBuffer.prepare (getChannelCountOfBus (false, 0), sampleRate);
    reset();
}

void PyxoAudioProcessor::releaseResources() {}

void PyxoAudioProcessor::reset()
{
    engine.reset();
    // Start at the present level instead of ramping up from the old one.
    engine.outputGain.setCurrentAndTargetValue (juce::Decibels::decibelsToGain (usableValue (*outputLevelParam)));
}

void PyxoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    beginBlock (buffer);

    // Back from a bypass, the voices that played on unheard fade in instead of starting mid-waveform.
    if (std::exchange (bypassed, false))
    {
        const auto gain = engine.outputGain.getTargetValue();
        engine.outputGain.setCurrentAndTargetValue (0.0f);
        engine.outputGain.setTargetValue (gain);
    }

    renderWithMidi (buffer, midi);
    scopeBuffer.write (buffer);
}

void PyxoAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    beginBlock (buffer);
    bypassed = true;

    // The engine goes on following the keys, the pedal and the time without being heard, so that keys
    // released during a bypass do not sound on after it, and a chord still held comes back as it is.
    renderWithMidi (buffer, midi);
    buffer.clear();
    scopeBuffer.write (buffer);
}

void PyxoAudioProcessor::beginBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto lastChannel = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (auto ch = getTotalNumInputChannels(); ch < lastChannel; ++ch)
        buffer.clear (ch, 0, numSamples);

    if (resetRequested.exchange (false))
        reset();

    // Offline every block maps and the flag keeps its value; otherwise the flag is consumed whenever
    // it is set, and a moved value maps in the very block whose start sees it.
    auto expected = true;
    if (isNonRealtime())
        updateParameters();
    else if (parametersChanged.compare_exchange_strong (expected, false) || parameterValuesMoved())
        updateParameters();
}

void PyxoAudioProcessor::renderWithMidi (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto stereo = getTotalNumOutputChannels() > 1 && numChannels > 1;
    const auto presetCount = (int) factoryPresets.size();

    forEachMidiSpan (
        midi, buffer.getNumSamples(),
        [&] (int start, int count)
        {
            if (numChannels == 0)
                return;

            auto* left = buffer.getWritePointer (0) + start;
            auto* right = stereo ? buffer.getWritePointer (1) + start : nullptr;
            engine.renderBlock (left, right, count);
        },
        [&] (int status, int data1, int data2)
        {
            if ((status & 0xf0) == 0xb0 && data1 == 7)
            {
                // Volume from the keyboard moves the Output Level control as one gesture.
                outputLevelParam->beginChangeGesture();
                // The control takes a normalised value: 0 gives -24 dB, 64 about -8.9 dB and 127
                // gives +6 dB.
                outputLevelParam->setValueNotifyingHost ((float) data2 / 127.0f);
                outputLevelParam->endChangeGesture();
            }
            else if ((status & 0xf0) == 0xc0 && data1 < presetCount)
            {
                setCurrentProgram (data1);
            }

            // Volume and program changes go on to the engine as well.
            engine.handleMidiMessage (status, data1, data2);
        });

    midi.clear();
}
