#pragma once

#include <atomic>

namespace mppi
{

// Write arbitration for one parameter. A writer of priority p is granted when p is at least the
// holder's priority, or when the holder's last claim is older than the time to live; a grant makes
// the writer the holder and renews the claim time. Time stamps are seconds, taken once per
// operation by the caller from sys::get_time_stamp(), which tests can drive.
//
// Writers run on the host, main and audio threads without a lock: the fields are relaxed atomics,
// and two writers racing on one entry may both be granted, as the arbitration allows.
class ParamPriority
{
public:
    static constexpr double DEFAULT_TTL = 0.5;  // s

    ParamPriority() = default;
    ParamPriority(const ParamPriority& other) noexcept;
    ParamPriority& operator=(const ParamPriority& other) noexcept;
    virtual ~ParamPriority() = default;

    bool is_free(double now, int priority) const noexcept;  // [any] changes nothing
    bool get(double now, int priority) noexcept;            // [any] claims when granted
    void release(int priority) noexcept;  // [any] frees only when priority is the holder's
    void release() noexcept;              // [any] frees whoever holds it
    void set_ttl(double ttl) noexcept;

    int get_holder_priority() const noexcept { return _priority.load(std::memory_order_relaxed); }
    double get_claim_time() const noexcept { return _claim_time.load(std::memory_order_relaxed); }
    double get_ttl() const noexcept { return _ttl.load(std::memory_order_relaxed); }

private:
    std::atomic<double> _claim_time{0.0};   // s, last successful claim
    std::atomic<double> _ttl{DEFAULT_TTL};  // s, how long a claim protects its holder
    std::atomic<int>    _priority{0};       // holder's priority; 0 means free
};

}  // namespace mppi
