// Feeds arbitrary bytes to setStateInformation, as a host does with a project chunk written by another
// version or damaged on disk. The first byte chooses the form: raw bytes, or the rest as XML text inside
// JUCE's binary framing (so that mutations reach the XML and the state tree behind it).
// A chunk either leaves the state exactly as it was, or installs a state whose every parameter is finite
// and in range, which plays soundly and which a save hands back to the host without loss.

#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

namespace
{
struct Fixture
{
    Fixture()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 96);
        processor.prepareToPlay (48000.0, 96);
        baseline = processor.apvts.copyState();
        baselineValues = fuzz::parameterValues (processor);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    PyxoAudioProcessor processor;
    juce::ValueTree baseline;
    std::vector<float> baselineValues;
};

Fixture* fixture = nullptr;

juce::MemoryBlock frameAsXmlChunk (const uint8_t* text, size_t size)
{
    // JUCE's framing: a magic number, the text's length, the text and its terminating zero.
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) size + 1);
    out.write (text, size);
    out.writeByte (0);
    return chunk;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::makeTemporaryHome();
    fixture = new Fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return -1;

    auto& processor = fixture->processor;
    processor.apvts.replaceState (fixture->baseline.createCopy());
    const auto before = processor.apvts.state;
    const auto valuesBefore = fuzz::parameterValues (processor);

    juce::MemoryBlock chunk;
    if ((data[0] & 1) == 0)
        chunk.append (data + 1, size - 1);
    else
        chunk = frameAsXmlChunk (data + 1, size - 1);

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    if (processor.apvts.state == before)
    {
        if (fuzz::parameterValues (processor) != valuesBefore)
            fuzz::fail ("a refused chunk changed parameter values");
        if (! processor.apvts.state.isEquivalentTo (fixture->baseline))
            fuzz::fail ("a refused chunk changed the state tree");
        return 0;
    }

    if (auto broken = fuzz::findBrokenParameter (processor); ! broken.empty())
        fuzz::fail ("a loaded chunk installed " + broken);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    fuzz::expectChunkRestores (saved, fuzz::parameterValues (processor), "state load");
    fuzz::expectPlaysSoundly (processor, "state load");
    return 0;
}
