#pragma once

#include "processor/PyxoAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// libFuzzer's entry points, defined by each target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Shared by the fuzz targets: a JUCE environment with HOME in a temporary folder, and the checks that
// make a run fail with a message.
namespace fuzz
{
// Sets HOME to a fresh temporary folder (call before any JUCE call) and returns it.
juce::File makeTemporaryHome();

[[noreturn]] void fail (const std::string& message);

// The parameter values in their own units, in the processor's order.
std::vector<float> parameterValues (juce::AudioProcessor& processor);

// Names the first parameter whose value is not finite or outside its range; empty when all are sound.
std::string findBrokenParameter (juce::AudioProcessor& processor);

// Loads `chunk` into a fresh processor; fails unless every parameter then has the value in `expected`.
void expectChunkRestores (const juce::MemoryBlock& chunk, const std::vector<float>& expected, const char* what);

// Renders a short chord with the current state and fails unless output and engine stay sound.
void expectPlaysSoundly (PyxoAudioProcessor& processor, const char* what);
} // namespace fuzz
