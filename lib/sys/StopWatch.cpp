/*
 * Measures spans in processor clocks from a counter that may tick at another rate. Construction
 * notes the time, the counter and the nominal clock; each capture shifts the last reading back,
 * and get_clk scales the difference by a whole factor. That factor is worked out from the time
 * elapsed since construction until it is frozen.
 */
#include "sys/StopWatch.h"

#include "basic/LocaleC.h"
#include "basic/fnc.h"
#include "sys/fnc.h"

#include <x86intrin.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace sys
{

namespace
{

std::atomic<StopWatchImpl::CounterFnc> counter_source{nullptr};

}  // namespace

StopWatchImpl::StopWatchImpl() noexcept
    : _clock_freq(
          read_clock_freq("/sys/devices/system/cpu/cpu0/cpufreq/base_frequency", "/proc/cpuinfo"))
{
}

// The kernel writes its numbers with '.', whatever locale the host process has set.
float StopWatchImpl::read_clock_freq(const char* base_freq_path_0,
                                     const char* cpuinfo_path_0) noexcept
{
    // A frequency of "2400000" kHz gives 2.4e9 Hz. A missing file, an empty one or a value of 0
    // falls through to the next source.
    if (FILE* f = std::fopen(base_freq_path_0, "re"))
    {
        char       line[64]{};
        const bool ok = std::fgets(line, sizeof(line), f) != nullptr;
        std::fclose(f);
        const double khz = ok ? basic::strtod_c(line, nullptr) : 0;
        if (khz > 0) { return float(khz * 1e3); }
    }
    if (FILE* f = std::fopen(cpuinfo_path_0, "re"))
    {
        char   line[256]{};
        double mhz = 0;
        while (mhz <= 0 && std::fgets(line, sizeof(line), f) != nullptr)
        {
            // Lines that do not match leave mhz at 0, so the loop goes on to the next; "cpu MHz :
            // 2400.0" gives 2.4e9 Hz.
            basic::sscanf_c(line, "cpu MHz : %lf", &mhz);
        }
        std::fclose(f);
        if (mhz > 0) { return float(mhz * 1e6); }
    }
    return 1.0e9f;
}

void StopWatchImpl::set_counter_source(CounterFnc fnc_ptr) noexcept
{
    counter_source.store(fnc_ptr, std::memory_order_release);
}

uint64_t StopWatchImpl::read_counter() noexcept
{
    const CounterFnc fnc_ptr = counter_source.load(std::memory_order_acquire);
    return (fnc_ptr != nullptr) ? fnc_ptr() : uint64_t(__rdtsc());
}

StopWatch::StopWatch() noexcept
{
    _cur                 = StopWatchImpl::read_counter();
    // The reading above acts as the first capture, so call capture() once before get_clk: the span
    // then starts at construction.
    _prev                = 0;
    _impl._start_time    = get_time_stamp();
    _impl._start_counter = _cur;
}

int64_t StopWatch::get_clk() const noexcept
{
    const int32_t factor = (_impl._factor > 0) ? _impl._factor : compute_factor();
    return int64_t(_cur - _prev) * factor;
}

int32_t StopWatch::compute_factor() const noexcept
{
    const uint64_t counter = StopWatchImpl::read_counter();
    const double   dt      = get_time_stamp() - _impl._start_time;
    const double   dc      = double(counter - _impl._start_counter);
    // Too short a baseline gives a poor ratio, so the counter is taken as the clock itself for
    // now.
    if (dt < 0.25) { return 1; }
    // A counter that has not moved, or barely, would give a ratio no int holds.
    const double ratio = double(_impl._clock_freq) / (dc / dt);
    if (!(dc > 0) || !(ratio < 2147483647.0)) { return 1; }
    // With a 3e9 Hz clock and 0.5e9 ticks in 0.5 s, the counter runs at 1e9 per second and the
    // factor is 3. A ratio of 0.3 rounds to 0 and falls back to 1.
    const int r = basic::round_int(ratio);
    if (r <= 0) { return 1; }
    // From 4 s on the factor is kept, and get_clk no longer reads the counter or the time.
    if (dt >= 4.0) { _impl._factor = r; }
    return r;
}

}  // namespace sys
