#pragma once

#include "mppi/mod/ModProbeInterface.h"
#include "pengui/ctrl/meter/OscilloProbeInterface.h"

#include <atomic>

namespace zd_lib
{

// A scope's data probe: the audio thread ticks it with a modulator's or parameter's value, the
// editor's renderer reads the span gathered since its last reset and resets it. Values are kept
// in screen sense: 0 is the top of the trace, 1 the bottom. Each field is one atomic float
// (relaxed): a tick and a read or reset that interleave can only change what one column shows.
// tick takes no lock and allocates nothing.
class OscilloProbeBase : public pengui::OscilloProbeInterface, public mppi::ModProbeInterface
{
public:
    float get_amount() const noexcept { return _amount.load(std::memory_order_relaxed); }
    float get_min() const noexcept { return _min.load(std::memory_order_relaxed); }
    float get_max() const noexcept { return _max.load(std::memory_order_relaxed); }
    float get_last() const noexcept { return _last.load(std::memory_order_relaxed); }

protected:
    explicit OscilloProbeBase(float start) noexcept : _min(start), _max(start), _last(start) {}

    // [gui] The next span starts from the last value.
    void do_reset() override;

    // [audio] Stores v as the last value and widens the span to it.
    void gather(float v) noexcept;
    void store_amount(float amount) noexcept { _amount.store(amount, std::memory_order_relaxed); }

    // NaN counts as 0.
    static float clamp_unit(float v) noexcept { return (!(v > 0.f)) ? 0.f : ((v > 1.f) ? 1.f : v); }

private:
    std::atomic<float> _amount{0.f};
    std::atomic<float> _min;
    std::atomic<float> _max;
    std::atomic<float> _last;

    static_assert(std::atomic<float>::is_always_lock_free);
};

}  // namespace zd_lib
