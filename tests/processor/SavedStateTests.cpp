/*
 * Saves and loads the processor's state as a binary chunk: a PLUGIN element with a version and one
 * Parameters child, inside JUCE's framing. The helpers take a chunk apart into XML, let a test
 * edit it and frame it again. A usable chunk replaces the parameter values and raises both flags.
 * An unusable one has to leave values, tree and flags as they were, which the tests check by
 * comparing snapshots taken before and after.
 */
#include "ProcessorFixture.h"

#include <random>

namespace
{
juce::MemoryBlock saveState (PyxoAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

void loadState (PyxoAudioProcessor& processor, const juce::MemoryBlock& chunk)
{
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
}

juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    return chunk;
}

// JUCE's framing around any text, valid or not.
juce::MemoryBlock framedText (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    // The length includes the closing zero, so an empty text is framed with length 1 and a single
    // zero byte.
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::vector<float> allValues (PyxoAudioProcessor& processor)
{
    std::vector<float> values;
    // Values are in the parameters' own units and in the order of ParamIds::all, so two processors
    // can be compared vector to vector.
    for (const auto& id : ParamIds::all)
        values.push_back (parameterValue (processor, id));
    return values;
}

std::string stateText (PyxoAudioProcessor& processor)
{
    // copyState first writes pending parameter values into the tree, so taking this text can
    // itself raise parametersChanged.
    return processor.apvts.copyState().toXmlString().toStdString();
}

// A processor with every parameter away from its default and its own preset properties.
void makeDistinctive (PyxoAudioProcessor& processor)
{
    // Works on normalised values: a default of 0.4 goes to 0.75 and one of 0.5 goes to 0.25, so
    // the target is always at least 0.25 away from the default.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 0.75f : 0.25f);

    processor.apvts.state.setProperty ("presetName", "Saved", nullptr);
    processor.apvts.state.setProperty ("presetType", 1, nullptr);
    processor.apvts.state.setProperty ("presetIndex", 12, nullptr);
    processor.apvts.state.setProperty ("presetParamsDidChange", 1, nullptr);
    processor.apvts.state.setProperty ("version", "1.0.0", nullptr);
}

std::unique_ptr<juce::XmlElement> savedXml (PyxoAudioProcessor& processor)
{
    const auto chunk = saveState (processor);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
}
} // namespace

TEST (SavedState, SaveThenLoadIntoANewProcessor)
{
    PyxoAudioProcessor source;
    makeDistinctive (source);
    const auto chunk = saveState (source);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGIN");
    // This is the version of the chunk's root element, separate from the version property of the
    // tree, which is 1.0.0.
    EXPECT_EQ (xml->getStringAttribute ("version"), "1.2");
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_NE (xml->getChildByName ("Parameters"), nullptr);

    PyxoAudioProcessor target;
    loadState (target, chunk);
    EXPECT_EQ (allValues (target), allValues (source));
    // Shows that the loaded values are not simply the defaults, which would make the comparison
    // above worthless.
    EXPECT_NE (allValues (target), allValues (*std::make_unique<PyxoAudioProcessor>()));
    EXPECT_TRUE (target.parametersChanged.load());
    EXPECT_TRUE (target.resetRequested.load());

    // Compared as text because numbers come back from XML as strings.
    for (const auto* property : {"presetName", "presetType", "presetIndex", "presetParamsDidChange", "version"})
        EXPECT_EQ (target.apvts.state[property].toString(), source.apvts.state[property].toString()) << property;
    EXPECT_EQ (target.presetManager->currentPresetName(), "Saved");
}

TEST (SavedState, SaveRightAfterAutomationStoresTheNewValue)
{
    PyxoAudioProcessor processor;
    setParameter (processor, ParamIds::noise, 42.0f); // no timer has copied it into the tree

    // Saving has to fetch the live value itself, since the tree may still hold the old one.
    const auto xml = savedXml (processor);
    const auto* parameters = xml->getChildByName ("Parameters");
    ASSERT_NE (parameters, nullptr);
    const auto* noise = parameters->getChildByAttribute ("id", "noise");
    ASSERT_NE (noise, nullptr);
    EXPECT_FLOAT_EQ ((float) noise->getDoubleAttribute ("value"), 42.0f);
}

TEST (SavedState, TagsCompareWithoutCaseAndVersionIsIgnored)
{
    PyxoAudioProcessor source;
    setParameter (source, ParamIds::oscMix, 33.0f);
    auto xml = savedXml (source);

    // Only letter case and the version number differ from a good chunk, so the value must still
    // load.
    xml->setTagName ("plugin");
    xml->setAttribute ("version", "9.9");
    xml->getChildElement (0)->setTagName ("PARAMETERS");

    PyxoAudioProcessor target;
    loadState (target, chunkOf (*xml));
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::oscMix), 33.0f);
}

TEST (SavedState, UnusableChunksChangeNothing)
{
    PyxoAudioProcessor source;
    setParameter (source, ParamIds::oscMix, 33.0f);
    const auto good = saveState (source);

    // Each call parses a new copy, so each element carries exactly one wrong tag.
    auto wrongChild = savedXml (source);
    wrongChild->getChildElement (0)->setTagName ("Settings");
    auto wrongRoot = savedXml (source);
    wrongRoot->setTagName ("PLUGINS");

    // A fixed seed gives the same random chunks on every run, so a failure can be repeated.
    std::mt19937 random (7);
    std::vector<juce::MemoryBlock> chunks;
    chunks.push_back (chunkOf (*wrongChild));
    chunks.push_back (chunkOf (*wrongRoot));
    // The framing takes 8 bytes, so this chunk has a header without text, and the next one stops
    // before the length.
    chunks.emplace_back (good.getData(), 8);
    chunks.emplace_back (good.getData(), 4);
    // After the 8 header bytes these cuts leave 1, 12, 92 and 292 bytes of text, less than the
    // header announces.
    for (const auto cut : {9, 20, 100, 300})
        chunks.emplace_back (good.getData(), (size_t) cut);
    // The oscMix value is readable but the elements are never closed, so it must not be applied in
    // part.
    chunks.push_back (framedText ("<PLUGIN><Parameters presetName=\"x\"><PARAM id=\"oscMix\" value=\"5\"/>"));
    chunks.push_back (framedText ("not xml at all"));
    chunks.push_back (framedText (""));
    for (int n = 0; n < 20; ++n)
    {
        juce::MemoryBlock noise ((size_t) (1 + random() % 4000));
        for (size_t i = 0; i < noise.getSize(); ++i)
            noise[i] = (char) random();
        chunks.push_back (noise);

        // Starts like a real chunk and goes on with random markup signs and letters, which takes
        // the parser further than plain noise does.
        std::string text = "<PLUGIN version=\"1.2\">";
        for (int i = 0; i < 200; ++i)
            text += "<>/=\"' PARAMeters\n"[random() % 17];
        chunks.push_back (framedText (text));
    }
    juce::MemoryBlock large (1 << 20);
    for (size_t i = 0; i < large.getSize(); ++i)
        large[i] = (char) random();
    chunks.push_back (large);

    std::string deep;
    // 174762 repeats of six characters make just under 1 MiB of text full of unfinished
    // attributes.
    for (int i = 0; i < (1 << 20) / 6; ++i)
        deep += "<a x='";
    chunks.push_back (framedText ("<PLUGIN>" + deep));
    std::string nested = "<PLUGIN><Parameters>";
    // Opens 349525 elements without closing one, so code that recurses once per level would
    // exhaust the stack.
    for (int i = 0; i < (1 << 20) / 3; ++i)
        nested += "<a>";
    chunks.push_back (framedText (nested));
    // An entity that refers to itself: JUCE's parser would expand it until the stack runs out.
    chunks.push_back (framedText ("<!DOCTYPE PLUGIN [<!ENTITY a \"x&a;\">]><PLUGIN version=\"1.2\">"
                                  "<Parameters presetName=\"&a;\"/></PLUGIN>"));

    for (const auto& chunk : chunks)
    {
        // A new processor for each chunk keeps one chunk's effect from hiding or causing
        // another's.
        PyxoAudioProcessor target;
        // The default is 0, so a load that wrongly fell back to defaults would show up.
        setParameter (target, ParamIds::noise, 12.0f);
        const auto before = stateText (target);
        const auto valuesBefore = allValues (target);
        target.parametersChanged = false; // copying the state above wrote the values into the tree

        loadState (target, chunk);
        // Covers a length of zero with valid data, then a null pointer with a nonzero length.
        target.setStateInformation (chunk.getData(), 0);
        target.setStateInformation (nullptr, 100);

        // The flags are read before stateText, whose copyState may write to the tree.
        EXPECT_FALSE (target.parametersChanged.load()) << chunk.getSize();
        EXPECT_FALSE (target.resetRequested.load());
        EXPECT_EQ (stateText (target), before);
        EXPECT_EQ (allValues (target), valuesBefore);
    }
}

TEST (SavedState, NonFiniteValuesTakeTheDefault)
{
    PyxoAudioProcessor source;
    auto xml = savedXml (source);
    auto* parameters = xml->getChildByName ("Parameters");

    // 1e999 overflows to infinity, and 12abc counts as no number at all rather than as 12. Only
    // the 42 with spaces around it is usable.
    const std::pair<const char*, const char*> values[] = {
        {"oscMix", "nan"},        {"noise", "inf"},       {"filterFreq", "-inf"},
        {"driveAmount", "1e999"}, {"glideRate", "lots"},  {"tuning", ""},
        {"vibrato", "12abc"},     {"filterReso", " 42 "}, {"envDecay", "nan"},
    };
    for (const auto& [id, text] : values)
        parameters->getChildByAttribute ("id", id)->setAttribute ("value", text);
    // JUCE binds a parameter to any child that carries its id, whatever the child's tag.
    parameters->getChildByAttribute ("id", "envDecay")->setTagName ("param");

    PyxoAudioProcessor target;
    // Moves each parameter away from its default, so that finding the default later proves the
    // load put it there.
    for (const auto& [id, text] : values)
        target.apvts.getParameter (id)->setValueNotifyingHost (0.9f);
    loadState (target, chunkOf (*xml));

    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::oscMix), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::noise), 0.0f);
    // Defaults other than zero, here 100 and below 35 and 50, show that a bad value becomes the
    // parameter's own default and not just 0.
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::filterFreq), 100.0f);
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::driveAmount), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::glideRate), 35.0f);
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::tuning), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::vibrato), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::filterReso), 42.0f);
    EXPECT_FLOAT_EQ (parameterValue (target, ParamIds::envDecay), 50.0f);

    target.prepareToPlay (44100.0, 256);
    // Renders a note with the loaded values, in a block longer than the 256 samples prepared for.
    const auto block = renderBlock (target, 2048, midiOf ({{juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0}}));
    EXPECT_GT (block.getMagnitude (0, 2048), 0.0f);
}
