/*
 * Binds parameters to on-screen controls through JUCE attachments. Moving an inner slider or
 * button goes through its attachment into the parameter tree, and a change to the parameter from
 * elsewhere comes back the same way. The member order is a lifetime rule, because C++ builds
 * members from top to bottom and destroys them in reverse: look-and-feels first, then the boxes,
 * then the controls with their attachments.
 */
#pragma once

#include "editor/Container.h"
#include "editor/LookAndFeel.h"
#include "editor/LookAndFeelDetent.h"
#include "editor/LookAndFeelPresetList.h"
#include "editor/PresetPanel.h"
#include "editor/RotaryKnob.h"
#include "editor/ToggleButton.h"
#include "editor/VerticalSlider.h"
#include "processor/PyxoAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in's window: a fixed 1064 x 604 design, scaled as a whole by one transform on the
// background box. One control per parameter in its group box, the preset panel, the logo, and
// the oscilloscope inside the Drive knob, refreshed from a 100 ms timer.
class PyxoAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit PyxoAudioProcessorEditor (PyxoAudioProcessor& processorToEdit);
    ~PyxoAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // JUCE calls this on the message thread, so it can touch components directly, but slow work
    // here would stall painting and mouse input.
    void timerCallback() override;

    // Shared by every open editor: while it exists the plug-in's LookAndFeel is JUCE's default.
    struct DefaultLookAndFeel
    {
        DefaultLookAndFeel();
        ~DefaultLookAndFeel();

        ::LookAndFeel lookAndFeel;
    };

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    template <typename Control>
    void addControl (Container& box, Control& control, const juce::String& caption);

    PyxoAudioProcessor& audioProcessor;
    // Components refer to a look-and-feel without owning it, so both stand before the controls and
    // are destroyed after them.
    LookAndFeelDetent detentLookAndFeel;
    LookAndFeelPresetList presetListLookAndFeel;
    // Counts its users: the first editor creates the object, later ones in the same process share
    // it, and it goes with the last.
    juce::SharedResourcePointer<DefaultLookAndFeel> sharedLookAndFeel;
    juce::PluginHostType hostType;
    int scopeRefreshCounter = 0;

    Container backgroundContainer;
    Container presetContainer;
    Container envContainer;
    Container lfoContainer;
    Container vibratoNoiseContainer;
    Container oscContainer;
    Container glideContainer;
    Container masterContainer;
    Container filterContainer;

    PresetPanel presetPanel;

    // Keep each control directly before its attachment. The attachment's constructor needs a
    // finished slider, and its destructor must unregister from that slider while it still exists.
    // The constructor's initialiser list cannot change this order.
    RotaryKnob vibratoKnob;
    SliderAttachment vibratoAttachment;
    RotaryKnob noiseKnob;
    SliderAttachment noiseAttachment;
    RotaryKnob oscTuneKnob;
    SliderAttachment oscTuneAttachment;
    RotaryKnob oscFineKnob;
    SliderAttachment oscFineAttachment;
    RotaryKnob oscMixKnob;
    SliderAttachment oscMixAttachment;
    RotaryKnob glideModeKnob;
    SliderAttachment glideModeAttachment;
    RotaryKnob glideRateKnob;
    SliderAttachment glideRateAttachment;
    RotaryKnob glideBendKnob;
    SliderAttachment glideBendAttachment;
    RotaryKnob lfoRateKnob;
    SliderAttachment lfoRateAttachment;
    RotaryKnob lfoWaveformKnob;
    SliderAttachment lfoWaveformAttachment;
    VerticalSlider envAttackSlider;
    SliderAttachment envAttackAttachment;
    VerticalSlider envDecaySlider;
    SliderAttachment envDecayAttachment;
    VerticalSlider envSustainSlider;
    SliderAttachment envSustainAttachment;
    VerticalSlider envReleaseSlider;
    SliderAttachment envReleaseAttachment;
    RotaryKnob filterLFOKnob;
    SliderAttachment filterLFOAttachment;
    RotaryKnob filterResoKnob;
    SliderAttachment filterResoAttachment;
    RotaryKnob filterVelocityKnob;
    SliderAttachment filterVelocityAttachment;
    RotaryKnob filterFreqKnob;
    SliderAttachment filterFreqAttachment;
    RotaryKnob filterTypeKnob;
    SliderAttachment filterTypeAttachment;
    RotaryKnob filterEnvKnob;
    SliderAttachment filterEnvAttachment;
    VerticalSlider filterAttackSlider;
    SliderAttachment filterAttackAttachment;
    VerticalSlider filterDecaySlider;
    SliderAttachment filterDecayAttachment;
    VerticalSlider filterSustainSlider;
    SliderAttachment filterSustainAttachment;
    VerticalSlider filterReleaseSlider;
    SliderAttachment filterReleaseAttachment;
    RotaryKnob outputLevelKnob;
    SliderAttachment outputLevelAttachment;
    ToggleButton polyModeToggle;
    // Follows the toggle state of the inner juce::TextButton, which a click changes only once
    // setClickingTogglesState (true) has been called.
    ButtonAttachment polyModeAttachment;
    RotaryKnob octaveKnob;
    SliderAttachment octaveAttachment;
    RotaryKnob tuningKnob;
    SliderAttachment tuningAttachment;
    // Every RotaryKnob owns a WaveformDisplay, but only one with showScope set ever makes it
    // visible.
    RotaryKnob driveAmountKnob;
    SliderAttachment driveAmountAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PyxoAudioProcessorEditor)
};
