#pragma once

// Fixed array stored inside the object: built in index order, destroyed in reverse order.

#include <cstddef>

namespace basic
{

template <typename T, long N> class Array
{
    static_assert(N > 0);

public:
    // Value-initialised: plain numbers start at 0.
    Array() : _elt_arr() {}

    static constexpr long size() noexcept { return N; }

    T&       operator[](long idx) noexcept { return _elt_arr[idx]; }
    const T& operator[](long idx) const noexcept { return _elt_arr[idx]; }
    T*       data() noexcept { return _elt_arr; }
    const T* data() const noexcept { return _elt_arr; }
    T*       begin() noexcept { return _elt_arr; }
    T*       end() noexcept { return _elt_arr + N; }
    const T* begin() const noexcept { return _elt_arr; }
    const T* end() const noexcept { return _elt_arr + N; }

private:
    T _elt_arr[N];
};

}  // namespace basic
