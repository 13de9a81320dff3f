#pragma once

#include <juce_core/juce_core.h>

#if ! JUCE_WINDOWS
#include <cstdlib>
#include <unistd.h>
#endif

// What the test programs do differently on Windows, where they run under Wine (scripts/wine-run.sh).
namespace TestPlatform
{
// Gives this process a fresh folder of its own under which the plug-in's preset folder lies, before
// JUCE first looks; returns it, or an empty File when the process cannot have one.
// Linux: HOME points at a new folder made here. Windows: the shared documents folder of the test's
// Wine prefix follows PYXO_TEST_DOCUMENTS, which the wrapper sets to a fresh folder for each process.
inline juce::File makePrivatePresetRoot()
{
#if JUCE_WINDOWS
    const auto given = juce::SystemStats::getEnvironmentVariable ("PYXO_TEST_DOCUMENTS", {});
    const auto documents = juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);

    if (given.isEmpty() || documents != juce::File (given) || ! documents.isDirectory())
        return {};

    return documents;
#else
    char home[] = "/tmp/pyxo-test-home-XXXXXX";
    if (mkdtemp (home) == nullptr || setenv ("HOME", home, 1) != 0)
        return {};

    return juce::File (home);
#endif
}

// The folder that makePrivatePresetRoot() gave this process.
inline juce::File privatePresetRoot()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#else
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
#endif
}

// Whether folder lies inside this process's own fresh folder, never a real user's.
inline bool isPrivate (const juce::File& folder)
{
#if JUCE_WINDOWS
    return folder.isAChildOf (privatePresetRoot()) &&
           privatePresetRoot() == juce::File (juce::SystemStats::getEnvironmentVariable ("PYXO_TEST_DOCUMENTS", {}));
#else
    return folder.getFullPathName().startsWith ("/tmp/pyxo-test-home-");
#endif
}

// The documents folder under which the plug-in keeps its preset folder: the shared one on Windows, the
// user's here (JUCE puts the shared one at /opt, which users cannot write to).
inline juce::File documentsFolder()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#else
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#endif
}

// Whether a file name may be any bytes (Linux), rather than UTF-16 text (Windows).
#if JUCE_WINDOWS
constexpr bool fileNamesAreBytes = false;
#else
constexpr bool fileNamesAreBytes = true;
#endif

// What JUCE's VST3 host is given to open: on Windows the module file inside the bundle, elsewhere the bundle.
inline juce::File vst3ModuleToOpen (const juce::File& bundle)
{
#if JUCE_WINDOWS
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#else
    return bundle;
#endif
}
} // namespace TestPlatform
