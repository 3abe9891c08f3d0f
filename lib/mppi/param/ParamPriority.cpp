/*
 * Arbitrates writers by priority and claim age: get asks is_free, then records the new holder and
 * time, which later calls are judged against. Release clears only the priority.
 */
#include "mppi/param/ParamPriority.h"

namespace mppi
{

// Atomics cannot be copied, so each field is loaded by itself; the copy is not one snapshot if a
// writer is active.
ParamPriority::ParamPriority(const ParamPriority& other) noexcept
    : _claim_time(other.get_claim_time()), _ttl(other.get_ttl()),
      _priority(other.get_holder_priority())
{
}

ParamPriority& ParamPriority::operator=(const ParamPriority& other) noexcept
{
    _claim_time.store(other.get_claim_time(), std::memory_order_relaxed);
    _ttl.store(other.get_ttl(), std::memory_order_relaxed);
    _priority.store(other.get_holder_priority(), std::memory_order_relaxed);
    return *this;
}

// With a ttl of 0.5 and a claim at 10.0 by priority 2, priority 1 is refused at 10.5 and granted
// just after.
bool ParamPriority::is_free(double now, int priority) const noexcept
{
    // Strict comparison: at exactly claim time + ttl the claim still protects its holder.
    return priority >= get_holder_priority() || now > get_claim_time() + get_ttl();
}

bool ParamPriority::get(double now, int priority) noexcept
{
    if (!is_free(now, priority)) { return false; }
    _priority.store(priority, std::memory_order_relaxed);
    _claim_time.store(now, std::memory_order_relaxed);
    return true;
}

void ParamPriority::release(int priority) noexcept
{
    // Only the holder gives its claim back; the claim time stays.
    int expected = priority;
    // The exchange fails if another priority has taken over meanwhile, leaving that claim in
    // place.
    _priority.compare_exchange_strong(expected, 0, std::memory_order_relaxed);
}

void ParamPriority::release() noexcept { _priority.store(0, std::memory_order_relaxed); }

void ParamPriority::set_ttl(double ttl) noexcept { _ttl.store(ttl, std::memory_order_relaxed); }

}  // namespace mppi
