/*
 * Builds the plug-in window, links its controls to the processor's parameters and feeds the
 * oscilloscope in the drive knob. Layout is done in fixed design pixels inside
 * backgroundContainer, and a single transform on that container scales everything to the window.
 * The constructor places the boxes and sets the window size last, which makes resized() place the
 * controls within them. A timer asks for display repaints, and the editor's paint() then copies
 * the latest samples from the processor.
 */
#include "editor/PyxoAudioProcessorEditor.h"

#include "processor/ParamIds.h"

namespace
{
constexpr int designWidth = 1064;
constexpr int designHeight = 604;
constexpr int gap = 5;
} // namespace

PyxoAudioProcessorEditor::DefaultLookAndFeel::DefaultLookAndFeel()
{
    // Components without a look of their own, or one inherited from a parent, use this object
    // while it lives.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

PyxoAudioProcessorEditor::DefaultLookAndFeel::~DefaultLookAndFeel()
{
    // Runs before the lookAndFeel member is destroyed, so JUCE is not left with a default that no
    // longer exists.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    // Fonts resolved while Rubik Light was the default sans-serif face are cached by JUCE:
    // drop them, so that JUCE's own default typeface returns with its own look-and-feel.
    juce::Typeface::clearTypefaceCache();
}

// Moves a control into its box and gives it its caption. addAndMakeVisible first makes it a
// visible child of the editor; addChildComponent then takes it from there into the box and leaves
// its visibility as it is. In the opposite order the control would end up outside the box, and its
// bounds would refer to the editor.
template <typename Control>
void PyxoAudioProcessorEditor::addControl (Container& box, Control& control, const juce::String& caption)
{
    control.label = caption;
    addAndMakeVisible (control);
    box.addChildComponent (control);
}

// Each attachment connects one parameter to a slider or button and sets the control's value while
// it is constructed. Members are initialised in the order of their declaration, so the controls
// have to be declared before their attachments, which also makes the attachments go first on
// destruction. A new parameter needs an attachment here, an addControl call in the body and bounds
// in resized().
PyxoAudioProcessorEditor::PyxoAudioProcessorEditor (PyxoAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , audioProcessor (processorToEdit)
    , presetPanel (*processorToEdit.presetManager, processorToEdit.apvts)
    , vibratoAttachment (processorToEdit.apvts, ParamIds::vibrato.getParamID(), vibratoKnob.slider)
    , noiseAttachment (processorToEdit.apvts, ParamIds::noise.getParamID(), noiseKnob.slider)
    , oscTuneAttachment (processorToEdit.apvts, ParamIds::oscTune.getParamID(), oscTuneKnob.slider)
    , oscFineAttachment (processorToEdit.apvts, ParamIds::oscFine.getParamID(), oscFineKnob.slider)
    , oscMixAttachment (processorToEdit.apvts, ParamIds::oscMix.getParamID(), oscMixKnob.slider)
    , glideModeAttachment (processorToEdit.apvts, ParamIds::glideMode.getParamID(), glideModeKnob.slider)
    , glideRateAttachment (processorToEdit.apvts, ParamIds::glideRate.getParamID(), glideRateKnob.slider)
    , glideBendAttachment (processorToEdit.apvts, ParamIds::glideBend.getParamID(), glideBendKnob.slider)
    , lfoRateAttachment (processorToEdit.apvts, ParamIds::lfoRate.getParamID(), lfoRateKnob.slider)
    , lfoWaveformAttachment (processorToEdit.apvts, ParamIds::lfoWaveform.getParamID(), lfoWaveformKnob.slider)
    , envAttackAttachment (processorToEdit.apvts, ParamIds::envAttack.getParamID(), envAttackSlider.slider)
    , envDecayAttachment (processorToEdit.apvts, ParamIds::envDecay.getParamID(), envDecaySlider.slider)
    , envSustainAttachment (processorToEdit.apvts, ParamIds::envSustain.getParamID(), envSustainSlider.slider)
    , envReleaseAttachment (processorToEdit.apvts, ParamIds::envRelease.getParamID(), envReleaseSlider.slider)
    , filterLFOAttachment (processorToEdit.apvts, ParamIds::filterLFO.getParamID(), filterLFOKnob.slider)
    , filterResoAttachment (processorToEdit.apvts, ParamIds::filterReso.getParamID(), filterResoKnob.slider)
    , filterVelocityAttachment (processorToEdit.apvts, ParamIds::filterVelocity.getParamID(), filterVelocityKnob.slider)
    , filterFreqAttachment (processorToEdit.apvts, ParamIds::filterFreq.getParamID(), filterFreqKnob.slider)
    , filterTypeAttachment (processorToEdit.apvts, ParamIds::filterType.getParamID(), filterTypeKnob.slider)
    , filterEnvAttachment (processorToEdit.apvts, ParamIds::filterEnv.getParamID(), filterEnvKnob.slider)
    , filterAttackAttachment (processorToEdit.apvts, ParamIds::filterAttack.getParamID(), filterAttackSlider.slider)
    , filterDecayAttachment (processorToEdit.apvts, ParamIds::filterDecay.getParamID(), filterDecaySlider.slider)
    , filterSustainAttachment (processorToEdit.apvts, ParamIds::filterSustain.getParamID(), filterSustainSlider.slider)
    , filterReleaseAttachment (processorToEdit.apvts, ParamIds::filterRelease.getParamID(), filterReleaseSlider.slider)
    , outputLevelAttachment (processorToEdit.apvts, ParamIds::outputLevel.getParamID(), outputLevelKnob.slider)
    , polyModeAttachment (processorToEdit.apvts, ParamIds::polyMode.getParamID(), polyModeToggle.button)
    , octaveAttachment (processorToEdit.apvts, ParamIds::octave.getParamID(), octaveKnob.slider)
    , tuningAttachment (processorToEdit.apvts, ParamIds::tuning.getParamID(), tuningKnob.slider)
    , driveAmountAttachment (processorToEdit.apvts, ParamIds::driveAmount.getParamID(), driveAmountKnob.slider)
{
    // Every 100 ms; timerCallback acts on each third call.
    startTimer (100);

    backgroundContainer.setBounds (0, 0, designWidth, designHeight);
    backgroundContainer.loadLogo();
    addAndMakeVisible (backgroundContainer);

    // Ends at y = 120. The boxes below take their positions from the ones placed before them, so
    // the order of these blocks matters.
    presetContainer.setBounds (5, 5, 533, 115);
    addAndMakeVisible (presetContainer);

    // Slightly smaller than its container, leaving 2 px free at the right and bottom.
    presetPanel.setBounds (0, 0, presetContainer.getWidth() - 2, presetContainer.getHeight() - 2);
    presetPanel.setComboLookAndFeel (&presetListLookAndFeel);
    addAndMakeVisible (presetPanel);
    presetContainer.addChildComponent (presetPanel);
    backgroundContainer.addChildComponent (presetContainer);

    // Places a box and turns on its frame only if there is a title, so the vibrato and master
    // boxes stay plain.
    const auto setUpBox = [this] (Container& box, juce::Rectangle<int> bounds, const juce::String& title)
    {
        box.setBounds (bounds);
        if (title.isNotEmpty())
        {
            box.showFrame = true;
            box.title = title;
        }
        addAndMakeVisible (box);
    };

    setUpBox (vibratoNoiseContainer, {5, presetContainer.getBottom() + gap, 314, 130}, {});
    addControl (vibratoNoiseContainer, vibratoKnob, "Vibrato");
    addControl (vibratoNoiseContainer, noiseKnob, "Noise");
    backgroundContainer.addChildComponent (vibratoNoiseContainer);

    // No gap above: it starts at y = 255, right where the vibrato box ends.
    setUpBox (oscContainer, {5, vibratoNoiseContainer.getBottom(), 314, 145}, "OSC 2");
    addControl (oscContainer, oscTuneKnob, "Tune");
    addControl (oscContainer, oscFineKnob, "Fine");
    addControl (oscContainer, oscMixKnob, "Osc Mix");
    backgroundContainer.addChildComponent (oscContainer);

    // Covers y = 405 to 550, which leaves the lower left corner free for the logo at y = 555.
    setUpBox (glideContainer, {5, oscContainer.getBottom() + gap, 314, 145}, "GLIDE");
    // The detent look is given to the stepped knobs only; the others use the default look.
    glideModeKnob.setLookAndFeel (&detentLookAndFeel);
    addControl (glideContainer, glideModeKnob, "Mode");
    addControl (glideContainer, glideRateKnob, "Rate");
    addControl (glideContainer, glideBendKnob, "Bend");
    backgroundContainer.addChildComponent (glideContainer);

    setUpBox (lfoContainer, {vibratoNoiseContainer.getRight() + gap, vibratoNoiseContainer.getY(), 212, 145}, "LFO");
    addControl (lfoContainer, lfoRateKnob, "LFO");
    lfoWaveformKnob.setLookAndFeel (&detentLookAndFeel);
    addControl (lfoContainer, lfoWaveformKnob, "Waveform");
    backgroundContainer.addChildComponent (lfoContainer);

    // Starts at y = 275 and ends at y = 600, in line with the filter box on its right.
    setUpBox (envContainer, {lfoContainer.getX(), lfoContainer.getBottom() + gap, 212, 325}, "ENV");
    addControl (envContainer, envAttackSlider, "A");
    addControl (envContainer, envDecaySlider, "D");
    addControl (envContainer, envSustainSlider, "S");
    addControl (envContainer, envReleaseSlider, "R");
    backgroundContainer.addChildComponent (envContainer);

    // Starts at x = 541 and ends at x = 1059, which leaves the same 5 px margin as on the left.
    setUpBox (masterContainer, {lfoContainer.getRight() + gap, 5, 518, 265}, {});
    // Without this a click would not change the button's toggle state, and the attachment would
    // have nothing to pass on to the parameter.
    polyModeToggle.button.setClickingTogglesState (true);
    addControl (masterContainer, polyModeToggle, "Poly");
    octaveKnob.setLookAndFeel (&detentLookAndFeel);
    addControl (masterContainer, octaveKnob, "Octave");
    addControl (masterContainer, tuningKnob, "Tune");
    // Read by timerCallback, which requests repaints of the waveform only while this is set.
    driveAmountKnob.showScope = true;
    // Only the width and height are used by resized(), so they have to be set before the window
    // gets its size.
    driveAmountKnob.knobBounds = {0, 0, 200, 240};
    addControl (masterContainer, driveAmountKnob, "Drive");
    addControl (masterContainer, outputLevelKnob, "Volume");
    backgroundContainer.addChildComponent (masterContainer);

    setUpBox (filterContainer, {masterContainer.getX(), masterContainer.getBottom() + gap, 518, 325}, "FILTER");
    addControl (filterContainer, filterLFOKnob, "LFO Amount");
    addControl (filterContainer, filterResoKnob, "Resonance");
    addControl (filterContainer, filterVelocityKnob, "Velocity");
    addControl (filterContainer, filterFreqKnob, "Filter Amt");
    filterTypeKnob.setLookAndFeel (&detentLookAndFeel);
    addControl (filterContainer, filterTypeKnob, "Filter Type");
    addControl (filterContainer, filterEnvKnob, "Env");
    addControl (filterContainer, filterAttackSlider, "A");
    addControl (filterContainer, filterDecaySlider, "D");
    addControl (filterContainer, filterSustainSlider, "S");
    addControl (filterContainer, filterReleaseSlider, "R");
    backgroundContainer.addChildComponent (filterContainer);

    // Half and four times the design; applying the limits runs resized() at 532 x 302 at once.
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 4, designHeight * 4);
    // The host may resize the window everywhere; JUCE's corner grip is added for Logic and
    // GarageBand alone.
    setResizable (true, hostType.isLogic() || hostType.isGarageBand());
    // The fixed ratio lets resized() work out its scale from the width alone.
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    // Comes last because it runs resized(), which needs the boxes and knobBounds to be ready. It
    // brings the scale to 1.
    setSize (designWidth, designHeight);
}

PyxoAudioProcessorEditor::~PyxoAudioProcessorEditor()
{
    // Stopped before the members are destroyed, as timerCallback uses driveAmountKnob.
    stopTimer();
}

void PyxoAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    // Runs before the display's own paint in the same pass, so it always draws these samples.
    const auto* bus = audioProcessor.getBus (false, 0);
    // Without an output bus the count is 0 and the display keeps its previous samples.
    const auto channels = bus != nullptr ? bus->getNumberOfChannels() : 0;

    if (channels >= 1)
    {
        auto& display = driveAmountKnob.waveformDisplay;
        // Takes the second channel when there are two or more, otherwise the only one.
        audioProcessor.scopeBuffer.readLatest (channels >= 2 ? 1 : 0, display.samples, display.numSamples);
    }
}

void PyxoAudioProcessorEditor::resized()
{
    // A width of 532 gives 0.5 and 1330 gives 1.25. The clamp matches the resize limits.
    const auto scale = juce::jlimit (0.5f, 4.0f, (float) getWidth() / (float) designWidth);
    // The transform applies to the container and everything in it, so the bounds below stay in
    // design pixels at any window size.
    backgroundContainer.setTransform (juce::AffineTransform::scale (scale));

    // Positions are relative to each control's own box. Knobs are 100 wide and 102 apart, which
    // leaves 2 px between neighbours.
    vibratoKnob.setBounds (50, 5, 100, 120);
    noiseKnob.setBounds (152, 5, 100, 120);

    oscTuneKnob.setBounds (5, 5, 100, 120);
    oscFineKnob.setBounds (107, 5, 100, 120);
    oscMixKnob.setBounds (209, 5, 100, 120);

    glideModeKnob.setBounds (5, 5, 100, 120);
    glideRateKnob.setBounds (107, 5, 100, 120);
    glideBendKnob.setBounds (209, 5, 100, 120);

    lfoRateKnob.setBounds (5, 5, 100, 120);
    lfoWaveformKnob.setBounds (107, 5, 100, 120);

    // Four sliders of 40 px, 42 apart, run from x = 23 to 189 and so sit centred in the box of
    // 212.
    envAttackSlider.setBounds (23, 5, 40, 300);
    envDecaySlider.setBounds (65, 5, 40, 300);
    envSustainSlider.setBounds (107, 5, 40, 300);
    envReleaseSlider.setBounds (149, 5, 40, 300);

    // Two rows of three knobs start at y = 30 and y = 180, and the sliders begin to their right at
    // x = 334.
    filterLFOKnob.setBounds (5, 30, 100, 120);
    filterResoKnob.setBounds (107, 30, 100, 120);
    filterVelocityKnob.setBounds (209, 30, 100, 120);
    filterFreqKnob.setBounds (5, 180, 100, 120);
    filterTypeKnob.setBounds (107, 180, 100, 120);
    filterEnvKnob.setBounds (209, 180, 100, 120);
    filterAttackSlider.setBounds (334, 5, 40, 300);
    filterDecaySlider.setBounds (376, 5, 40, 300);
    filterSustainSlider.setBounds (418, 5, 40, 300);
    filterReleaseSlider.setBounds (460, 5, 40, 300);

    // Measured from the right edge: at a box width of 518 it starts at x = 416 and leaves 2 px
    // free.
    outputLevelKnob.setBounds (masterContainer.getWidth() - 102, 5, 100, 120);
    // Fixed at the toggle's own size: its caption strip and button never need more.
    polyModeToggle.setBounds (15, 120, 40, 35);
    octaveKnob.setBounds (50, 140, 100, 120);
    tuningKnob.setBounds (340, 140, 100, 120);
    driveAmountKnob.setBounds (145, 5, driveAmountKnob.knobBounds.getWidth(), driveAmountKnob.knobBounds.getHeight());
}

void PyxoAudioProcessorEditor::timerCallback()
{
    // The first two calls only count and the third goes on, so the display refreshes about every
    // 300 ms.
    if (++scopeRefreshCounter < 3)
        return;

    scopeRefreshCounter = 0;

    // Repainting the display also brings the editor's paint() into the pass, and that is where the
    // new samples are fetched.
    if (driveAmountKnob.showScope)
        driveAmountKnob.waveformDisplay.repaint();
}
