/*
 * Describes the controls to the host: range, step, default, unit and, for some, a text function.
 * Values stay in the control's own units here, and updateParameters() turns them into engine
 * values. The "Init" factory preset repeats the defaults, so the two have to change together.
 * Factory presets store values in these units too, so a narrower range or a coarser step can alter
 * how they load.
 */
#include "processor/ParamIds.h"
#include "processor/PyxoAudioProcessor.h"
#include "processor/ValueTexts.h"

namespace
{
using Attributes = juce::AudioParameterFloatAttributes;
using TextFunction = juce::String (*) (float, int);

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::ParameterID& id, const juce::String& name,
                                                      juce::NormalisableRange<float> range, float defaultValue,
                                                      const juce::String& label, TextFunction toText = nullptr)
{
    auto attributes = Attributes().withLabel (label);
    // Without a function the parameter keeps JUCE's own number formatting.
    if (toText != nullptr)
        attributes = attributes.withStringFromValueFunction (toText);

    return std::make_unique<juce::AudioParameterFloat> (id, name, range, defaultValue, attributes);
}

std::unique_ptr<juce::AudioParameterChoice> makeChoice (const juce::ParameterID& id, const juce::String& name,
                                                        const juce::StringArray& items, int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (id, name, items, defaultIndex);
}

// An interval of 0 means no snapping. A skew below 1 gives the low end more of the control's
// travel; with symmetricSkew the middle gets it instead.
juce::NormalisableRange<float> range (float minimum, float maximum, float interval, float skew = 1.0f,
                                      bool symmetricSkew = false)
{
    return {minimum, maximum, interval, skew, symmetricSkew};
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout PyxoAudioProcessor::createParameterLayout()
{
    // Host order; it differs from the declaration order of ParamIds and never changes.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The mapping reads the index: 0 gives one voice, 1 gives eight. Presets store choices by
    // index, so moving an item here or in the other choices changes what stored presets select.
    layout.add (makeChoice (ParamIds::polyMode, "Polyphony", {"Mono", "Poly"}, 1));
    // The default of -12 doubles the second oscillator's period, which puts it an octave below the
    // first ones.
    layout.add (makeFloat (ParamIds::oscTune, "Osc Tune", range (-24.0f, 24.0f, 1.0f), -12.0f, "semi"));
    // The skew makes small detunings easy to set: at three quarters of the travel the value is 50
    // * 0.5^(1 / 0.3), about 5 cents.
    layout.add (makeFloat (ParamIds::oscFine, "Osc Fine", range (-50.0f, 50.0f, 0.1f, 0.3f, true), 0.0f, "cent"));
    layout.add (makeFloat (ParamIds::oscMix, "Osc Mix", range (0.0f, 100.0f, 0.0f), 0.0f, "%", oscMixValueToText));
    layout.add (makeChoice (ParamIds::glideMode, "Glide Mode", {"Off", "Legato", "Always"}, 0));
    layout.add (makeFloat (ParamIds::glideRate, "Glide Rate", range (0.0f, 100.0f, 1.0f), 35.0f, "%"));
    // The 0.01 step keeps preset values such as 12.35 from being rounded. Three quarters of the
    // travel is about 6.4 semitones.
    layout.add (makeFloat (ParamIds::glideBend, "Glide Bend", range (-36.0f, 36.0f, 0.01f, 0.4f, true), 0.0f, "semi",
                           glideBendValueToText));
    layout.add (makeFloat (ParamIds::filterFreq, "Filter Freq", range (0.0f, 100.0f, 0.1f), 100.0f, "%"));
    layout.add (makeFloat (ParamIds::filterReso, "Filter Reso", range (0.0f, 100.0f, 1.0f), 15.0f, "%"));
    layout.add (makeFloat (ParamIds::filterEnv, "Filter Env", range (-100.0f, 100.0f, 0.1f), 50.0f, "%"));
    layout.add (makeFloat (ParamIds::filterLFO, "Filter LFO", range (0.0f, 100.0f, 1.0f), 0.0f, "%"));
    // Below -90 the mapping switches velocity off, so the bottom of the range is not the strongest
    // reverse effect.
    layout.add (makeFloat (ParamIds::filterVelocity, "Velocity", range (-100.0f, 100.0f, 1.0f), 0.0f, "%",
                           velocityValueToText));
    // Envelope times are on an exponential scale: 10 points more make a stage about 2.1 times
    // slower.
    layout.add (makeFloat (ParamIds::filterAttack, "Filter Attack", range (0.0f, 100.0f, 1.0f), 0.0f, "%"));
    layout.add (makeFloat (ParamIds::filterDecay, "Filter Decay", range (0.0f, 100.0f, 1.0f), 30.0f, "%"));
    layout.add (makeFloat (ParamIds::filterSustain, "Filter Sustain", range (0.0f, 100.0f, 1.0f), 0.0f, "%"));
    layout.add (makeFloat (ParamIds::filterRelease, "Filter Release", range (0.0f, 100.0f, 1.0f), 25.0f, "%"));
    layout.add (makeFloat (ParamIds::envAttack, "Env Attack", range (0.0f, 100.0f, 1.0f), 0.0f, "%"));
    layout.add (makeFloat (ParamIds::envDecay, "Env Decay", range (0.0f, 100.0f, 1.0f), 50.0f, "%"));
    layout.add (makeFloat (ParamIds::envSustain, "Env Sustain", range (0.0f, 100.0f, 1.0f), 100.0f, "%"));
    layout.add (makeFloat (ParamIds::envRelease, "Env Release", range (0.0f, 100.0f, 1.0f), 30.0f, "%"));
    // The value is a position from 0 to 1, not hertz. The mapping uses exp(7x - 4): about 0.018 Hz
    // at 0, 5.3 Hz at the default and 20 Hz at 1.
    layout.add (makeFloat (ParamIds::lfoRate, "LFO Rate", range (0.0f, 1.0f, 0.0f), 0.81f, "Hz", lfoRateValueToText));
    layout.add (makeChoice (ParamIds::lfoWaveform, "LFO Waveforms", {"Sine", "Saw", "Square", "Triangle"}, 0));
    layout.add (makeFloat (ParamIds::vibrato, "Vibrato", range (-100.0f, 100.0f, 0.1f), 0.0f, "%", vibratoValueToText));
    layout.add (makeFloat (ParamIds::noise, "Noise", range (0.0f, 100.0f, 1.0f), 0.0f, "%"));
    // Built directly because it has no unit label. It is a float parameter, but the step of 1
    // restricts it to whole octaves.
    layout.add (
        std::make_unique<juce::AudioParameterFloat> (ParamIds::octave, "Octave", range (-2.0f, 2.0f, 1.0f), 0.0f));
    layout.add (makeFloat (ParamIds::tuning, "Tuning", range (-100.0f, 100.0f, 0.1f), 0.0f, "cent"));
    // The lowest setting is a gain of about 0.063, not silence.
    layout.add (makeFloat (ParamIds::outputLevel, "Output Level", range (-24.0f, 6.0f, 0.1f), 0.0f, "dB"));
    layout.add (makeFloat (ParamIds::driveAmount, "Drive", range (0.0f, 100.0f, 0.1f), 0.0f, "%"));
    layout.add (makeChoice (ParamIds::filterType, "Filter Type", {"LP", "HP", "BP"}, 0));

    return layout;
}
