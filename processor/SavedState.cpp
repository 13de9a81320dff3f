#include "processor/PyxoAudioProcessor.h"
#include "processor/StateChecks.h"

namespace
{
const juce::Identifier pluginTag ("PLUGIN");
const juce::Identifier versionAttribute ("version");
const juce::String stateFormatVersion ("1.2");

// JUCE's binary XML chunk: a magic number, the text length, then the text.
constexpr int chunkHeaderSize = 8;
constexpr juce::uint32 chunkMagicNumber = 0x21324356;

// The chunk's text exactly as getXmlFromBinary reads it; empty without JUCE's framing.
juce::String chunkText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= chunkHeaderSize ||
        juce::ByteOrder::littleEndianInt (data) != chunkMagicNumber)
        return {};

    const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (textLength <= 0)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (data) + chunkHeaderSize,
                                   juce::jmin (sizeInBytes - chunkHeaderSize, textLength));
}
} // namespace

void PyxoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (pluginTag);
    xml.setAttribute (versionAttribute, stateFormatVersion);

    // copyState writes the latest parameter values into the tree first, under the lock of apvts.
    const auto state = apvts.copyState();
    if (state.isValid())
        if (auto stateXml = state.createXml())
            xml.addChildElement (stateXml.release());

    copyXmlToBinary (xml, destData);
}

void PyxoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The text that is checked is the text that is parsed, as getXmlFromBinary would parse it.
    const auto text = chunkText (data, sizeInBytes);
    if (! isXmlSafeToParse (text))
        return;

    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! xml->hasTagName (pluginTag.toString()))
        return;

    const auto* stateXml = xml->getChildByName (apvts.state.getType().toString());
    if (stateXml == nullptr)
        return;

    auto newState = juce::ValueTree::fromXml (*stateXml);
    removeUnusableParameterValues (newState);
    apvts.replaceState (newState);
    parametersChanged = true;
}
