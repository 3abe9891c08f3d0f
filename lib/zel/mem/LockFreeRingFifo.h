#pragma once

#include "zel/conc/AioAddMod.h"
#include "zel/conc/AtomicIntOp.h"
#include "zel/sys/Interlocked.h"

#include <cstdint>
#include <memory>

namespace zel::mem
{

// Bounded ring of N records for one writer and one reader; holds at most N - 1. Each side moves
// only its own position, atomically. [writer] use_data_block_write, advance_write;
// [reader] use_data_block_read, advance_read.
template <class T> class LockFreeRingFifo
{
public:
    explicit LockFreeRingFifo(long n) : _data_arr(new T[n]), _n(int32_t(n))
    {
        sys::Interlocked::exchange_int32(_write_pos, 0);
        sys::Interlocked::exchange_int32(_read_pos, 0);
    }
    virtual ~LockFreeRingFifo()                          = default;
    LockFreeRingFifo(const LockFreeRingFifo&)            = delete;
    LockFreeRingFifo& operator=(const LockFreeRingFifo&) = delete;

    // The record at the write position; len = records writable from there without passing the
    // read position or the end of the array.
    T& use_data_block_write(long& len) noexcept
    {
        const int32_t w    = load(_write_pos);
        const int32_t r    = load(_read_pos);
        const int32_t free = (r + _n - w - 1) % _n;
        len                = (r > w) ? free : ((free < _n - w) ? free : _n - w);
        return _data_arr[w];
    }
    // The record at the read position; len = readable records up to the write position or the
    // end of the array.
    const T& use_data_block_read(long& len) const noexcept
    {
        const int32_t w = load(_write_pos);
        const int32_t r = load(_read_pos);
        len             = (r > w) ? _n - r : w - r;
        return _data_arr[r];
    }
    void advance_write() noexcept
    {
        conc::AtomicIntOp::exec(_write_pos, conc::AioAddMod<int32_t>(1, _n));
    }
    void advance_read() noexcept
    {
        conc::AtomicIntOp::exec(_read_pos, conc::AioAddMod<int32_t>(1, _n));
    }

    bool is_empty() const noexcept { return load(_read_pos) == load(_write_pos); }
    bool is_full() const noexcept { return (load(_write_pos) + 1) % _n == load(_read_pos); }
    long get_size() const noexcept { return _n; }

private:
    static int32_t load(const volatile int32_t& pos) noexcept
    {
        return __atomic_load_n(&pos, __ATOMIC_SEQ_CST);
    }

    std::unique_ptr<T[]> _data_arr;
    volatile int32_t     _write_pos = 0;
    volatile int32_t     _read_pos  = 0;
    int32_t              _n         = 0;
};

}  // namespace zel::mem
