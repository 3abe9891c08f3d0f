#pragma once

// Bounded queue for exactly one producer thread and one consumer thread. A push onto a full ring
// drops the value. No operation allocates, locks or waits, so both ends may be the audio thread.
// A ring of size slots holds at most size - 1 values.

#include <atomic>
#include <cstdint>

namespace basic
{

template <typename T> class LockFreeRingFifo
{
public:
    explicit LockFreeRingFifo(long size);  // [owner] size >= 2; allocates the slots once
    virtual ~LockFreeRingFifo();
    LockFreeRingFifo(const LockFreeRingFifo&)            = delete;
    LockFreeRingFifo& operator=(const LockFreeRingFifo&) = delete;

    bool push(const T& val) noexcept;  // [producer] false when full (value dropped)
    bool pop(T& dest) noexcept;        // [consumer] false when empty (dest untouched)

    bool is_empty() const noexcept;  // [consumer]
    bool is_full() const noexcept;   // [producer]
    long get_size() const noexcept { return _size; }

    // Values stored contiguously from the read index on, without wrapping.
    long get_read_block_len() const noexcept;  // [consumer]
    T*   use_read_block() noexcept;            // [consumer]
    void skip_read(long n) noexcept;           // [consumer] n <= get_read_block_len()

private:
    int32_t _size = 0;
    // Each index is written by one side only; separate cache lines keep the sides from
    // invalidating each other's line on every operation.
    alignas(64) std::atomic<int32_t> _write_idx{0};
    alignas(64) std::atomic<int32_t> _read_idx{0};
    alignas(64) T* _slot_arr = nullptr;
};

template <typename T> LockFreeRingFifo<T>::LockFreeRingFifo(long size) : _size(int32_t(size))
{
    _slot_arr = new T[size_t(size)];
}

template <typename T> LockFreeRingFifo<T>::~LockFreeRingFifo()
{
    delete[] _slot_arr;
    _slot_arr = nullptr;
}

template <typename T> bool LockFreeRingFifo<T>::push(const T& val) noexcept
{
    const int32_t w    = _write_idx.load(std::memory_order_relaxed);
    const int32_t next = (w + 1) % _size;
    if (next == _read_idx.load(std::memory_order_acquire)) { return false; }
    _slot_arr[w] = val;
    _write_idx.store(next, std::memory_order_release);
    return true;
}

template <typename T> bool LockFreeRingFifo<T>::pop(T& dest) noexcept
{
    const int32_t r = _read_idx.load(std::memory_order_relaxed);
    if (r == _write_idx.load(std::memory_order_acquire)) { return false; }
    dest = _slot_arr[r];
    _read_idx.store((r + 1) % _size, std::memory_order_release);
    return true;
}

template <typename T> bool LockFreeRingFifo<T>::is_empty() const noexcept
{
    return _read_idx.load(std::memory_order_relaxed) == _write_idx.load(std::memory_order_acquire);
}

template <typename T> bool LockFreeRingFifo<T>::is_full() const noexcept
{
    const int32_t next = (_write_idx.load(std::memory_order_relaxed) + 1) % _size;
    return next == _read_idx.load(std::memory_order_acquire);
}

template <typename T> long LockFreeRingFifo<T>::get_read_block_len() const noexcept
{
    const int32_t r = _read_idx.load(std::memory_order_relaxed);
    const int32_t w = _write_idx.load(std::memory_order_acquire);
    return (r > w) ? long(_size - r) : long(w - r);
}

template <typename T> T* LockFreeRingFifo<T>::use_read_block() noexcept
{
    return _slot_arr + _read_idx.load(std::memory_order_relaxed);
}

template <typename T> void LockFreeRingFifo<T>::skip_read(long n) noexcept
{
    const int32_t r = _read_idx.load(std::memory_order_relaxed);
    _read_idx.store(int32_t((r + n) % _size), std::memory_order_release);
}

}  // namespace basic
