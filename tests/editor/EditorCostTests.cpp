#include "EditorTestHelpers.h"
#include "PixelTestHelpers.h"

#include <atomic>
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
std::atomic<long> liveBlocks{0};

void* countedAllocation (std::size_t size)
{
    if (countingAllocations)
        ++allocationCount;

    liveBlocks.fetch_add (1, std::memory_order_relaxed);

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void countedRelease (void* p) noexcept
{
    if (p != nullptr)
        liveBlocks.fetch_sub (1, std::memory_order_relaxed);

    std::free (p);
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
    countedRelease (p);
}

void operator delete[] (void* p) noexcept
{
    countedRelease (p);
}

// Sized forms too: code built with sized deallocation (and the sanitizers' runtimes) calls them
// directly. <new> declares them only where the compiler has sized deallocation turned on.
#ifndef __cpp_sized_deallocation
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

void operator delete (void* p, std::size_t) noexcept
{
    countedRelease (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    countedRelease (p);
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
    const auto blocksBefore = liveBlocks.load();
    for (int i = 0; i < 50; ++i)
        openAndClose();
    const auto after = mallinfo2().uordblks;
    const auto blocksLeft = liveBlocks.load() - blocksBefore;

    const auto growth = (long long) after - (long long) before;
    RecordProperty ("heapGrowthBytes", std::to_string (growth));
    std::printf ("over 50 editors: heap growth %lld bytes, %ld more live blocks\n", growth, blocksLeft);
    EXPECT_LT (growth, 32 * 1024) << "heap grew by " << growth << " bytes over 50 editors";
    // One object left behind per editor would leave 50 blocks.
    EXPECT_LT (blocksLeft, 25) << blocksLeft << " more live blocks after 50 editors";
}

TEST (EditorCost, EveryThirdTickRepaintsOnlyTheScope)
{
    // Catches every area that is marked for repainting anywhere in the editor, in its coordinates.
    struct RepaintRecorder : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            everything = true;
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.add (area);
            return true;
        }
        void releaseResources() override {}

        juce::RectangleList<int> areas;
        bool everything = false;
    };

    PyxoAudioProcessor processor;
    PyxoAudioProcessorEditor editor (processor);
    editor.setVisible (true); // as the host's window shows it

    struct Case
    {
        int width;
        juce::Rectangle<int> scope;
    };

    // The display lies at (50, 61) in the Drive knob, which lies at (145, 5) in the box at (541, 5).
    for (const auto c : {Case{1064, {736, 71, 100, 100}}, Case{2128, {1472, 142, 200, 200}}})
    {
        SCOPED_TRACE (c.width);
        editor.setCachedComponentImage (nullptr);
        editor.setSize (c.width, c.width * 604 / 1064);
        editor.createComponentSnapshot (editor.getLocalBounds());

        auto* recorder = new RepaintRecorder();
        editor.setCachedComponentImage (recorder);

        for (int tick = 1; tick <= 6; ++tick)
        {
            recorder->areas.clear();
            recorder->everything = false;
            editor.timerCallback();
            EXPECT_FALSE (recorder->everything) << tick;

            if (tick % 3 != 0)
            {
                EXPECT_TRUE (recorder->areas.isEmpty()) << tick;
                continue;
            }

            ASSERT_EQ (recorder->areas.getNumRectangles(), 1) << tick;
            EXPECT_EQ (recorder->areas.getRectangle (0), c.scope) << tick;
        }
    }
    editor.setCachedComponentImage (nullptr);
}
