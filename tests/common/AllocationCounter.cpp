#include "tests/common/AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <new>

#ifdef _WIN32
#include <windows.h>
#endif

// Every heap allocation is counted, not only operator new: JUCE's HeapBlock allocates with malloc.
// Under the sanitizers their allocator's hooks see each allocation; in the plain build operator new
// and the C allocation functions are replaced here and forward to the C library's allocator (glibc's,
// or on Windows the one in the C runtime DLL).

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
struct ThreadCount
{
    bool counting = false;
    std::size_t allocations = 0;
};

#ifdef _WIN32
// MinGW's thread_local allocates on a thread's first use, which would recurse into malloc here: the
// counts live in Win32 thread-local slots, in blocks from the process heap that are never freed.
ThreadCount& thisThread() noexcept
{
    static std::atomic<DWORD> slot{TLS_OUT_OF_INDEXES};
    auto index = slot.load();

    if (index == TLS_OUT_OF_INDEXES)
    {
        const auto fresh = TlsAlloc();
        if (slot.compare_exchange_strong (index, fresh))
            index = fresh;
        else
            TlsFree (fresh);
    }

    auto* count = static_cast<ThreadCount*> (TlsGetValue (index));

    if (count == nullptr)
    {
        count = new (HeapAlloc (GetProcessHeap(), 0, sizeof (ThreadCount))) ThreadCount();
        TlsSetValue (index, count);
    }

    return *count;
}
#else
ThreadCount& thisThread() noexcept
{
    thread_local ThreadCount count;
    return count;
}
#endif

// Over all threads, so that a leak shows whichever thread made it.
std::atomic<long> liveBlocks{0};

inline void noteAllocation() noexcept
{
    liveBlocks.fetch_add (1, std::memory_order_relaxed);

    auto& count = thisThread();

    if (count.counting)
        ++count.allocations;
}

inline void noteRelease (const volatile void* p) noexcept
{
    if (p != nullptr)
        liveBlocks.fetch_sub (1, std::memory_order_relaxed);
}
} // namespace

ScopedAllocationCount::ScopedAllocationCount() noexcept
    : startCount (thisThread().allocations)
    , wasCounting (thisThread().counting)
{
    thisThread().counting = true;
}

ScopedAllocationCount::~ScopedAllocationCount() noexcept
{
    thisThread().counting = wasCounting;
}

std::size_t ScopedAllocationCount::count() const noexcept
{
    return thisThread().allocations - startCount;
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

// The C library's own allocation functions, to which the replacements below forward.
#ifdef _WIN32
namespace
{
// Looked up on first use, without a guarded static: that would allocate while malloc is being called.
template <typename Function>
Function runtimeFunction (std::atomic<void*>& cache, const char* name) noexcept
{
    auto* function = cache.load (std::memory_order_acquire);

    if (function == nullptr)
    {
        function = reinterpret_cast<void*> (GetProcAddress (GetModuleHandleA ("msvcrt.dll"), name));
        cache.store (function, std::memory_order_release);
    }

    return reinterpret_cast<Function> (function);
}

std::atomic<void*> runtimeMalloc{nullptr}, runtimeCalloc{nullptr}, runtimeRealloc{nullptr}, runtimeFree{nullptr},
    runtimeAlignedMalloc{nullptr}, runtimeAlignedFree{nullptr};

void* systemMalloc (std::size_t size) noexcept
{
    return runtimeFunction<void* (*) (std::size_t)> (runtimeMalloc, "malloc") (size);
}

void* systemCalloc (std::size_t count, std::size_t size) noexcept
{
    return runtimeFunction<void* (*) (std::size_t, std::size_t)> (runtimeCalloc, "calloc") (count, size);
}

void* systemRealloc (void* p, std::size_t size) noexcept
{
    return runtimeFunction<void* (*) (void*, std::size_t)> (runtimeRealloc, "realloc") (p, size);
}

void systemFree (void* p) noexcept
{
    runtimeFunction<void (*) (void*)> (runtimeFree, "free") (p);
}

// Blocks with a larger alignment come from, and go back to, the runtime's aligned functions.
void* systemAlignedMalloc (std::size_t alignment, std::size_t size) noexcept
{
    return runtimeFunction<void* (*) (std::size_t, std::size_t)> (runtimeAlignedMalloc, "_aligned_malloc") (size,
                                                                                                            alignment);
}

void systemAlignedFree (void* p) noexcept
{
    runtimeFunction<void (*) (void*)> (runtimeAlignedFree, "_aligned_free") (p);
}
} // namespace
#else
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
void* systemMalloc (std::size_t size) noexcept
{
    return __libc_malloc (size);
}

void* systemCalloc (std::size_t count, std::size_t size) noexcept
{
    return __libc_calloc (count, size);
}

void* systemRealloc (void* p, std::size_t size) noexcept
{
    return __libc_realloc (p, size);
}

void systemFree (void* p) noexcept
{
    __libc_free (p);
}

void* systemAlignedMalloc (std::size_t alignment, std::size_t size) noexcept
{
    return __libc_memalign (alignment, size);
}

void systemAlignedFree (void* p) noexcept
{
    __libc_free (p);
}
} // namespace
#endif

extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return systemMalloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return systemCalloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        // Counted as an allocation whether or not the block moves.
        noteAllocation();
        auto* result = systemRealloc (p, size);

        if (result == nullptr)
            liveBlocks.fetch_sub (1, std::memory_order_relaxed);

        if (result != nullptr || size == 0)
            noteRelease (p);

        return result;
    }

#ifndef _WIN32
    // The aligned forms too, so that every block that reaches free() was counted on its way in.
    // (The Windows runtime has none of these: its aligned blocks are never given to free().)
    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return systemAlignedMalloc (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return systemAlignedMalloc (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation();

        if (auto* p = systemAlignedMalloc (alignment, size))
        {
            *result = p;
            return 0;
        }

        liveBlocks.fetch_sub (1, std::memory_order_relaxed);
        return ENOMEM;
    }
#endif

    void free (void* p) noexcept
    {
        noteRelease (p);
        systemFree (p);
    }
}

namespace
{
void* allocate (std::size_t size)
{
    noteAllocation();

    if (auto* p = systemMalloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    noteRelease (p);
    systemFree (p);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* p = systemAlignedMalloc (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void releaseAligned (void* p) noexcept
{
    noteRelease (p);
    systemAlignedFree (p);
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
    return systemMalloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return systemMalloc (size == 0 ? 1 : size);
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
    releaseAligned (p);
}

void operator delete[] (void* p, std::align_val_t) noexcept
{
    releaseAligned (p);
}

void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    releaseAligned (p);
}

void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    releaseAligned (p);
}

#endif
