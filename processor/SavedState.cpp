#include "processor/PyxoAudioProcessor.h"
#include "processor/StateChecks.h"

#include <algorithm>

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

const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (const auto* child : parent.getChildIterator())
        if (hasTagIgnoringCase (*child, tag))
            return child;

    return nullptr;
}
} // namespace

void PyxoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (pluginTag);
    xml.setAttribute (versionAttribute, stateFormatVersion);

    // copyState writes the latest parameter values into the tree first, under the lock of apvts; the
    // preset service's lock keeps the message thread's preset loads out while the host saves.
    const auto state = [this]
    {
        const juce::ScopedLock lock (presetManager->stateLock);
        return apvts.copyState();
    }();
    if (state.isValid())
        if (auto stateXml = state.createXml())
            xml.addChildElement (stateXml.release());

    copyXmlToBinary (xml, destData);
}

void PyxoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= chunkHeaderSize)
        return;

    // Malformed UTF-8 would make JUCE read past the text. The check sees exactly the text that JUCE
    // parses: up to the length in the chunk's header, which may end inside a character.
    const auto* text = static_cast<const char*> (data) + chunkHeaderSize;
    const auto declaredSize = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    const auto textSize =
        std::min ((std::size_t) (sizeInBytes - chunkHeaderSize), (std::size_t) std::max (0, declaredSize));
    if (isInvalidUtf8 (text, textSize))
        return;

    // The text is checked as JUCE's parser reads it, then that very text is parsed, as
    // getXmlFromBinary would parse it.
    const auto documentText = chunkText (data, sizeInBytes);
    if (! isXmlSafeToParse (documentText))
        return;

    const auto xml = juce::parseXML (documentText);
    if (xml == nullptr || ! hasTagIgnoringCase (*xml, pluginTag.toString()) || hasRepeatedAttributes (*xml))
        return;

    // Hosts may load from any thread, while the message thread may be loading a preset.
    const juce::ScopedLock lock (presetManager->stateLock);
    const auto* stateXml = findChildIgnoringCase (*xml, apvts.state.getType().toString());
    if (stateXml == nullptr)
        return;

    auto newState = juce::ValueTree::fromXml (*stateXml);
    removeUnusableParameterValues (newState);
    apvts.replaceState (newState);
    parametersChanged = true;
}
