// Feeds arbitrary content to a user preset file and applies it through applyPreset, as when a user drops
// any file into the preset folder; one form in four fuzzes the preset's name instead, with a valid file
// inside the folder and decoys outside it.
// A load either leaves the state as it was (with the preset name cleared, as for a missing file), or
// installs a state whose every parameter is finite and in range, named as asked, which plays soundly and
// which a save hands back to the host without loss. Nothing outside the preset folder is ever read.

#include "presets/PresetManager.h"
#include "processor/StateChecks.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdint>

namespace
{
// Values no factory preset uses, so that a state carrying them can only come from these files.
constexpr float insideOscMix = 11.0f;
constexpr float outsideOscMix = 77.0f;

juce::String presetXml (float oscMix)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters presetName=\"x\"><PARAM id=\"oscMix\" value=\"" +
           juce::String (oscMix) + "\"/></Parameters>\n";
}

struct Fixture
{
    explicit Fixture (const juce::File& homeFolder)
        : home (homeFolder)
    {
        processor.setRateAndBufferSizeDetails (44100.0, 96);
        processor.prepareToPlay (44100.0, 96);
        baseline = processor.apvts.copyState();

        folder = home.getChildFile ("Documents/Amber Kiosk/Presets/Pyxo");
        if (! folder.isDirectory())
            fuzz::fail ("the preset service made no preset folder at " + folder.getFullPathName().toStdString());

        folder.getChildFile ("Inside.preset").replaceWithText (presetXml (insideOscMix));
        for (auto decoy :
             {home.getChildFile ("Outside.preset"), folder.getParentDirectory().getChildFile ("Outside.preset"),
              folder.getChildFile ("Sub").getChildFile ("Outside.preset")})
        {
            decoy.getParentDirectory().createDirectory();
            decoy.replaceWithText (presetXml (outsideOscMix));
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home;
    PyxoAudioProcessor processor;
    juce::ValueTree baseline;
    juce::File folder;
};

Fixture* fixture = nullptr;

float oscMixOf (PyxoAudioProcessor& processor)
{
    return processor.apvts.getParameter ("oscMix")->convertFrom0to1 (
        processor.apvts.getParameter ("oscMix")->getValue());
}

// The marker values are whole numbers far apart; the round trip through 0..1 may blur the last bit.
bool isOscMix (PyxoAudioProcessor& processor, float marker)
{
    return std::abs (oscMixOf (processor) - marker) < 0.5f;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto home = fuzz::makeTemporaryHome();
    fixture = new Fixture (home);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return -1;

    auto& processor = fixture->processor;
    auto& presets = *processor.presetManager;
    processor.apvts.replaceState (fixture->baseline.createCopy());
    const auto before = processor.apvts.state;
    const auto valuesBefore = fuzz::parameterValues (processor);

    const auto fuzzName = (data[0] & 3) == 3;
    juce::String name = "Fuzzed";
    if (fuzzName)
    {
        // Names reach the service from the folder listing, which holds well-formed UTF-8 only.
        const auto* bytes = reinterpret_cast<const char*> (data + 1);
        if (! isWellFormedUtf8 (bytes, size - 1))
            return -1;
        name = juce::String::fromUTF8 (bytes, (int) size - 1);
        fixture->folder.getChildFile ("Fuzzed.preset").deleteFile();
    }
    else
        fixture->folder.getChildFile ("Fuzzed.preset").replaceWithData (data + 1, size - 1);

    // Callers hold list positions as int: -1 and the positions after the factory presets reach the files.
    const auto position = (data[0] & 4) != 0 ? (size_t) -1 : presets.factoryPresetCount() + (size_t) (data[0] >> 3);
    presets.applyPreset (name, position);

    if (processor.apvts.state == before)
    {
        if (fuzz::parameterValues (processor) != valuesBefore)
            fuzz::fail ("a refused preset changed parameter values");

        auto expected = fixture->baseline.createCopy();
        if (name.isNotEmpty())
            expected.setProperty ("presetName", "", nullptr);
        if (! processor.apvts.state.isEquivalentTo (expected))
            fuzz::fail ("a refused preset changed the state tree");
        return 0;
    }

    if (auto broken = fuzz::findBrokenParameter (processor); ! broken.empty())
        fuzz::fail ("a loaded preset installed " + broken);
    if (! processor.apvts.state.getType().toString().equalsIgnoreCase ("Parameters"))
        fuzz::fail ("a preset installed a state of type " + processor.apvts.state.getType().toString().toStdString());
    if (presets.currentPresetName() != name)
        fuzz::fail ("a loaded preset is not named as asked");

    if (fuzzName)
    {
        if (isOscMix (processor, outsideOscMix))
            fuzz::fail ("a preset name reached a file outside the preset folder: " + name.toStdString());
        if (name.containsChar ('/') || ! isOscMix (processor, insideOscMix))
            fuzz::fail ("a preset name loaded something other than a file in the preset folder: " + name.toStdString());
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    fuzz::expectChunkRestores (saved, fuzz::parameterValues (processor), "preset load");
    fuzz::expectPlaysSoundly (processor, "preset load");
    return 0;
}
