#pragma once

#include "zel/util/SingletonBase.h"

#include <cstdint>

namespace zel::sys
{

// Monotonic seconds clock with nanosecond resolution; the origin is arbitrary. [any]
class TimerFine : public util::SingletonBase<TimerFine>
{
public:
    // Nanoseconds since start-up; tests install a manual clock, nullptr restores the system one.
    using TimeSourceFnc = uint64_t (*)();
    static void set_time_source(TimeSourceFnc fnc_ptr) noexcept;

    double          get() const noexcept { return read(); }
    static double   read() noexcept;
    static uint64_t read_ns() noexcept;         // the installed source, else the system clock
    static uint64_t read_system_ns() noexcept;  // CLOCK_MONOTONIC, whatever is installed
};

}  // namespace zel::sys
