#include "EditorTestHelpers.h"
#include "PixelTestHelpers.h"

#include "tests/common/AllocationCounter.h"

#include <cstdio>
#include <malloc.h>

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
    std::size_t timerAllocations = 0, paintAllocations = 0, fillAllocations = 0;
    for (int tick = 0; tick < 30; ++tick)
    {
        {
            const ScopedAllocationCount counter;
            editor.timerCallback();
            timerAllocations += counter.count();
        }
        {
            const ScopedAllocationCount counter;
            editor.paint (g);
            paintAllocations += counter.count();
        }
        {
            const ScopedAllocationCount counter;
            g.fillAll (background);
            fillAllocations += counter.count();
        }
    }
    EXPECT_EQ (timerAllocations, 0u);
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

    // The first openings fill JUCE's caches (the decoded logo, glyphs, string pool). With the typefaces
    // shared by all editors, JUCE 7's glyph storage takes some twenty editors to settle.
    for (int i = 0; i < 30; ++i)
        openAndClose();

    const auto before = mallinfo2().uordblks;
    const auto blocksBefore = liveHeapBlocks();
    for (int i = 0; i < 50; ++i)
        openAndClose();
    const auto after = mallinfo2().uordblks;
    const auto blocksLeft = liveHeapBlocks() - blocksBefore;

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
