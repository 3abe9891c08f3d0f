#pragma once

#include <cstddef>

namespace tvx::test
{

// Counts the pthread mutex and read-write lock acquisitions (lock, trylock, rdlock, wrlock) that
// the current thread makes while a LockCount lives, also inside a loaded shared object: the test
// program defines those functions and forwards to the C library. is_available() is false where
// the functions cannot be taken over (ThreadSanitizer intercepts them itself).
class LockCount
{
public:
    LockCount() noexcept;
    ~LockCount() noexcept;
    LockCount(const LockCount&)            = delete;
    LockCount& operator=(const LockCount&) = delete;

    std::size_t get_count() const noexcept;  // acquisitions since this counter was made

    static bool is_available() noexcept;

private:
    std::size_t _start = 0;
};

}  // namespace tvx::test
