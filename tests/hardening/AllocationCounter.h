#pragma once

#include <cstddef>

// Counts the allocations that the calling thread makes while a ScopedAllocationCount of it lives.
// The counting global operator new lives in AllocationCounter.cpp; link it into a test binary once.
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
