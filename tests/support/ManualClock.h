#pragma once

#include "sys/fnc.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace tvx::test
{

// Replaces the program's clock while it lives, so write-priority holds and timers can be
// stepped exactly. One at a time.
class ManualClock
{
public:
    explicit ManualClock(double start_s = 1000.0)
    {
        use_ns().store(to_ns(start_s));
        sys::set_time_source(&read_ns);
    }
    ~ManualClock() { sys::set_time_source(nullptr); }
    ManualClock(const ManualClock&)            = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void   advance(double s) { use_ns().fetch_add(to_ns(s)); }
    double now() const { return sys::get_time_stamp(); }

private:
    static uint64_t               to_ns(double s) { return uint64_t(std::llround(s * 1e9)); }
    static std::atomic<uint64_t>& use_ns()
    {
        static std::atomic<uint64_t> ns{0};
        return ns;
    }
    static uint64_t read_ns() { return use_ns().load(); }
};

}  // namespace tvx::test
