/*
 * Replaces the global operator new and delete so that tests can count, refuse or measure the
 * current thread's allocations. The throwing and nothrow forms ask refuse_alloc() first and then
 * get memory through counted_alloc(), while the delete forms end in counted_free(). The guard
 * objects share no pointers with these functions: they set thread-local state on construction and
 * undo their part on destruction, so guards of one kind must end in reverse order of their
 * creation.
 */
#include "support/AllocGuard.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{

thread_local std::size_t tls_count       = 0;
thread_local int         tls_guard_depth = 0;
thread_local bool        tls_fail_flag   = false;  // an AllocFailure lives
thread_local std::size_t tls_fail_budget = 0;      // allocations still granted
thread_local bool        tls_failed_flag = false;
thread_local int         tls_peak_depth  = 0;  // an AllocPeak lives
// Signed, because freeing a block obtained before the AllocPeak began also subtracts and can take
// the total below zero.
thread_local long long   tls_live_bytes  = 0;
thread_local long long   tls_peak_bytes  = 0;

bool refuse_alloc() noexcept
{
    if (!tls_fail_flag)
    {
        return false;
    }
    // With a budget of 2, two allocations pass and bring it to 0; the third and later ones are
    // refused until the AllocFailure ends.
    if (tls_fail_budget > 0)
    {
        --tls_fail_budget;
        return false;
    }
    tls_failed_flag = true;
    return true;
}

void* counted_alloc(std::size_t size, std::size_t align)
{
    if (tls_guard_depth > 0)
    {
        ++tls_count;
    }
    // malloc(0) may return null, which the throwing operators would take for lack of memory.
    if (size == 0)
    {
        size = 1;
    }
    void* ptr = nullptr;
    // malloc already aligns for max_align_t; only stricter alignments need posix_memalign. Blocks
    // from both go back through std::free, so one release function serves every delete.
    if (align <= alignof(std::max_align_t))
    {
        ptr = std::malloc(size);
    }
    else if (posix_memalign(&ptr, align, size) != 0)
    {
        ptr = nullptr;
    }
    if (tls_peak_depth > 0 && ptr != nullptr)
    {
        // Adds the block's usable size, which may exceed the request, because counted_free() can
        // read the same figure back from the pointer alone.
        tls_live_bytes += static_cast<long long>(malloc_usable_size(ptr));
        tls_peak_bytes = std::max(tls_peak_bytes, tls_live_bytes);
    }
    return ptr;
}

void counted_free(void* ptr) noexcept
{
    // The size must be read before the block is released.
    if (tls_peak_depth > 0 && ptr != nullptr)
    {
        tls_live_bytes -= static_cast<long long>(malloc_usable_size(ptr));
    }
    std::free(ptr);
}

}  // namespace

namespace tvx::test
{

AllocGuard::AllocGuard() noexcept : _start(tls_count)
{
    ++tls_guard_depth;
}

AllocGuard::~AllocGuard() noexcept
{
    --tls_guard_depth;
}

std::size_t AllocGuard::get_count() const noexcept
{
    // The thread's count is never reset, so nested guards each subtract their own start: from 5 to
    // 8 gives 3.
    return tls_count - _start;
}

AllocFailure::AllocFailure(std::size_t nbr_ok) noexcept
    : _prev_budget(tls_fail_budget), _prev_flag(tls_fail_flag)
{
    tls_fail_flag   = true;
    tls_fail_budget = nbr_ok;
    tls_failed_flag = false;
}

AllocFailure::~AllocFailure() noexcept
{
    // Gives an enclosing AllocFailure its budget back as it stood when this one began.
    tls_fail_flag   = _prev_flag;
    tls_fail_budget = _prev_budget;
}

bool AllocFailure::has_failed() const noexcept
{
    return tls_failed_flag;
}

AllocPeak::AllocPeak() noexcept
{
    // Only the outermost AllocPeak zeroes the totals; a nested one takes the current total as its
    // start.
    if (tls_peak_depth++ == 0)
    {
        tls_live_bytes = 0;
        tls_peak_bytes = 0;
    }
    _start = tls_live_bytes;
}

AllocPeak::~AllocPeak() noexcept
{
    --tls_peak_depth;
}

std::size_t AllocPeak::get_peak() const noexcept
{
    return static_cast<std::size_t>(std::max(0LL, tls_peak_bytes - _start));
}

}  // namespace tvx::test

// Replacements of the global allocation functions for every test executable that uses the guard.
void* operator new(std::size_t size)
{
    if (refuse_alloc())
    {
        throw std::bad_alloc();
    }
    void* ptr = counted_alloc(size, alignof(std::max_align_t));
    if (ptr == nullptr)
    {
        throw std::bad_alloc();
    }
    return ptr;
}

void* operator new[](std::size_t size)
{
    // Forwards without its own refusal check, so an array allocation uses up the budget once.
    return ::operator new(size);
}

void* operator new(std::size_t size, std::align_val_t align)
{
    if (refuse_alloc())
    {
        throw std::bad_alloc();
    }
    void* ptr = counted_alloc(size, static_cast<std::size_t>(align));
    if (ptr == nullptr)
    {
        throw std::bad_alloc();
    }
    return ptr;
}

void* operator new[](std::size_t size, std::align_val_t align)
{
    return ::operator new(size, align);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (refuse_alloc())
    {
        return nullptr;
    }
    return counted_alloc(size, alignof(std::max_align_t));
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (refuse_alloc())
    {
        return nullptr;
    }
    return counted_alloc(size, alignof(std::max_align_t));
}

void operator delete(void* ptr) noexcept { counted_free(ptr); }
void operator delete[](void* ptr) noexcept { counted_free(ptr); }
void operator delete(void* ptr, std::size_t) noexcept { counted_free(ptr); }
void operator delete[](void* ptr, std::size_t) noexcept { counted_free(ptr); }
void operator delete(void* ptr, std::align_val_t) noexcept { counted_free(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { counted_free(ptr); }
void operator delete(void* ptr, std::size_t, std::align_val_t) noexcept { counted_free(ptr); }
void operator delete[](void* ptr, std::size_t, std::align_val_t) noexcept { counted_free(ptr); }
