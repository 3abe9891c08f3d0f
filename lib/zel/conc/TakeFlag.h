#pragma once

#include <atomic>

namespace zel::conc
{

// Lowers a raised flag and tells whether it was raised, as flag.exchange(false, order) does, but
// loads the flag first: a flag found down, the common case of a consumer polling once per audio
// block, costs a plain load instead of a locked exchange. A raise that lands after the load
// stays up for the next call, as if it had landed after the exchange. Only the flag's one
// consumer may call this.
inline bool take_flag(std::atomic<bool>& flag,
                      std::memory_order  order = std::memory_order_seq_cst) noexcept
{
    const std::memory_order load_order =
        (order == std::memory_order_relaxed || order == std::memory_order_seq_cst)
            ? order
            : std::memory_order_acquire;
    return flag.load(load_order) && flag.exchange(false, order);
}

}  // namespace zel::conc
