#include "EditorTestHelpers.h"
#include "PixelTestHelpers.h"

#include <cstdio>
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

    // JUCE's software renderer allocates a saved state for every fill; that is JUCE's cost, measured
    // on its own, and the editor's paint may add nothing to it.
    const auto background = editor.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    long timerAllocations = 0, paintAllocations = 0, fillAllocations = 0;
    for (int tick = 0; tick < 30; ++tick)
    {
        {
            const AllocationCounter counter;
            editor.timerCallback();
            timerAllocations += counter.count();
        }
        {
            const AllocationCounter counter;
            editor.paint (g);
            paintAllocations += counter.count();
        }
        {
            const AllocationCounter counter;
            g.fillAll (background);
            fillAllocations += counter.count();
        }
    }
    EXPECT_EQ (timerAllocations, 0);
    EXPECT_EQ (paintAllocations, fillAllocations);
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
        MessageLoop::runFor (5);
    };

    // The first openings fill JUCE's caches (typefaces, the decoded logo, glyphs, string pool).
    for (int i = 0; i < 10; ++i)
        openAndClose();

    const auto before = mallinfo2().uordblks;
    for (int i = 0; i < 50; ++i)
        openAndClose();
    const auto after = mallinfo2().uordblks;

    const auto growth = (long long) after - (long long) before;
    RecordProperty ("heapGrowthBytes", std::to_string (growth));
    std::printf ("heap growth over 50 editors: %lld bytes\n", growth);
    EXPECT_LT (growth, 32 * 1024) << "heap grew by " << growth << " bytes over 50 editors";
}
