#pragma once

#include <cstdint>

namespace zel::sys
{

// Full-barrier atomic operations on plain memory locations. The compare-exchange functions
// return the comparand when the store took place and the exchange value otherwise (not the
// current value): callers pass an exchange value different from the comparand.
class Interlocked
{
public:
    static int32_t exchange_int32(volatile int32_t& loc, int32_t val) noexcept
    {
        return __atomic_exchange_n(&loc, val, __ATOMIC_SEQ_CST);
    }
    static int32_t compare_exchange_int32(volatile int32_t& loc, int32_t excg,
                                          int32_t comp) noexcept
    {
        return cas(loc, excg, comp);
    }
    static int64_t exchange_int64(volatile int64_t& loc, int64_t val) noexcept
    {
        return __atomic_exchange_n(&loc, val, __ATOMIC_SEQ_CST);
    }
    static int64_t compare_exchange_int64(volatile int64_t& loc, int64_t excg,
                                          int64_t comp) noexcept
    {
        return cas(loc, excg, comp);
    }
    static void* exchange_ptr(void* volatile& loc, void* val) noexcept
    {
        return __atomic_exchange_n(&loc, val, __ATOMIC_SEQ_CST);
    }
    static void* compare_exchange_ptr(void* volatile& loc, void* excg, void* comp) noexcept
    {
        return cas(loc, excg, comp);
    }

private:
    template <typename T> static T cas(volatile T& loc, T excg, T comp) noexcept
    {
        T expected = comp;
        return __atomic_compare_exchange_n(&loc, &expected, excg, false, __ATOMIC_SEQ_CST,
                                           __ATOMIC_SEQ_CST)
                   ? comp
                   : excg;
    }
};

}  // namespace zel::sys
