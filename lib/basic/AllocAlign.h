#pragma once

// Standard allocator whose blocks start on an A-byte boundary (A a power of 2, at least the
// size of a pointer). The raw block's address is kept in the word just before the aligned start.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace basic
{

template <typename T, std::size_t A> class AllocAlign
{
    static_assert(A >= sizeof(void*) && (A & (A - 1)) == 0, "A must be a power of 2");

public:
    using value_type      = T;
    using size_type       = std::size_t;
    using difference_type = std::ptrdiff_t;

    template <typename U> struct rebind
    {
        using other = AllocAlign<U, A>;
    };

    AllocAlign() noexcept = default;
    template <typename U> AllocAlign(const AllocAlign<U, A>&) noexcept {}

    T* allocate(std::size_t n)
    {
        if (n > (std::numeric_limits<std::size_t>::max() - A - sizeof(void*)) / sizeof(T))
        {
            throw std::bad_array_new_length();
        }
        void* const raw_ptr = ::operator new(n * sizeof(T) + A + sizeof(void*));
        const uintptr_t         start =
            (reinterpret_cast<uintptr_t>(raw_ptr) + sizeof(void*) + A - 1) & ~uintptr_t(A - 1);
        reinterpret_cast<void**>(start)[-1] = raw_ptr;
        return reinterpret_cast<T*>(start);
    }

    void deallocate(T* ptr, std::size_t) noexcept
    {
        if (ptr != nullptr) { ::operator delete(reinterpret_cast<void**>(ptr)[-1]); }
    }

    template <typename U> bool operator==(const AllocAlign<U, A>&) const noexcept { return true; }
};

}  // namespace basic
