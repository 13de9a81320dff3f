/*
 * Lets tests reach the boxes, controls and preset panel of a live editor by walking its component
 * tree, and create or delete user presets on disk. Most lookups start at the editor's first child,
 * the background box, and step down by child index. Those indices follow the order in which the
 * components were added, so a reordered layout has to be mirrored here.
 */
#pragma once

#include "MessageLoop.h"
#include "editor/PresetPanel.h"
#include "editor/PyxoAudioProcessorEditor.h"
#include "processor/PyxoAudioProcessor.h"

#include <gtest/gtest.h>

// Finds the editor's parts from the outside, through the component tree.
namespace EditorTest
{
template <typename Type>
Type* child (juce::Component& parent, int index)
{
    return index < parent.getNumChildComponents() ? dynamic_cast<Type*> (parent.getChildComponent (index)) : nullptr;
}

template <typename Type>
Type* firstChildOfType (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
        if (auto* typed = dynamic_cast<Type*> (c))
            return typed;
    return nullptr;
}

inline juce::ComboBox& presetBox (PresetPanel& panel)
{
    auto* box = firstChildOfType<juce::ComboBox> (panel);
    EXPECT_NE (box, nullptr);
    return *box;
}

inline juce::TextButton& panelButton (PresetPanel& panel, const juce::String& text)
{
    for (auto* c : panel.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (c); button != nullptr && button->getButtonText() == text)
            return *button;

    // A missing button fails the test but still yields a static button outside the panel, so the
    // caller's reference stays valid and its remaining checks run.
    ADD_FAILURE() << "no button " << text;
    static juce::TextButton none;
    return none;
}

// The boxes in the order the background box holds them.
enum Box
{
    // Each value doubles as a child index of the background box, because box() casts it straight
    // to an int.
    presetBoxIndex,
    vibratoNoiseBox,
    oscBox,
    glideBox,
    lfoBox,
    envBox,
    masterBox,
    filterBox
};

inline juce::Component& background (PyxoAudioProcessorEditor& editor)
{
    return *editor.getChildComponent (0);
}

inline juce::Component& box (PyxoAudioProcessorEditor& editor, Box which)
{
    return *background (editor).getChildComponent ((int) which);
}

inline PresetPanel& panel (PyxoAudioProcessorEditor& editor)
{
    return *child<PresetPanel> (box (editor, presetBoxIndex), 0);
}

inline RotaryKnob& driveKnob (PyxoAudioProcessorEditor& editor)
{
    return *child<RotaryKnob> (box (editor, masterBox), 3);
}

inline juce::File presetFolder()
{
    return Service::PresetManager::getPresetFolder();
}

inline void writeUserPreset (const juce::String& name)
{
    // In a fresh home the folder may not exist yet, and the file needs it. The preset holds a name
    // and no parameter values.
    presetFolder().createDirectory();
    presetFolder().getChildFile (name + ".preset").replaceWithText ("<Parameters presetName=\"" + name + "\"/>");
}

inline void removeUserPresets()
{
    for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false, "*.preset"))
        file.deleteFile();
}
} // namespace EditorTest
