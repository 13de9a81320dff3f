#pragma once

#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The preset strip: a box whose menu lists the factory presets, the buttons "Save", "Delete",
// "<" and ">", and a caption with the version and the wrapper type. The box shows the current
// preset name, followed by "*" once a parameter has left the preset last loaded.
class PresetPanel : public juce::Component,
                    public juce::Button::Listener,
                    public juce::ComboBox::Listener,
                    public std::enable_shared_from_this<PresetPanel>,
                    public juce::ValueTree::Listener
{
public:
    PresetPanel (Service::PresetManager& presetManager, juce::AudioProcessorValueTreeState& apvts);
    ~PresetPanel() override;

    void setComboLookAndFeel (juce::LookAndFeel* comboLookAndFeel);

    void paint (juce::Graphics& g) override;
    void resized() override;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& newTree) override;

private:
    void setUpButton (juce::TextButton& button, const juce::String& text);
    void showPresetName (bool withMarker);
    void refreshPresetList();
    bool stateMarksModified() const;
    juce::String makeCaption();
    static juce::String getWrapperTypeName();

    void handlePropertyChange (juce::ValueTree& tree, const juce::Identifier& property);
    void handleRedirect();

    const float tolerance = 1e-5f;
    juce::String caption;
    Service::PresetManager& presetManager;
    juce::ComboBox presetList;
    juce::AudioProcessorValueTreeState& apvts;
    juce::TextButton saveButton;
    juce::TextButton deleteButton;
    juce::TextButton previousButton;
    juce::TextButton nextButton;
    bool modified = false;

    // Made on the message thread at construction, so that a state callback from another thread
    // only has to copy it to hand its work over.
    const juce::Component::SafePointer<PresetPanel> messageThreadHandle{this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
