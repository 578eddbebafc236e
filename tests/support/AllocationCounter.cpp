/*
 * Replaces every global form of operator new and delete so that allocations can be counted per
 * thread. Each new goes through allocate or allocateAligned, which bump a thread-local tally only
 * while the flag is set. ScopedAllocationCounter sets that flag for its lifetime and reports how
 * far the tally has grown since it was built. Plain blocks come from malloc and go back through
 * free; aligned blocks go back through freeAligned, which matches the platform's aligned
 * allocator.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>
#if defined(_WIN32)
#include <malloc.h>
#endif

// Global replacements of operator new that count the allocations of the thread that asked.
namespace
{
thread_local bool counting = false;
thread_local size_t allocations = 0;

void* allocate(std::size_t size)
{
    if (counting)
        ++allocations;
    // A zero-byte request asks malloc for one byte, so new never hands back the null malloc may
    // give for size zero; a real null means no memory and throws.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 10 bytes at alignment 32
    // round to (10 + 31) / 32 * 32 = 32.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
#if defined(_WIN32)
    // The Windows C library has no aligned_alloc; its aligned blocks go back through _aligned_free.
    if (void* p = _aligned_malloc(rounded, align))
#else
    if (void* p = std::aligned_alloc(align, rounded))
#endif
        return p;
    throw std::bad_alloc();
}

void freeAligned(void* p)
{
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}
} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    return allocateAligned(size, a);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    freeAligned(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    freeAligned(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    freeAligned(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    freeAligned(p);
}

namespace vf::test
{
ScopedAllocationCounter::ScopedAllocationCounter() : startCount(allocations)
{
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = false;
}

size_t ScopedAllocationCounter::count() const noexcept
{
    // The tally is never reset, so the count is the growth from the value taken at construction.
    return allocations - startCount;
}
} // namespace vf::test
