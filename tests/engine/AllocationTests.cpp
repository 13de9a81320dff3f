#include "tests/engine/EngineTestHelpers.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

// Every allocation of this binary goes through here, so a test can see whether a stretch of code allocates.
namespace
{
std::atomic<long> allocationCount{0};

void* countedAllocation (std::size_t size)
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return countedAllocation (size);
}

void* operator new[] (std::size_t size)
{
    return countedAllocation (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    allocationCount.fetch_add (1, std::memory_order_relaxed);
    return std::malloc (size == 0 ? 1 : size);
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

TEST (Allocation, RenderingAndMidiNeverAllocate)
{
    ParameterValues values;
    values.driveAmount = 50.0f;
    values.glideMode = 2;
    auto engine = makeEngine (48000.0f, values);
    std::vector<float> left (512), right (512);

    const long before = allocationCount.load();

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

    EXPECT_EQ (allocationCount.load() - before, 0);

    // The counter itself works.
    auto* probe = new int (3);
    EXPECT_GT (allocationCount.load() - before, 0);
    delete probe;
}
