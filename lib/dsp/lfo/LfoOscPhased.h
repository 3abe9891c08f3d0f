#pragma once

#include "basic/RepeatedSum.h"
#include "basic/fnc.h"
#include "dsp/lfo/LfoOscInterface.h"

namespace dsp
{

// What every shape shares: a phase in [0, 1) advanced by n / (period x sample rate) per tick,
// no variations, no history. Shapes override only what differs.
class LfoOscPhased : public LfoOscInterface
{
public:
    float  get_sample_freq() const noexcept { return _sample_freq; }
    float  get_period() const noexcept { return _period; }
    double get_step() const noexcept { return _step; }

protected:
    void   do_set_sample_freq(float fs) noexcept override;
    void   do_set_period(float period) noexcept override;
    void   do_set_phase(double phase) noexcept override { _phase = phase; }
    void   do_set_variation(int, float) noexcept override {}
    bool   do_is_using_variation(int) const noexcept override { return false; }
    void   do_tick(long nbr_spl) noexcept override { advance_phase(nbr_spl); }
    double do_get_phase() const noexcept override { return _phase; }
    void   do_clear_buffers() noexcept override {}

    // One call may pass several periods.
    void advance_phase(long nbr_spl) noexcept
    {
        _phase = step_wrapped(_phase, static_cast<double>(nbr_spl) * _step);
    }
    static double step_wrapped(double p, double d) noexcept
    {
        p += d;
        // Mostly a single period passed: its floor is 1 then, without the conversion.
        if (p >= 1.0) { p -= (p < 2.0) ? 1.0 : double(basic::floor_int(p)); }
        return p;
    }
    // advance_phase(nbr_spl), count times. Steps that stay below 1 wrap nowhere: the phase
    // only grows, or it falls from below 1. They run without the test then, up to the step
    // before the next wrap (its place estimated, the row's end checked), that step tested.
    void advance_phase_repeat(long nbr_spl, long count) noexcept
    {
        const double d = static_cast<double>(nbr_spl) * _step;
        double       p = _phase;
        while (count > 0)
        {
            long k = count;
            if (d > 0.0)
            {
                // The sums in a row stray from p + k d by a few units in the last place only.
                const double room = (1.0 - p) / d;
                if (room < static_cast<double>(count)) { k = (room >= 2.0) ? long(room) - 1 : 0; }
            }
            const double q = basic::add_in_row(p, d, k);
            if (!((d >= 0.0) ? q < 1.0 : p < 1.0))
            {
                for (; count > 0; --count) { p = step_wrapped(p, d); }
                break;
            }
            p = q;
            count -= k;
            if (count > 0)
            {
                p = step_wrapped(p, d);
                --count;
            }
        }
        _phase = p;
    }
    void set_step(double step) noexcept { _step = step; }

    // After a change of period or sample rate, for shapes that derive more from them.
    virtual void update_timing() noexcept {}

    double _phase = 0.0;

private:
    double _step        = 1.0 / 44100.0;  // phase per sample
    float  _sample_freq = 44100.f;        // Hz
    float  _period      = 1.f;            // s
};

inline void LfoOscPhased::do_set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    _step        = 1.0 / static_cast<double>(_period * _sample_freq);  // product in float
    update_timing();
}

inline void LfoOscPhased::do_set_period(float period) noexcept
{
    _period = period;
    _step   = 1.0 / static_cast<double>(_period * _sample_freq);
    update_timing();
}

}  // namespace dsp
