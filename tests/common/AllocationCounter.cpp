#include "tests/common/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Every heap allocation is counted, not only operator new: JUCE's HeapBlock allocates with malloc.
// Under the sanitizers their allocator's hooks see each allocation; in the plain build operator new
// and the C allocation functions are replaced here and forward to glibc's allocator.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PYXO_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PYXO_SANITIZED_ALLOCATOR 1
#endif
#endif

namespace
{
// Per thread, so that the message thread may allocate freely while the audio thread is watched.
thread_local bool countingThisThread = false;
thread_local std::size_t allocationsThisThread = 0;

// Over all threads, so that a leak shows whichever thread made it.
std::atomic<long> liveBlocks{0};

inline void noteAllocation() noexcept
{
    liveBlocks.fetch_add (1, std::memory_order_relaxed);

    if (countingThisThread)
        ++allocationsThisThread;
}

inline void noteRelease (const volatile void* p) noexcept
{
    if (p != nullptr)
        liveBlocks.fetch_sub (1, std::memory_order_relaxed);
}
} // namespace

ScopedAllocationCount::ScopedAllocationCount() noexcept
    : startCount (allocationsThisThread)
    , wasCounting (countingThisThread)
{
    countingThisThread = true;
}

ScopedAllocationCount::~ScopedAllocationCount() noexcept
{
    countingThisThread = wasCounting;
}

std::size_t ScopedAllocationCount::count() const noexcept
{
    return allocationsThisThread - startCount;
}

long liveHeapBlocks() noexcept
{
    return liveBlocks.load (std::memory_order_relaxed);
}

#if PYXO_SANITIZED_ALLOCATOR

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
void mallocHook (const volatile void*, std::size_t) noexcept
{
    noteAllocation();
}

void freeHook (const volatile void* p) noexcept
{
    noteRelease (p);
}

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (mallocHook, freeHook);
} // namespace

#else

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        // Counted as an allocation whether or not the block moves.
        noteAllocation();
        auto* result = __libc_realloc (p, size);

        if (result == nullptr)
            liveBlocks.fetch_sub (1, std::memory_order_relaxed);

        if (result != nullptr || size == 0)
            noteRelease (p);

        return result;
    }

    // The aligned forms too, so that every block that reaches free() was counted on its way in.
    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation();

        if (auto* p = __libc_memalign (alignment, size))
        {
            *result = p;
            return 0;
        }

        liveBlocks.fetch_sub (1, std::memory_order_relaxed);
        return ENOMEM;
    }

    void free (void* p) noexcept
    {
        noteRelease (p);
        __libc_free (p);
    }
}

namespace
{
void* allocate (std::size_t size)
{
    noteAllocation();

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    noteRelease (p);
    __libc_free (p);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* p = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

// <new> declares the sized forms only where the compiler has sized deallocation turned on, yet code
// built with it (and the sanitizers' runtimes) calls them directly.
#ifndef __cpp_sized_deallocation
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif

void operator delete (void* p) noexcept
{
    release (p);
}

void operator delete[] (void* p) noexcept
{
    release (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}

void operator delete (void* p, std::align_val_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    release (p);
}

void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}

void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    release (p);
}

#endif
