/*
 * Turns the ticks between start() and stop() into a load; the smooth meter adds a held peak.
 */
#include "engine/CpuMeter.h"

void CpuMeter::stop(double nbr_spl) noexcept
{
    _watch.capture();
    if (!(nbr_spl > 0)) { return; }
    _clk     = double(_watch.get_clk());
    _nbr_spl = nbr_spl;
}

double CpuMeter::get_percent() const noexcept
{
    // 441 samples at 44100 Hz last 0.01 s; with a 1 GHz clock, 1,000,000 ticks give 0.1.
    return _clk / ((_nbr_spl / _sample_freq) * _watch.get_clk_freq());
}

double CpuMeter::get_percent(double clk_per_spl) const noexcept
{
    return clk_per_spl / ((1.0 / _sample_freq) * _watch.get_clk_freq());
}

void CpuMeterSmooth::stop(double nbr_spl) noexcept
{
    _meter.stop(nbr_spl);
    if (!(nbr_spl > 0)) { return; }
    _acc_spl += nbr_spl;
    const double clk_per_spl = _meter.get_clocks_per_sample();
    // A higher load or an expired hold replaces the peak, and both restart the hold.
    if (_acc_spl > _hold_len || clk_per_spl > _peak_clk_per_spl.load(std::memory_order_relaxed))
    {
        _acc_spl = 0.0;
        _peak_clk_per_spl.store(clk_per_spl, std::memory_order_relaxed);
    }
}
