#pragma once

#include "sys/StopWatch.h"

#include <atomic>

// Processor time spent on audio, from the cycle counter. One owner thread calls everything
// (the audio thread around a block, or a test).
class CpuMeter
{
public:
    void set_sample_freq(double fs) noexcept { _sample_freq = fs; }

    void start() noexcept { _watch.capture(); }
    // nbr_spl: samples rendered since start(). A measure of no samples is dropped: hosts do
    // send empty blocks, and it would report an infinite load.
    void stop(double nbr_spl) noexcept;

    double get_clocks_per_sample() const noexcept { return _clk / _nbr_spl; }
    double get_clk_freq() const noexcept { return _watch.get_clk_freq(); }
    // Fraction of real time used by the last measure (1.0 = all of it).
    double get_percent() const noexcept;
    // The same for a load given in clock ticks per sample.
    double get_percent(double clk_per_spl) const noexcept;

private:
    sys::StopWatch _watch;
    double         _sample_freq = 44100.0;  // Hz
    double         _nbr_spl     = 1.0;      // samples of the last measure
    double         _clk         = 1.0;      // clock ticks of the last measure
};

// CPU meter that holds its highest load for a while, so a short peak stays readable on a
// slow display: the peak holds until lower measures have covered the hold length.
// The owner thread measures; the held load, the sample rate and the clock rate may be read
// from any thread (a display), without a lock.
class CpuMeterSmooth
{
public:
    void set_sample_freq(double fs) noexcept
    {
        _meter.set_sample_freq(fs);
        _sample_freq.store(fs, std::memory_order_relaxed);
    }
    void set_smoothing_delay(double nbr_spl) noexcept { _hold_len = nbr_spl; }

    void start() noexcept { _meter.start(); }
    void stop(double nbr_spl) noexcept;

    double get_clocks_per_sample() const noexcept { return _meter.get_clocks_per_sample(); }
    double get_percent() const noexcept { return _meter.get_percent(get_held_clocks_per_sample()); }
    double get_percent(double clk_per_spl) const noexcept
    {
        return _meter.get_percent(clk_per_spl);
    }

    // [any thread]
    double get_held_clocks_per_sample() const noexcept
    {
        return _peak_clk_per_spl.load(std::memory_order_relaxed);
    }
    double get_sample_freq() const noexcept { return _sample_freq.load(std::memory_order_relaxed); }
    // The stop-watch's nominal clock, fixed at construction.
    double get_clk_freq() const noexcept { return _meter.get_clk_freq(); }

private:
    double              _hold_len = 8192.0;  // samples
    double              _acc_spl = 8193.0;  // past the hold length: the first measure sets the peak
    std::atomic<double> _peak_clk_per_spl{0.0};
    std::atomic<double> _sample_freq{44100.0};
    CpuMeter            _meter;
};
