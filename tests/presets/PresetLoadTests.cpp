/*
 * Checks what applying a preset, or stepping to one, does to the parameter values, the state tree
 * and the manager's loadedPresetState. A position within the factory table selects the values from
 * there; beyond it, the name selects a file in the preset folder. Factory loads replace
 * loadedPresetState, while user files leave it alone. A load that finds no usable file clears the
 * current name and keeps the rest. Stepping finds its starting point through the presetName in the
 * state tree, so that property matters beyond display.
 */
#include "PresetFixture.h"

namespace
{
const char* const allNames[] = {"Init",   "Bright Lead", "Fun-key",       "Gentle Lead",    "Sounds Mono",
                                "Brassy", "Growlly PWM", "Analog Baasss", "Fifth Pad-like", "Formant"};
} // namespace

TEST_F (PresetFolderTest, FactoryPresetWritesTwoDecimalsAndItsProperties)
{
    presets().applyPreset ("Brassy", 5);

    // The installed tree was built from these texts; JUCE then writes back the values that changed.
    const auto& loaded = presets().loadedPresetState;
    ASSERT_TRUE (loaded.isValid());
    const auto& record = processor->factoryPresets[5];
    // The table's values stand in the order of ParamIds::all, so one index serves both.
    for (size_t k = 0; k < ParamIds::all.size(); ++k)
    {
        const auto& id = ParamIds::all[k].getParamID();
        SCOPED_TRACE (id);
        EXPECT_NEAR (value (ParamIds::all[k]), record.values[k], 1.0e-4f);
        // The loaded copy keeps the two-decimal text, 30.3 as "30.30" for example, so it is
        // compared as text and not as a number.
        EXPECT_EQ (loaded.getChildWithProperty ("id", id)["value"].toString(),
                   juce::String ((double) record.values[k], 2));
    }
    EXPECT_EQ (loaded.getChildWithProperty ("id", "driveAmount")["value"].toString(), "30.30");
    EXPECT_EQ (loaded.getChildWithProperty ("id", "filterType")["value"].toString(), "0.00");

    EXPECT_EQ (state()["presetName"].toString(), "Brassy");
    EXPECT_EQ (state()["presetIndex"].toString(), "5");
    EXPECT_EQ (state()["presetType"].toString(), "0");
    EXPECT_EQ (state()["presetParamsDidChange"].toString(), "0");
    EXPECT_EQ (state()["version"].toString(), "1.0.0");
    EXPECT_EQ (presets().currentPresetName(), "Brassy");

    // The loaded copy holds what was installed but is a tree of its own.
    EXPECT_EQ (loaded.getNumChildren(), state().getNumChildren());
    EXPECT_EQ (loaded["presetName"].toString(), "Brassy");
    // ValueTree's comparison operators test whether both refer to the same node, not whether their
    // contents match. Being unequal therefore means that they are separate trees, which the change
    // below confirms.
    EXPECT_NE (loaded, state());
    state().setProperty ("presetName", "Changed", nullptr);
    EXPECT_EQ (presets().loadedPresetState["presetName"].toString(), "Brassy");

    // The position alone picks the values, here those of Fun-key, while the name is taken over as
    // given.
    presets().applyPreset ("Anything", 2);
    EXPECT_EQ (presets().currentPresetName(), "Anything");
    EXPECT_FLOAT_EQ (value (ParamIds::oscMix), 81.0f);
    EXPECT_FLOAT_EQ (value (ParamIds::driveAmount), 30.3f);
    EXPECT_EQ (presets().loadedPresetState["presetIndex"].toString(), "2");
}

TEST_F (PresetFolderTest, EmptyNameChangesNothing)
{
    const auto before = state().createCopy();
    presets().applyPreset ("", 3);
    // An empty name must win over any position, whether that is a factory one or far out of range.
    presets().applyPreset ({}, std::numeric_limits<std::size_t>::max());
    EXPECT_TRUE (state().isEquivalentTo (before));
    EXPECT_EQ (presets().currentPresetName(), "Init");
    // Stays invalid until a first factory preset has been loaded.
    EXPECT_FALSE (presets().loadedPresetState.isValid());
}

TEST_F (PresetFolderTest, ValueTextsAndChildrenThatBelongToNoParameter)
{
    // A table of our own, to reach the formatting cases the built-in presets do not have.
    std::array<float, FactoryPreset::numValues> values{};
    // Values go to the parameters by position: index 0 is oscMix, 1 oscTune, 2 oscFine, 3
    // glideMode, 4 glideRate and 5 glideBend.
    values[0] = 62.24f;
    values[1] = 0.02f;
    // Negative zero is written as "0.00", as is 1.0e-7, but -0.001 keeps its sign and becomes
    // "-0.00".
    values[2] = -0.0f;
    values[3] = 1.0e-7f;
    values[4] = -0.001f;
    values[5] = -4.005f;
    // This manager works on the processor's own tree, so state() shows what it installs.
    Service::PresetManager manager (processor->apvts, {FactoryPreset ("Custom", values, true)});

    auto unknown = juce::ValueTree ("PARAM");
    unknown.setProperty ("id", "bogus", nullptr);
    state().appendChild (unknown, nullptr);
    auto noId = juce::ValueTree ("PARAM");
    state().appendChild (noId, nullptr);

    manager.applyPreset ("Custom", 0);

    const auto& loaded = manager.loadedPresetState;
    const auto text = [&] (const char* id) { return loaded.getChildWithProperty ("id", id)["value"].toString(); };
    EXPECT_EQ (text ("oscMix"), "62.24");
    EXPECT_EQ (text ("oscTune"), "0.02");
    EXPECT_EQ (text ("oscFine"), "0.00");
    EXPECT_EQ (text ("glideMode"), "0.00");
    EXPECT_EQ (text ("glideRate"), "-0.00");
    EXPECT_EQ (text ("glideBend"), "-4.01"); // -4.005f lies just below -4.005
    // A child whose id matches no parameter receives the table's first value, and so does the
    // child without an id below.
    EXPECT_EQ (text ("bogus"), "62.24");
    EXPECT_EQ (state().getChildWithProperty ("id", "bogus")["value"].toString(), "62.24");

    auto foundNoId = false;
    // A child without an id cannot be looked up by id, so the children are searched one by one.
    for (const auto child : loaded)
        if (! child.hasProperty ("id"))
            foundNoId = child["value"].toString() == "62.24";
    EXPECT_TRUE (foundNoId);
}

TEST_F (PresetFolderTest, MissingUserFileLeavesTheStateButNotTheName)
{
    presets().applyPreset ("Fun-key", 2);
    const auto before = state().createCopy();
    // Copying a ValueTree shares its node, so the equality check below proves that
    // loadedPresetState was not replaced, not even by an equal tree.
    const auto loaded = presets().loadedPresetState;

    // Both positions lie past the ten factory presets, so "Init" is looked up as a file, which
    // does not exist, and not as the factory preset.
    for (const auto index : {(std::size_t) 12, std::numeric_limits<std::size_t>::max()})
    {
        presets().applyPreset ("Init", index);
        EXPECT_EQ (presets().currentPresetName(), "");
        EXPECT_EQ (state()["presetName"].toString(), "");
        EXPECT_FLOAT_EQ (value (ParamIds::oscMix), 81.0f);
        EXPECT_EQ (presets().loadedPresetState, loaded);
    }

    // A directory with a matching name must not pass for a preset file.
    ASSERT_TRUE (folder.getChildFile ("Folder.preset").createDirectory());
    presets().applyPreset ("Folder", 10);
    EXPECT_EQ (presets().currentPresetName(), "");
    // With the cleared name put back, the tree has to equal the earlier copy, so the name was the
    // only thing that changed.
    state().setProperty ("presetName", "Fun-key", nullptr);
    EXPECT_TRUE (state().isEquivalentTo (before));
}

TEST_F (PresetFolderTest, UserFileReplacesTheWholeStateAndKeepsTheGivenName)
{
    presets().applyPreset ("Brassy", 5);
    const auto loaded = presets().loadedPresetState;
    // The root tag is in lower case and the file still loads, so its case does not matter.
    writeFile ("Warm.preset", userPreset ("Something Else", 55.5f, 12.0f, "parameters"));
    // Both flags are cleared first, so that finding them set afterwards can be put down to this
    // load.
    processor->parametersChanged = false;
    processor->resetRequested = false;

    presets().applyPreset ("Warm", 10);

    EXPECT_EQ (presets().currentPresetName(), "Warm");
    EXPECT_EQ (state()["presetName"].toString(), "Warm");
    // Only the name is overridden by the caller; the index and type come from the file, not from
    // the position 10 passed above.
    EXPECT_EQ (state()["presetIndex"].toString(), "77");
    EXPECT_EQ (state()["presetType"].toString(), "1");
    EXPECT_FLOAT_EQ (value (ParamIds::oscMix), 55.5f);
    EXPECT_FLOAT_EQ (value (ParamIds::noise), 12.0f);
    EXPECT_FLOAT_EQ (value (ParamIds::driveAmount), 0.0f); // absent from the file: its default
    EXPECT_EQ (presets().loadedPresetState, loaded);
    EXPECT_TRUE (processor->parametersChanged.load());
    EXPECT_TRUE (processor->resetRequested.load());

    // The host's next project load takes this state back.
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    PyxoAudioProcessor reopened;
    reopened.setStateInformation (chunk.getData(), (int) chunk.getSize());
    // getValue is normalised from 0 to 1, so it is converted back to the parameter's own range
    // before the comparison.
    EXPECT_FLOAT_EQ (
        reopened.apvts.getParameter ("oscMix")->convertFrom0to1 (reopened.apvts.getParameter ("oscMix")->getValue()),
        55.5f);
    EXPECT_EQ (reopened.presetManager->currentPresetName(), "Warm");
}

TEST_F (PresetFolderTest, UnusableUserFilesAreTreatedAsMissing)
{
    // 100000 nested elements that are never closed: a parser that goes one call deeper for each
    // level needs a depth limit to get through this.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // Each of these files fails in its own way: an unclosed root, plain text, no content, a wrong
    // root tag, extreme nesting, and an entity that refers to itself.
    writeFile ("Broken.preset", "<Parameters presetName=\"x\"><PARAM id=\"oscMix\" value=\"40\"/>");
    writeFile ("Text.preset", "just some words");
    writeFile ("Empty.preset", "");
    writeFile ("Other.preset", userPreset ("Other", 40.0f, 40.0f, "Settings"));
    writeFile ("Deep.preset", "<Parameters>" + juce::String (deep));
    writeFile ("Entity.preset", "<!DOCTYPE Parameters [<!ENTITY a \"x&a;\">]>"
                                "<Parameters presetName=\"&a;\"><PARAM id=\"oscMix\" value=\"40\"/></Parameters>");
    // This file and Sub/Inner have valid contents, so only their location can be the reason for
    // refusing them.
    const auto outside = folder.getParentDirectory().getChildFile ("Outside.preset");
    ASSERT_TRUE (outside.replaceWithText (userPreset ("Outside", 40.0f, 40.0f)));
    ASSERT_TRUE (folder.getChildFile ("Sub").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Sub").getChildFile ("Inner.preset").replaceWithText (userPreset ("In", 40, 40)));

    presets().applyPreset ("Gentle Lead", 3);
    const auto before = state().createCopy();

    // getChildFile resolves ".." and accepts absolute paths, so names with path parts could lead
    // out of the preset folder. They must end like a missing file.
    for (const auto* name :
         {"Broken", "Text", "Empty", "Other", "Deep", "Entity", "../Outside", "Sub/Inner", "..", "/tmp/x"})
    {
        SCOPED_TRACE (name);
        presets().applyPreset (name, 10);
        EXPECT_EQ (presets().currentPresetName(), "");
        // 62.24 is Gentle Lead's value. The files that set oscMix use 40, so a load that slipped
        // through would show here.
        EXPECT_FLOAT_EQ (value (ParamIds::oscMix), 62.24f);
        EXPECT_TRUE (state().hasType ("Parameters"));
    }

    state().setProperty ("presetName", "Gentle Lead", nullptr);
    EXPECT_TRUE (state().isEquivalentTo (before));
}

TEST_F (PresetFolderTest, NonFiniteValuesInAUserFileTakeTheDefault)
{
    writeFile ("Odd.preset", "<Parameters><PARAM id=\"oscMix\" value=\"nan\"/><PARAM id=\"noise\" value=\"inf\"/>"
                             "<PARAM id=\"filterReso\" value=\"60\"/></Parameters>");
    // Moves the three parameters away from their defaults first; otherwise the zeros below could
    // be values that were never touched.
    for (const auto* id : {"oscMix", "noise", "filterReso"})
        processor->apvts.getParameter (id)->setValueNotifyingHost (0.9f);

    presets().applyPreset ("Odd", 10);
    EXPECT_EQ (presets().currentPresetName(), "Odd");
    EXPECT_FLOAT_EQ (value (ParamIds::oscMix), 0.0f);
    EXPECT_FLOAT_EQ (value (ParamIds::noise), 0.0f);
    // One unusable value does not spoil the others: the finite one in the same file is still
    // applied.
    EXPECT_FLOAT_EQ (value (ParamIds::filterReso), 60.0f);
}

TEST_F (PresetFolderTest, SteppingThroughTheFactoryPresets)
{
    // A new processor carries the name Init at position 0, so the first step lands on 1.
    EXPECT_EQ (presets().stepToNextPreset(), 1);
    EXPECT_EQ (presets().currentPresetName(), "Bright Lead");
    EXPECT_FLOAT_EQ (value (ParamIds::glideBend), 12.35f);

    presets().applyPreset ("Init", 0);
    EXPECT_EQ (presets().stepToPreviousPreset(), 9);
    EXPECT_EQ (presets().currentPresetName(), "Formant");

    EXPECT_EQ (presets().stepToNextPreset(), 0);     // wraps from the last entry
    EXPECT_EQ (presets().stepToPreviousPreset(), 9); // and back from the first

    // An empty or unknown name has no position; stepping forward then starts at the first entry
    // and stepping back at the last.
    state().setProperty ("presetName", "", nullptr);
    EXPECT_EQ (presets().stepToNextPreset(), 0);
    state().setProperty ("presetName", "Not In The List", nullptr);
    EXPECT_EQ (presets().stepToPreviousPreset(), 9);

    // Eleven steps from position 9 visit 0 to 9 and then 0 again, which is why the expected
    // position is i % 10.
    for (int i = 0; i <= 10; ++i) // from Formant, once round and one more
    {
        const auto position = presets().stepToNextPreset();
        EXPECT_EQ (position, i % 10);
        EXPECT_EQ (presets().currentPresetName(), allNames[i % 10]);
    }
}

TEST_F (PresetFolderTest, SteppingReachesUserFilesAndAUserInitStartsAtTheFactoryOne)
{
    // The list now has 11 entries, with this file at position 10, behind the factory presets.
    writeFile ("Init.preset", userPreset ("Init", 20.0f, 5.0f));

    // From the factory Init the step back wraps to the last entry, the user file.
    EXPECT_EQ (presets().stepToPreviousPreset(), 10);
    EXPECT_EQ (presets().currentPresetName(), "Init");
    EXPECT_FLOAT_EQ (value (ParamIds::oscMix), 20.0f);

    // Its name matches the factory Init first, so the next step goes to position 1.
    EXPECT_EQ (presets().stepToNextPreset(), 1);
    EXPECT_EQ (presets().currentPresetName(), "Bright Lead");

    presets().applyPreset ("Formant", 9);
    EXPECT_EQ (presets().stepToNextPreset(), 10);
    EXPECT_FLOAT_EQ (value (ParamIds::oscMix), 20.0f);
    // The wrap to 0 does not happen here: the current name Init is found at position 0, so the
    // step goes to 1 although the user file at 10 was loaded.
    EXPECT_EQ (presets().stepToNextPreset(), 1);
}

TEST_F (PresetFolderTest, PresetNameFollowsAStateLoadedByTheHost)
{
    PyxoAudioProcessor other;
    // No preset has this name, so it can reach the other processor only through the saved state.
    other.apvts.state.setProperty ("presetName", "From Host", nullptr);
    juce::MemoryBlock chunk;
    other.getStateInformation (chunk);

    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (presets().currentPresetName(), "From Host");

    // Loading host state may replace the tree; a preset applied afterwards must write its name
    // into the current one, as both checks below require.
    presets().applyPreset ("Formant", 9);
    EXPECT_EQ (presets().currentPresetName(), "Formant");
    EXPECT_EQ (processor->apvts.state["presetName"].toString(), "Formant");
}
