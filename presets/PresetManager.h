#pragma once

#include "presets/PresetListEntry.h"
#include "processor/FactoryPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace Service
{
// Lists the factory presets and the user's preset files, applies one of them to the parameter state
// and steps through them. Presets always take effect by replacing the whole state tree.
class PresetManager : public juce::ValueTree::Listener
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& state, const std::vector<FactoryPreset>& factoryPresetTable);
    ~PresetManager() override;

    // The folder that holds the user's preset files; created by every construction when missing.
    static const juce::File& getPresetFolder();
    static const juce::String presetFileExtension;

    std::vector<PresetListEntry> listPresetEntries() const;
    juce::StringArray listPresetNames() const;
    std::size_t factoryPresetCount() const noexcept;

    // A position below factoryPresetCount() loads that factory record; any other loads the user
    // file named by the name from the preset folder.
    void applyPreset (const juce::String& name, std::size_t index);
    int stepToPreviousPreset();
    int stepToNextPreset();
    juce::String currentPresetName() const;

    void valueTreeRedirected (juce::ValueTree& newTree) override;

    // The state installed by the latest factory-preset load; invalid until the first one.
    juce::ValueTree loadedPresetState;

    // The state tree belongs to the message thread, but hosts may save and load state on their own
    // thread. The host's calls hold this lock while they use the tree, and so does message-thread code
    // that uses the tree (currentPresetName included) outside the tree's own callbacks. The callbacks
    // must not take it: they may run under the lock of apvts, which is always taken after this one.
    juce::CriticalSection stateLock;

private:
    juce::Array<juce::File> findUserPresetFiles() const;
    void loadFactoryPreset (const juce::String& name, std::size_t index);
    bool loadUserPreset (const juce::String& name);
    void bindPresetName();

    juce::AudioProcessorValueTreeState& apvts;
    juce::Value presetNameValue;
    std::vector<FactoryPreset> factoryPresets;
    std::map<juce::String, std::size_t> parameterIndexById;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace Service
