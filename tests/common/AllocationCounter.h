#pragma once

#include <cstddef>

// Counts the allocations that the calling thread makes while a ScopedAllocationCount of it lives.
// The counting allocation functions live in AllocationCounter.cpp; every test binary that counts
// links them once, through the pyxo_test_allocation_counter library.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount() noexcept;

    std::size_t count() const noexcept;

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;

private:
    std::size_t startCount;
    bool wasCounting;
};

// Heap blocks allocated on any thread and not yet freed; only differences between two readings mean something.
long liveHeapBlocks() noexcept;
