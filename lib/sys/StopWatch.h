#pragma once

#include <cstdint>

namespace sys
{

// Calibration of the cycle counter against the time stamp.
class StopWatchImpl
{
public:
    StopWatchImpl() noexcept;

    // Tests replace the counter; nullptr restores the processor's time-stamp counter.
    using CounterFnc = uint64_t (*)();
    static void     set_counter_source(CounterFnc fnc_ptr) noexcept;
    static uint64_t read_counter() noexcept;

    // Nominal clock in Hz: the base frequency (kHz) where the kernel reports one, else the first
    // "cpu MHz" line, else 1 GHz.
    static float read_clock_freq(const char* base_freq_path_0, const char* cpuinfo_path_0) noexcept;

    double   _start_time    = 0;
    uint64_t _start_counter = 0;
    float    _clock_freq    = 1.0e9f;  // Hz, nominal processor clock
    int32_t  _factor        = 0;       // processor clock / counter rate; <= 0 while not frozen
};

// Cycle-accurate stopwatch for the CPU-load meter. Its owner serialises the calls.
class StopWatch
{
public:
    StopWatch() noexcept;

    void capture() noexcept
    {
        _prev = _cur;
        _cur  = StopWatchImpl::read_counter();
    }
    int64_t get_clk() const noexcept;  // processor cycles between the last two captures
    double  get_clk_freq() const noexcept { return _impl._clock_freq; }

private:
    int32_t compute_factor() const noexcept;

    uint64_t              _cur  = 0;
    uint64_t              _prev = 0;
    mutable StopWatchImpl _impl;  // the factor freezes on a const call
};

}  // namespace sys
