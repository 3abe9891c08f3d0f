#pragma once

#include "mppi/param/NormalizedParamInterface.h"

#include <atomic>

namespace mppi
{
class TimeUnit;
}

// The tempo, 60..240 BPM. While the host gives no tempo the parameter drives the plug-in's time
// unit; while it does, the parameter follows the time unit and tells its listener when it moved.
class ParamTempo : public mppi::NormalizedParamInterface
{
public:
    void init(double /*val_nat*/, int /*category*/) override {}  // needs the time unit
    void init(double val_nat, int category, mppi::TimeUnit& unit);

    void   get_name(char* txt_0, long max_len) const override;
    void   get_unit(char* txt_0, long max_len) const override;
    double denormalize_val(float val) const override { return 180.f * val + 60.f; }
    float  normalize_val(double val) const override { return float((val - 60) / 180); }

    void set_can_host_do_tempo(bool flag) noexcept
    {
        _host_tempo_flag.store(flag, std::memory_order_relaxed);
    }
    bool can_host_do_tempo() const noexcept
    {
        return _host_tempo_flag.load(std::memory_order_relaxed);
    }
    // The host's tempo: stored in the time unit, then taken over by the parameter.
    void force_tempo(float bpm);

protected:
    void   do_set_val() override;
    void   do_print_val(char* txt_0, long max_len, double val) const override;
    double do_scan_val(const char* txt_0, bool& ok_flag) const override;

private:
    mppi::TimeUnit*   _unit_ptr = nullptr;
    std::atomic<bool> _host_tempo_flag{false};
};
