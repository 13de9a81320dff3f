/*
 * Gives preset tests a new processor and an emptied preset folder, with shorthands for the preset
 * manager, the state tree and parameter values. SetUp() deletes the folder and then builds the
 * processor, whose construction creates it again. TearDown() destroys the processor before it
 * deletes the folder. The helpers work on the live processor, so they may be used only between the
 * two.
 */
#pragma once

#include "presets/PresetManager.h"
#include "processor/ParamIds.h"
#include "processor/PyxoAudioProcessor.h"
#include "tests/common/TestPlatform.h"
#include "tests/processor/ProcessorFixture.h"

#include <gtest/gtest.h>

// A processor with an empty preset folder (inside the test process's own folder, see tests/common/TestMain.cpp).
struct PresetFolderTest : ::testing::Test
{
    std::unique_ptr<PyxoAudioProcessor> processor;
    juce::File folder;

    void SetUp() override
    {
        folder = Service::PresetManager::getPresetFolder();
        ASSERT_TRUE (TestPlatform::isPrivate (folder)) << folder.getFullPathName();
        // Has to come before the processor is built, which creates the folder anew. Files left
        // from an earlier run would otherwise turn up in the lists.
        folder.deleteRecursively();
        processor = std::make_unique<PyxoAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        folder.deleteRecursively();
    }

    Service::PresetManager& presets() { return *processor->presetManager; }
    // Refers to the member itself, so it stays valid when a load puts another tree into it.
    juce::ValueTree& state() { return processor->apvts.state; }

    juce::File writeFile (const juce::String& fileName, const juce::String& content)
    {
        auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (content));
        return file;
    }

    float value (const juce::ParameterID& id) { return parameterValue (*processor, id); }

    void setParameterValue (const juce::ParameterID& id, float newValue) { setParameter (*processor, id, newValue); }

    // Reads the value stored in the tree, which can lag behind the parameter until the tree is
    // updated. An unknown ID gives an empty string.
    juce::String paramText (const juce::ParameterID& id)
    {
        return state().getChildWithProperty ("id", id.getParamID())["value"].toString();
    }

    // A user preset in the state tree's own XML form, with a few values set.
    static juce::String userPreset (const juce::String& presetName, float oscMix, float noise,
                                    const juce::String& tag = "Parameters")
    {
        // Text goes in unescaped, so presetName must hold no quote, ampersand or angle bracket.
        // Another tag gives a root element of a different type.
        return "<?xml version=\"1.0\"?>\n<" + tag + " presetName=\"" + presetName +
               "\" presetType=\"1\" presetIndex=\"77\" presetParamsDidChange=\"1\" version=\"1.0.0\">" +
               "<PARAM id=\"oscMix\" value=\"" + juce::String (oscMix) + "\"/>" + "<PARAM id=\"noise\" value=\"" +
               juce::String (noise) + "\"/>" + "</" + tag + ">";
    }
};
