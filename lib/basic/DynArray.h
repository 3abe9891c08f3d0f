#pragma once

// Heap array whose length changes only as a whole. Every resize replaces the storage, so
// pointers into it must be fetched again afterwards. Not for the audio thread (it allocates).

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace basic
{

template <typename T> class DynArray
{
public:
    DynArray() = default;
    ~DynArray() { clear(); }
    DynArray(const DynArray&)            = delete;
    DynArray& operator=(const DynArray&) = delete;

    // Discards the contents; the same length keeps everything. On a throwing element
    // constructor the array is left empty.
    void resize(unsigned long n);
    // Keeps the first min(n, size()) elements; old contents stay intact until the new array is
    // complete.
    void resize_no_loss(unsigned long n);
    void clear() noexcept;

    long     size() const noexcept { return long(_len); }
    T&       operator[](long idx) noexcept { return _data_ptr[idx]; }
    const T& operator[](long idx) const noexcept { return _data_ptr[idx]; }
    T*       data() noexcept { return _data_ptr; }
    const T* data() const noexcept { return _data_ptr; }
    T*       begin() noexcept { return _data_ptr; }
    T*       end() noexcept { return _data_ptr + _len; }
    const T* begin() const noexcept { return _data_ptr; }
    const T* end() const noexcept { return _data_ptr + _len; }

private:
    T*       _data_ptr = nullptr;  // null exactly when _len is 0
    uint32_t _len      = 0;
};

template <typename T> void DynArray<T>::resize(unsigned long n)
{
    if (n == _len) { return; }
    clear();
    if (n == 0) { return; }
    // Array new builds in index order and, on a throw, destroys what it built in reverse order.
    _data_ptr = new T[n]();
    _len      = uint32_t(n);
}

template <typename T> void DynArray<T>::resize_no_loss(unsigned long n)
{
    if (n == _len) { return; }
    if (n == 0)
    {
        clear();
        return;
    }
    T*           new_ptr = new T[n]();
    const size_t nbr     = std::min(size_t(n), size_t(_len));
    try
    {
        for (size_t pos = 0; pos < nbr; ++pos) { new_ptr[pos] = _data_ptr[pos]; }
    }
    catch (...)
    {
        delete[] new_ptr;
        throw;
    }
    delete[] _data_ptr;
    _data_ptr = new_ptr;
    _len      = uint32_t(n);
}

template <typename T> void DynArray<T>::clear() noexcept
{
    delete[] _data_ptr;  // reverse index order
    _data_ptr = nullptr;
    _len      = 0;
}

}  // namespace basic
