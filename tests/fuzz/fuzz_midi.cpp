// Drives processBlock as a host and a controller might: any sample rate and block size a host uses, mono
// or stereo, MIDI events of any bytes at any position (inside, at and beyond the block, out of order),
// system exclusive, parameter changes between blocks (values that are not numbers included), resets, offline
// rendering and bypassed blocks.
// After every block the output is finite and within the guard's limits, the engine's state is finite, the
// ring's write position is valid, the MIDI buffer is empty and nothing was allocated.

#include "tests/common/AllocationCounter.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/hardening/EngineStateCheck.h"

#include <cstdint>
#include <limits>

namespace
{
constexpr double sampleRates[] = {8000.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0};
constexpr int blockSizes[] = {0, 1, 2, 3, 31, 32, 33, 64, 100, 512, 1024, 4096};
constexpr int maxBlocksPerInput = 48;

class Input
{
public:
    Input (const uint8_t* d, size_t s)
        : data (d)
        , size (s)
    {
    }

    bool empty() const noexcept { return pos >= size; }
    uint8_t byte() noexcept { return pos < size ? data[pos++] : 0; }
    int word() noexcept { return byte() | (byte() << 8); }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    PyxoAudioProcessor processor;
    juce::AudioBuffer<float> buffer{2, 4096};
    juce::MidiBuffer midi;
};

Fixture* fixture = nullptr;

void prepare (PyxoAudioProcessor& processor, double sampleRate, int blockSize, bool stereo)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.outputBuses.add (stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono());
    processor.setBusesLayout (buses);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::makeTemporaryHome();
    fixture = new Fixture();
    fixture->midi.ensureSize (1 << 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 4096)
        return -1;

    auto& processor = fixture->processor;
    auto& midi = fixture->midi;
    Input in (data, size);

    // Every input starts from the same state: default parameters, a new ring, silent voices.
    processor.setNonRealtime (false);
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
    processor.apvts.copyState();

    auto sampleRate = sampleRates[in.byte() % std::size (sampleRates)];
    auto blockSize = blockSizes[in.byte() % std::size (blockSizes)];
    const auto stereo = (in.byte() & 1) != 0;
    prepare (processor, sampleRate, blockSize, stereo);
    const auto numChannels = stereo ? 2 : 1;
    juce::AudioBuffer<float> buffer (fixture->buffer.getArrayOfWritePointers(), numChannels, blockSize);

    midi.clear();
    int blocks = 0;
    int expectedWritePos = 0;
    bool bypassed = false;

    while (! in.empty() && blocks < maxBlocksPerInput)
    {
        switch (in.byte() % 8)
        {
            case 0:
            case 1:
            case 2:
            {
                // Any three bytes at any position: data bytes arrive unmasked, positions may lie outside.
                const auto position = in.word() % (blockSize + 64) - 16;
                const uint8_t bytes[] = {in.byte(), in.byte(), in.byte()};
                midi.addEvent (bytes, 1 + in.byte() % 3, position);
                break;
            }
            case 3:
            {
                uint8_t sysex[16] = {0xF0};
                const auto length = 4 + in.byte() % 12;
                for (int i = 1; i < length - 1; ++i)
                    sysex[i] = in.byte() & 0x7F;
                sysex[length - 1] = 0xF7;
                midi.addEvent (sysex, length, in.word() % (blockSize + 1));
                break;
            }
            case 4:
            {
                // A host's automation: any normalised value, the ends included, and what a broken host sends.
                auto* parameter = processor.getParameters()[in.byte() % processor.getParameters().size()];
                const auto raw = in.word();
                constexpr auto infinity = std::numeric_limits<float>::infinity();
                parameter->setValueNotifyingHost (raw == 65532   ? std::numeric_limits<float>::quiet_NaN()
                                                  : raw == 65533 ? infinity
                                                  : raw == 65534 ? -infinity
                                                  : raw >= 65535 ? 1.0f
                                                                 : (float) raw / 65535.0f);
                processor.apvts.copyState();
                break;
            }
            case 5:
            {
                const auto choice = in.byte();
                if (choice % 4 == 0)
                {
                    sampleRate = sampleRates[(choice / 4) % std::size (sampleRates)];
                    prepare (processor, sampleRate, blockSize, stereo);
                    expectedWritePos = 0;
                }
                else if (choice % 4 == 1)
                {
                    processor.reset();
                }
                else if (choice % 8 < 4)
                {
                    processor.setNonRealtime (choice % 4 == 2);
                }
                else
                {
                    bypassed = ! bypassed;
                }
                break;
            }
            default:
            {
                {
                    ScopedAllocationCount allocations;
                    if (bypassed)
                        processor.processBlockBypassed (buffer, midi);
                    else
                        processor.processBlock (buffer, midi);
                    if (allocations.count() != 0)
                        fuzz::fail ("processBlock allocated");
                }
                ++blocks;

                if (! midi.isEmpty())
                    fuzz::fail ("processBlock left MIDI in the buffer");
                if (auto broken = findBrokenOutput (buffer.getArrayOfReadPointers(), numChannels, blockSize);
                    ! broken.empty())
                    fuzz::fail ("output " + broken);
                if (auto broken = findBrokenEngineState (processor.engine); ! broken.empty())
                    fuzz::fail ("engine " + broken);

                expectedWritePos = (expectedWritePos + blockSize) % processor.scopeBuffer.length;
                if (processor.scopeBuffer.writePos.load() != expectedWritePos)
                    fuzz::fail ("ring write position " + std::to_string (processor.scopeBuffer.writePos.load()) +
                                " instead of " + std::to_string (expectedWritePos));
                break;
            }
        }
    }

    midi.clear();
    return 0;
}
