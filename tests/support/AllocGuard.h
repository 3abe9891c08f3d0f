#pragma once

#include <cstddef>

namespace tvx::test
{

// Counts the global operator new calls made by the current thread while an AllocGuard lives.
// Used around code that must not allocate (audio-thread paths, formatting into fixed buffers).
class AllocGuard
{
public:
    AllocGuard() noexcept;
    ~AllocGuard() noexcept;
    AllocGuard(const AllocGuard&)            = delete;
    AllocGuard& operator=(const AllocGuard&) = delete;

    std::size_t get_count() const noexcept;  // allocations since this guard was made

private:
    std::size_t _start = 0;
};

// While it lives, the current thread's allocations fail with std::bad_alloc from the given one
// on (0: the next one). Used to walk an operation through every point where it may run out of
// memory.
class AllocFailure
{
public:
    explicit AllocFailure(std::size_t nbr_ok) noexcept;
    ~AllocFailure() noexcept;
    AllocFailure(const AllocFailure&)            = delete;
    AllocFailure& operator=(const AllocFailure&) = delete;

    bool has_failed() const noexcept;  // an allocation was refused

private:
    std::size_t _prev_budget = 0;
    bool        _prev_flag   = false;
};

// While it lives, follows the bytes the current thread holds through operator new: get_peak()
// is the highest growth over what it held at the start. Used to bound what reading outside data
// may take.
class AllocPeak
{
public:
    AllocPeak() noexcept;
    ~AllocPeak() noexcept;
    AllocPeak(const AllocPeak&)            = delete;
    AllocPeak& operator=(const AllocPeak&) = delete;

    std::size_t get_peak() const noexcept;  // bytes

private:
    long long _start = 0;
};

}  // namespace tvx::test
