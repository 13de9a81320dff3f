// Documents that JUCE's XML parser would hang or crash on reach Pyxo from two sides: a host's project
// chunk and a file in the preset folder. Each must be refused quickly, leaving the state as it was,
// while a well-formed document with an XML declaration still loads. Found by the fuzz targets.

#include "presets/PresetManager.h"
#include "processor/PyxoAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
const char* const stateWithDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>
<PLUGIN version="1.2"><Parameters presetName="Loaded"><PARAM id="oscMix" value="42"/></Parameters></PLUGIN>)";

// Each hung JUCE's parser for ever: an instruction inside an element, followed by text.
const char* const hostileDocuments[] = {
    R"(<PLUGIN version="1.2"><Parameters><?x?>R</Parameters></PLUGIN>)",
    R"(<?xml version="1.0"?><PLUGIN><Parameters presetName="p"><?xml version="1.0"?>&amp;</Parameters></PLUGIN>)",
    "<PLUGIN><?x?>R\n<",
};

juce::MemoryBlock chunkOf (const char* text)
{
    // JUCE's framing: a magic number, the length of the text, the text with its terminating zero.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) std::strlen (text) + 1);
    out.write (text, std::strlen (text) + 1);
    return out.getMemoryBlock();
}

float oscMixOf (PyxoAudioProcessor& processor)
{
    auto* parameter = processor.apvts.getParameter ("oscMix");
    return parameter->convertFrom0to1 (parameter->getValue());
}

TEST (HostileDocuments, HostChunksThatWouldHangTheParserAreRefused)
{
    PyxoAudioProcessor processor;
    const auto before = processor.apvts.state;

    for (const auto* text : hostileDocuments)
    {
        SCOPED_TRACE (text);
        const auto chunk = chunkOf (text);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.apvts.state, before);
        EXPECT_EQ (oscMixOf (processor), 0.0f);
    }

    const auto good = chunkOf (stateWithDeclaration);
    processor.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (oscMixOf (processor), 42.0f);
}

TEST (HostileDocuments, PresetFilesThatWouldHangTheParserAreNotInstalled)
{
    PyxoAudioProcessor processor;
    auto& presets = *processor.presetManager;
    const auto file = Service::PresetManager::getPresetFolder().getChildFile ("Hostile.preset");
    const auto before = processor.apvts.state;

    for (const auto* text : hostileDocuments)
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (file.replaceWithText (juce::String (text).replace ("PLUGIN", "Parameters")));
        presets.applyPreset ("Hostile", (size_t) -1);
        EXPECT_EQ (processor.apvts.state, before);
    }

    ASSERT_TRUE (file.replaceWithText (R"(<?xml version="1.0"?>
<Parameters presetName="x"><PARAM id="oscMix" value="42"/></Parameters>)"));
    presets.applyPreset ("Hostile", (size_t) -1);
    EXPECT_EQ (oscMixOf (processor), 42.0f);
    file.deleteFile();
}
} // namespace
