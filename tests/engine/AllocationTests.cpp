#include "tests/engine/EngineTestHelpers.h"

#include "tests/common/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
// Kept out of the optimiser's reach, which may drop an unused allocation.
void* volatile escaped = nullptr;
} // namespace

TEST (Allocation, RenderingAndMidiNeverAllocate)
{
    ParameterValues values;
    values.driveAmount = 50.0f;
    values.glideMode = 2;
    auto engine = makeEngine (48000.0f, values);
    std::vector<float> left (512), right (512);

    ScopedAllocationCount allocations;

    // Before the first tick after construction the filters have never been prepared by a tick.
    for (int block = 0; block < 40; ++block)
    {
        for (int k = 0; k < 9; ++k)
            noteOn (*engine, 40 + 3 * k + block % 5, 30 + 10 * k);

        controller (*engine, 1, block * 3);
        controller (*engine, 64, block % 2 == 0 ? 127 : 0);
        controller (*engine, 71, 154);
        controller (*engine, 74, 90);
        engine->handleMidiMessage (0xD0, block, 0);
        engine->handleMidiMessage (0xE0, 17, block);
        engine->filterType = block % 3;
        engine->voiceCount = block % 7 == 3 ? 1 : 8;

        engine->renderBlock (left.data(), right.data(), 512);
        engine->renderBlock (left.data(), nullptr, 100);

        for (int k = 0; k < 9; k += 2)
            noteOff (*engine, 40 + 3 * k + block % 5);

        if (block % 10 == 9)
            controller (*engine, 123, 0);
    }

    EXPECT_EQ (allocations.count(), 0u);

    // The counter itself works.
    escaped = new int (3);
    EXPECT_GT (allocations.count(), 0u);
    delete static_cast<int*> (escaped);
}
