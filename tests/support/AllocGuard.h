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

}  // namespace tvx::test
