#pragma once

#include "zel/sys/Interlocked.h"

#include <cstdint>

namespace zel::conc
{

// Applies an operation (AioAdd, AioAddMod) to a 32-bit location with a compare-and-swap loop,
// retrying until no other thread changed the location in between.
class AtomicIntOp
{
public:
    template <typename Op>
    static void exec(volatile int32_t& loc, const Op& op, int32_t& old_val,
                     int32_t& new_val) noexcept
    {
        for (;;)
        {
            old_val = __atomic_load_n(&loc, __ATOMIC_SEQ_CST);
            new_val = op.compute(old_val);
            if (sys::Interlocked::compare_exchange_int32(loc, new_val, old_val) == old_val)
            {
                return;
            }
        }
    }

    template <typename Op> static int32_t exec(volatile int32_t& loc, const Op& op) noexcept
    {
        int32_t old_val = 0;
        int32_t new_val = 0;
        exec(loc, op, old_val, new_val);
        return new_val;
    }
};

}  // namespace zel::conc
