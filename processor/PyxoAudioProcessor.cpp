/*
 * Sets up the plug-in and answers the host's queries, while rendering and parameter mapping run in
 * the block callbacks. The constructor resolves the parameter pointers once, fills the tables kept
 * by host parameter index, seeds the preset properties and then listens to the state tree. The
 * tree callbacks do no mapping themselves: they raise atomic flags, which beginBlock acts on at
 * the start of a block.
 */
#include "processor/PyxoAudioProcessor.h"

#include "editor/PyxoAudioProcessorEditor.h"

#include "processor/ParamIds.h"

namespace
{
// An unknown ID and a parameter of another type both give null. The assertion stops debug builds
// only, so the ID and ParameterType must match what createParameterLayout registers.
template <typename ParameterType>
ParameterType* findParameter (juce::AudioProcessorValueTreeState& state, const juce::ParameterID& id)
{
    auto* parameter = dynamic_cast<ParameterType*> (state.getParameter (id.getParamID()));
    jassert (parameter != nullptr);
    return parameter;
}
} // namespace

// apvts is the first member, so createParameterLayout runs before the other members are
// initialised and must not read them.
PyxoAudioProcessor::PyxoAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Parameters", createParameterLayout())
{
    // Fetched in declaration order, so the filter type comes last.
    oscMixParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::oscMix);
    oscTuneParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::oscTune);
    oscFineParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::oscFine);
    // Choices are fetched as their own type because updateParameters reads them through
    // getIndex(), while floats go through usableValue().
    glideModeParam = findParameter<juce::AudioParameterChoice> (apvts, ParamIds::glideMode);
    glideRateParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::glideRate);
    glideBendParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::glideBend);
    filterFreqParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterFreq);
    filterResoParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterReso);
    filterEnvParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterEnv);
    filterLFOParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterLFO);
    filterVelocityParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterVelocity);
    filterAttackParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterAttack);
    filterDecayParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterDecay);
    filterSustainParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterSustain);
    filterReleaseParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::filterRelease);
    envAttackParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::envAttack);
    envDecayParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::envDecay);
    envSustainParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::envSustain);
    envReleaseParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::envRelease);
    lfoRateParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::lfoRate);
    lfoWaveformParam = findParameter<juce::AudioParameterChoice> (apvts, ParamIds::lfoWaveform);
    vibratoParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::vibrato);
    noiseParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::noise);
    octaveParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::octave);
    tuningParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::tuning);
    outputLevelParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::outputLevel);
    polyModeParam = findParameter<juce::AudioParameterChoice> (apvts, ParamIds::polyMode);
    driveAmountParam = findParameter<juce::AudioParameterFloat> (apvts, ParamIds::driveAmount);
    filterTypeParam = findParameter<juce::AudioParameterChoice> (apvts, ParamIds::filterType);

    // Each entry is filed under its host index, which usableValue also uses. The loops in
    // updateParameters and parameterValuesMoved visit every slot, so none may stay null.
    for (const auto& id : ParamIds::all)
    {
        auto* parameter = findParameter<juce::RangedAudioParameter> (apvts, id);
        const auto index = (std::size_t) parameter->getParameterIndex();
        jassert (index < numParameters);
        allParameters[index] = parameter;
        // The default is normalised, but this table holds the parameter's own units: on a linear
        // range of 0 to 100, 0.5 is stored as 50. A non-finite value therefore falls back to the
        // default until a finite one has been read.
        usableValues[index] = parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    apvts.state.setProperty ("presetName", "Init", nullptr);
    apvts.state.setProperty ("presetType", 0, nullptr);
    apvts.state.setProperty ("presetIndex", 0, nullptr);
    apvts.state.setProperty ("presetParamsDidChange", 0, nullptr);
    apvts.state.setProperty ("version", "1.0.0", nullptr);

    // The table is filled before the manager receives it; its size also bounds the MIDI program
    // changes that renderWithMidi accepts.
    createFactoryPresets();
    currentProgram = 0;
    presetManager = std::make_unique<Service::PresetManager> (apvts, factoryPresets);

    // Last, so that nothing above reaches the callbacks.
    apvts.state.addListener (this);
}

PyxoAudioProcessor::~PyxoAudioProcessor()
{
    // The listener belongs to this ValueTree object, not to the data it refers to, so removal
    // still matches after the tree was replaced.
    apvts.state.removeListener (this);
}

const juce::String PyxoAudioProcessor::getName() const
{
    return "Pyxo";
}

double PyxoAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool PyxoAudioProcessor::acceptsMidi() const
{
    return true;
}

bool PyxoAudioProcessor::producesMidi() const
{
    return false;
}

bool PyxoAudioProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* PyxoAudioProcessor::createEditor()
{
    return new PyxoAudioProcessorEditor (*this);
}

bool PyxoAudioProcessor::hasEditor() const
{
    return true;
}

int PyxoAudioProcessor::getNumPrograms()
{
    return 1;
}

int PyxoAudioProcessor::getCurrentProgram()
{
    // Index 0 is the one program reported to the host, whereas currentProgram may hold a higher
    // number from a MIDI program change.
    return 0;
}

void PyxoAudioProcessor::setCurrentProgram (int index)
{
    // renderWithMidi calls this on the audio thread, so it must stay free of locks, allocation and
    // preset loading.
    currentProgram = index;
}

const juce::String PyxoAudioProcessor::getProgramName (int index)
{
    // Hosts list the one program that the VST3 wrapper publishes; an unnamed one fails validation.
    return index == 0 ? juce::String ("Default") : juce::String();
}

void PyxoAudioProcessor::changeProgramName (int, const juce::String&) {}

bool PyxoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // For mono, renderWithMidi hands the engine a null right channel. A disabled output matches
    // neither set and is refused.
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void PyxoAudioProcessor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Any property counts, even presetName, so a mapping can run although no parameter moved.
    parametersChanged = true;
}

void PyxoAudioProcessor::valueTreeRedirected (juce::ValueTree&)
{
    // Raised before the reset flag, which beginBlock tests first: a block that sees the reset then
    // finds this flag set too, unless an earlier block has already mapped.
    parametersChanged = true;
    resetRequested = true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PyxoAudioProcessor();
}
