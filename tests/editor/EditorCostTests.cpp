#include "EditorTestHelpers.h"
#include "PixelTestHelpers.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Every heap allocation of this test process passes through here, so a test can count the
// allocations of a stretch of code on its own thread.
namespace
{
thread_local bool countingAllocations = false;
thread_local long allocationCount = 0;

void* countedAllocation (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

struct AllocationCounter
{
    AllocationCounter()
    {
        allocationCount = 0;
        countingAllocations = true;
    }

    ~AllocationCounter() { countingAllocations = false; }

    long count() const noexcept { return allocationCount; }
};
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocation (size);
}

void* operator new[] (std::size_t size)
{
    return countedAllocation (size);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

using namespace EditorTest;

TEST (EditorCost, TimerAndPaintAllocateNothing)
{
    PyxoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    PyxoAudioProcessorEditor editor (processor);

    auto image = PixelTest::blankImage (64, 64);
    juce::Graphics g (image);
    editor.paint (g);

    long allocations = 0;
    {
        const AllocationCounter counter;
        for (int tick = 0; tick < 30; ++tick)
        {
            editor.timerCallback();
            editor.paint (g);
        }
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0);
}

TEST (EditorCost, OpeningAndClosingFiftyTimesLeaksNothing)
{
    PyxoAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    const auto openAndClose = [&processor]
    {
        {
            PyxoAudioProcessorEditor editor (processor);
            editor.createComponentSnapshot (editor.getLocalBounds());
        }
        // Let the messages that the components posted be delivered and freed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    };

    // The first openings fill JUCE's caches (typefaces, the decoded logo, glyphs).
    for (int i = 0; i < 3; ++i)
        openAndClose();

    const auto before = mallinfo2().uordblks;
    for (int i = 0; i < 50; ++i)
        openAndClose();
    const auto after = mallinfo2().uordblks;

    const auto growth = (long long) after - (long long) before;
    RecordProperty ("heapGrowthBytes", std::to_string (growth));
    EXPECT_LT (growth, 64 * 1024) << "heap grew by " << growth << " bytes over 50 editors";
}
