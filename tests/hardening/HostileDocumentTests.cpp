// Documents that JUCE's XML handling gets wrong reach Pyxo from two sides: a host's project chunk and
// a file in the preset folder. Each must be refused quickly, leaving the state as it was, while a
// well-formed document with an XML declaration still loads. Found by the fuzz targets.

#include "presets/PresetManager.h"
#include "processor/PyxoAudioProcessor.h"
#include "tests/common/TestPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char* const stateWithDeclaration = R"(<?xml version="1.0" encoding="UTF-8"?>
<PLUGIN version="1.2"><Parameters presetName="Loaded"><PARAM id="oscMix" value="42"/></Parameters></PLUGIN>)";

// Documents that are refused whole, as unusable ones are.
struct HostileDocument
{
    const char* text;
    const char* fault;
    bool refusedAsFile = true; // JUCE's file reading already replaces malformed UTF-8
};

const HostileDocument hostileDocuments[] = {
    {R"(<PLUGIN version="1.2"><Parameters><?x?>R</Parameters></PLUGIN>)", "JUCE's parser loops for ever"},
    {R"(<?xml version="1.0"?><PLUGIN><Parameters presetName="p"><?xml version="1.0"?>&amp;</Parameters></PLUGIN>)",
     "JUCE's parser loops for ever"},
    {"<PLUGIN><?x?>R\n<", "JUCE's parser loops for ever"},
    {"<PLUGIN version=\"1.2\"><Parameters presetName=\"\xfa\xfa\"><PARAM id=\"oscMix\" "
     "value=\"7\"/></Parameters></PLUGIN>",
     "JUCE's parser reads past the text", false},
    {R"(<PLUGIN><Parameters><PARAM id="oscMix" value="7" value="9"/></Parameters></PLUGIN>)",
     "the parameter would take 7 while a save writes 9"},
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

TEST (HostileDocuments, HostChunksThatJuceMishandlesAreRefused)
{
    PyxoAudioProcessor processor;
    const auto before = processor.apvts.state;

    for (const auto& document : hostileDocuments)
    {
        SCOPED_TRACE (document.fault);
        const auto chunk = chunkOf (document.text);
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (processor.apvts.state, before);
        EXPECT_EQ (oscMixOf (processor), 0.0f);
    }

    // A header length that ends the text inside a character makes JUCE read past the text.
    {
        const std::string text = "<PLUGIN><Parameters presetName=\"\xde\x89\"/></PLUGIN>";
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.find ('\x89'));
        out.write (text.data(), text.size() + 1);
        processor.setStateInformation (out.getData(), (int) out.getDataSize());
        EXPECT_EQ (processor.apvts.state, before);
    }

    const auto good = chunkOf (stateWithDeclaration);
    processor.setStateInformation (good.getData(), (int) good.getSize());
    EXPECT_EQ (oscMixOf (processor), 42.0f);
}

TEST (HostileDocuments, PresetFilesThatJuceMishandlesAreNotInstalled)
{
    PyxoAudioProcessor processor;
    auto& presets = *processor.presetManager;
    const auto file = Service::PresetManager::getPresetFolder().getChildFile ("Hostile.preset");
    const auto before = processor.apvts.state;

    for (const auto& document : hostileDocuments)
    {
        if (! document.refusedAsFile)
            continue;

        SCOPED_TRACE (document.fault);
        // The preset file holds the state tree itself; the bytes go to the file unchanged.
        auto text = std::string (document.text);
        for (const std::string tag : {"<PLUGIN", "</PLUGIN"})
            if (const auto at = text.find (tag); at != std::string::npos)
                text.replace (at, tag.size(), tag[1] == '/' ? "</Parameters" : "<Parameters");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        presets.applyPreset ("Hostile", (size_t) -1);
        EXPECT_EQ (processor.apvts.state, before);
    }

    ASSERT_TRUE (file.replaceWithText (R"(<?xml version="1.0"?>
<Parameters presetName="x"><PARAM id="oscMix" value="42"/></Parameters>)"));
    presets.applyPreset ("Hostile", (size_t) -1);
    EXPECT_EQ (oscMixOf (processor), 42.0f);
    file.deleteFile();
}
// JUCE's folder listing overruns a string buffer on a file name that is not well-formed UTF-8 (here
// an overlong zero): such a file is left out of the list, the others stay.
TEST (HostileDocuments, PresetFilesNamedInMalformedUtf8AreLeftOut)
{
    if (! TestPlatform::fileNamesAreBytes)
        GTEST_SKIP() << "file names are UTF-16 text here";

    PyxoAudioProcessor processor;
    auto& presets = *processor.presetManager;
    const auto folder = Service::PresetManager::getPresetFolder();
    const auto malformed = folder.getFullPathName().toStdString() + "/\xfa\xc0\x80\xfa.preset";
    auto* file = std::fopen (malformed.c_str(), "w");
    ASSERT_NE (file, nullptr);
    std::fputs (R"(<Parameters><PARAM id="oscMix" value="5"/></Parameters>)", file);
    std::fclose (file);
    ASSERT_TRUE (folder.getChildFile ("Fine.preset")
                     .replaceWithText (R"(<Parameters><PARAM id="oscMix" value="6"/></Parameters>)"));

    const auto names = presets.listPresetNames();
    ASSERT_EQ (names.size(), 11);
    EXPECT_EQ (names[10], "Fine");
    EXPECT_EQ (presets.listPresetEntries().size(), 11u);
    presets.applyPreset (names[10], 10);
    EXPECT_EQ (oscMixOf (processor), 6.0f);

    std::remove (malformed.c_str());
    folder.getChildFile ("Fine.preset").deleteFile();
}

// JUCE's number parser overflows an int on an exponent of many digits: such a value is no number,
// and its parameter takes its default.
TEST (HostileDocuments, ValuesWithEndlessExponentsLeaveTheirParameterAtItsDefault)
{
    PyxoAudioProcessor processor;
    const auto chunk = chunkOf (
        R"(<PLUGIN><Parameters><PARAM id="oscMix" value="1e1234567890123"/><PARAM id="noise" value="12"/></Parameters></PLUGIN>)");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (oscMixOf (processor), 0.0f);
    auto* noise = processor.apvts.getParameter ("noise");
    EXPECT_EQ (noise->convertFrom0to1 (noise->getValue()), 12.0f);
}
} // namespace
