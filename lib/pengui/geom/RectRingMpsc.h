#pragma once

#include "pengui/geom/Rect.h"

#include <atomic>
#include <cstdint>

namespace pengui
{

// Fixed ring of rectangles that any number of threads fill and one thread drains. A writer
// reserves its slot by compare-and-swap on the write count and marks it ready once written, so
// writers never block each other nor tear a rectangle. One slot stays free: at most SIZE - 1
// rectangles wait, and a push to a full ring is dropped. Neither side locks or allocates.
class RectRingMpsc
{
public:
    static constexpr uint32_t SIZE        = 1024;  // a power of 2
    static constexpr uint32_t MAX_WAITING = SIZE - 1;

    RectRingMpsc() noexcept                      = default;
    RectRingMpsc(const RectRingMpsc&)            = delete;
    RectRingMpsc& operator=(const RectRingMpsc&) = delete;

    // false when the ring is full and the rectangle dropped. nbr_seen_ptr receives the number of
    // rectangles waiting when the push decided: MAX_WAITING on a drop. [any]
    bool push(const Rect& r, uint32_t* nbr_seen_ptr = nullptr) noexcept
    {
        uint32_t w = _write_count.load(std::memory_order_relaxed);
        do {
            const uint32_t nbr_waiting = w - _read_count.load(std::memory_order_acquire);
            if (nbr_seen_ptr != nullptr) { *nbr_seen_ptr = nbr_waiting; }
            if (nbr_waiting >= MAX_WAITING) { return false; }
        } while (!_write_count.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel,
                                                     std::memory_order_relaxed));
        Slot& slot = _slot_arr[w & MASK];
        slot._rect = r;
        slot._ready_flag.store(true, std::memory_order_release);
        return true;
    }

    // false when the oldest reserved slot is not written yet, or nothing waits. Drainer only.
    bool pop(Rect& r) noexcept
    {
        const uint32_t rd   = _read_count.load(std::memory_order_relaxed);
        Slot&          slot = _slot_arr[rd & MASK];
        if (!slot._ready_flag.load(std::memory_order_acquire)) { return false; }
        r = slot._rect;
        slot._ready_flag.store(false, std::memory_order_relaxed);
        _read_count.store(rd + 1, std::memory_order_release);
        return true;
    }

    // Rectangles reserved and not drained yet. [any]
    int get_nbr_waiting() const noexcept
    {
        return int(_write_count.load(std::memory_order_acquire) -
                   _read_count.load(std::memory_order_acquire));
    }

private:
    static constexpr uint32_t MASK = SIZE - 1;
    static_assert((SIZE & MASK) == 0);

    struct Slot
    {
        Rect              _rect;
        std::atomic<bool> _ready_flag{false};
    };

    Slot                  _slot_arr[SIZE];
    std::atomic<uint32_t> _write_count{0};  // slots reserved so far, wrapping
    std::atomic<uint32_t> _read_count{0};   // slots drained so far, wrapping
};

}  // namespace pengui
