#include "presets/PresetManager.h"

#include "processor/ParamIds.h"
#include "processor/StateChecks.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace Service
{
namespace
{
const juce::Identifier presetNameProperty ("presetName");
const juce::Identifier presetTypeProperty ("presetType");
const juce::Identifier presetIndexProperty ("presetIndex");
const juce::Identifier presetParamsDidChangeProperty ("presetParamsDidChange");

juce::File findPresetFolder()
{
#if JUCE_WINDOWS || JUCE_MAC
    const auto documents = juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#else
    // JUCE maps the common documents folder to /opt here, which users cannot write to.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#endif
    return documents.getChildFile ("Amber Kiosk").getChildFile ("Presets").getChildFile ("Pyxo");
}

// A preset is named after its file, without the text from the last dot on; a name that is all
// extension (".preset") stays whole.
juce::String presetNameOf (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}

// The list entry holds at most 39 bytes: longer names are cut at a character boundary, so the
// entries keep the positions of the name list.
std::string entryNameOf (const juce::String& name)
{
    auto utf8 = name.toStdString();
    constexpr std::size_t maximumBytes = sizeof (PresetListEntry::name) - 1;

    if (utf8.size() > maximumBytes)
    {
        auto end = maximumBytes;
        while (end > 0 && (static_cast<unsigned char> (utf8[end]) & 0xc0) == 0x80)
            --end;
        utf8.resize (end);
    }

    return utf8;
}
} // namespace

const juce::String PresetManager::presetFileExtension ("preset");

const juce::File& PresetManager::getPresetFolder()
{
    // Found once per process, on first use.
    static const juce::File folder = findPresetFolder();
    return folder;
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state,
                              const std::vector<FactoryPreset>& factoryPresetTable)
    : apvts (state)
    , factoryPresets (factoryPresetTable)
{
    const auto& folder = getPresetFolder();
    if (folder != juce::File() && ! folder.exists())
        folder.createDirectory();

    for (std::size_t i = 0; i < ParamIds::all.size(); ++i)
        parameterIndexById[ParamIds::all[i].getParamID()] = i;

    apvts.state.addListener (this);
    bindPresetName();
}

PresetManager::~PresetManager()
{
    apvts.state.removeListener (this);
}

juce::Array<juce::File> PresetManager::findUserPresetFiles() const
{
    const auto& folder = getPresetFolder();
    if (folder == juce::File())
        return {};

        // Directly in the folder only, in the order the folder listing gives.
#if JUCE_WINDOWS
    return folder.findChildFiles (juce::File::findFiles, false, "*." + presetFileExtension);
#else
    // Here file names are bytes, and JUCE's listing overruns its string buffer on a name that is not
    // well-formed UTF-8: such files are left out, before JUCE sees their names.
    juce::Array<juce::File> files;
    const auto suffix = "." + presetFileExtension.toStdString();
    std::error_code error;

    for (std::filesystem::directory_iterator it (folder.getFullPathName().toStdString(), error), end;
         ! error && it != end; it.increment (error))
    {
        const auto name = it->path().filename().string();
        if (name.size() >= suffix.size() && name.compare (name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            isWellFormedUtf8 (name.data(), name.size()) && it->is_regular_file (error))
            files.add (folder.getChildFile (juce::String::fromUTF8 (name.data(), (int) name.size())));
    }

    return files;
#endif
}

std::vector<PresetListEntry> PresetManager::listPresetEntries() const
{
    std::vector<PresetListEntry> entries;

    for (const auto& preset : factoryPresets)
        entries.emplace_back (preset.name, preset.isFactory);

    for (const auto& file : findUserPresetFiles())
        entries.emplace_back (entryNameOf (presetNameOf (file)).c_str(), false);

    return entries;
}

juce::StringArray PresetManager::listPresetNames() const
{
    juce::StringArray names;

    for (const auto& preset : factoryPresets)
        names.add (juce::String::fromUTF8 (preset.name));

    for (const auto& file : findUserPresetFiles())
        names.add (presetNameOf (file));

    return names;
}

std::size_t PresetManager::factoryPresetCount() const noexcept
{
    return factoryPresets.size();
}

void PresetManager::applyPreset (const juce::String& name, std::size_t index)
{
    if (name.isEmpty())
        return;

    const juce::ScopedLock lock (stateLock);

    presetNameValue = juce::String();

    if (index < factoryPresets.size())
    {
        loadFactoryPreset (name, index);
    }
    else if (! loadUserPreset (name))
    {
        return;
    }

    // By now presetNameValue refers to the new tree (see valueTreeRedirected).
    presetNameValue = name;
}

void PresetManager::loadFactoryPreset (const juce::String& name, std::size_t index)
{
    const auto& preset = factoryPresets[index];
    auto xml = apvts.state.createXml();
    if (xml == nullptr)
        return;

    if (hasTagIgnoringCase (*xml, "Parameters"))
    {
        xml->setAttribute (presetNameProperty, name);
        xml->setAttribute (presetIndexProperty, (int) index);
        xml->setAttribute (presetTypeProperty, 0);
        xml->setAttribute (presetParamsDidChangeProperty, 0);

        for (auto* child : xml->getChildIterator())
        {
            if (! hasTagIgnoringCase (*child, "PARAM"))
                continue;

            // Children that belong to no parameter take the first value, as any unknown id does.
            const auto found = parameterIndexById.find (child->getStringAttribute ("id"));
            const auto position = found != parameterIndexById.end() ? found->second : 0;

            auto value = preset.values[position];
            if (std::abs ((double) value) < 1.0e-6)
                value = 0.0f;

            // Two decimals reproduce every table value; written independently of the C locale.
            child->setAttribute ("value", juce::String ((double) value, 2));
        }
    }

    const auto parsed = juce::parseXML (xml->toString());
    if (parsed == nullptr)
        return;

    auto newState = juce::ValueTree::fromXml (*parsed);
    loadedPresetState = newState.createCopy();
    apvts.replaceState (newState);
}

bool PresetManager::loadUserPreset (const juce::String& name)
{
    // Only a file directly inside the preset folder is ever opened.
    if (name.containsChar ('/') || name.containsChar (juce::File::getSeparatorChar()))
        return false;

    const auto& folder = getPresetFolder();
    if (folder == juce::File())
        return false;

    const auto file = folder.getChildFile (name + "." + presetFileExtension);
    if (file.getParentDirectory() != folder || ! file.existsAsFile())
        return false;

    const auto text = file.loadFileAsString();
    const auto utf8 = text.toRawUTF8();
    const auto numBytes = std::strlen (utf8);
    if (isInvalidUtf8 (utf8, numBytes) || ! isXmlSafeToParse (text))
        return false;

    // Anything but a parameter state would leave the host a state that the next project load refuses.
    const auto xml = juce::parseXML (text);
    if (xml == nullptr || ! hasTagIgnoringCase (*xml, "Parameters") || hasRepeatedAttributes (*xml))
        return false;

    auto newState = juce::ValueTree::fromXml (*xml);
    removeUnusableParameterValues (newState);
    apvts.replaceState (newState);
    return true;
}

int PresetManager::stepToPreviousPreset()
{
    const auto names = listPresetNames();
    const juce::ScopedLock lock (stateLock);
    if (names.isEmpty())
        return -1;

    auto position = names.indexOf (currentPresetName()) - 1;
    if (position < 0)
        position = names.size() - 1;

    applyPreset (names[position], (std::size_t) position);
    return position;
}

int PresetManager::stepToNextPreset()
{
    const auto names = listPresetNames();
    const juce::ScopedLock lock (stateLock);
    if (names.isEmpty())
        return -1;

    auto position = names.indexOf (currentPresetName()) + 1;
    if (position > names.size() - 1)
        position = 0;

    applyPreset (names[position], (std::size_t) position);
    return position;
}

juce::String PresetManager::currentPresetName() const
{
    return presetNameValue.toString();
}

void PresetManager::valueTreeRedirected (juce::ValueTree& newTree)
{
    presetNameValue.referTo (newTree.getPropertyAsValue (presetNameProperty, nullptr));
}

void PresetManager::bindPresetName()
{
    presetNameValue.referTo (apvts.state.getPropertyAsValue (presetNameProperty, nullptr));
}
} // namespace Service
