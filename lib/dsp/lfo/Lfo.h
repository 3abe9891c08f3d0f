#pragma once

#include "dsp/delay/InterpFncPeriodic.h"

#include <cmath>
#include <cstdint>

namespace dsp
{

// Self-contained LFO with ten wave forms. The phase runs from 0 to 16 (one period), so that the
// sine comes straight off a 16-segment cubic table. The owner writes _wf, _period and
// _sample_freq, then calls update_param().
class Lfo
{
public:
    static constexpr int NBR_WF = 10;
    enum Wf : int
    {
        Wf_SINE = 0,
        Wf_TRIANGLE,
        Wf_SQUARE,
        Wf_RAMP_UP,
        Wf_COS_UP,
        Wf_RAMP_DOWN,
        Wf_COS_DOWN,
        Wf_RANDOM,
        Wf_BROWN_NOISE,
        Wf_RED_NOISE
    };

    static const char* const WF_TYPE_NAME[NBR_WF];
    static const char* const (&WF_TYPE_NAME_0)[NBR_WF];  // the same table

    struct SinFnc
    {
        double operator()(double x) const noexcept;  // sin(2 pi x)
    };
    using SinTable = InterpFncPeriodic<4, SinFnc>;

    Lfo();

    void update_param() noexcept;
    void clear_buffers() noexcept;
    void tick(long nbr_spl) noexcept;

    float get_val() const noexcept
    {
        const double p = _phase;
        switch (_wf)
        {
        case Wf_SINE: return SinTable::get_val(p);
        case Wf_TRIANGLE: return static_cast<float>(std::fabs(p * 0.25 - 2.0) - 1.0);
        case Wf_SQUARE: return (p < 8.0) ? 1.f : -1.f;
        case Wf_RAMP_UP: return static_cast<float>(p * 0.125 - 1.0);
        case Wf_COS_UP: return SinTable::get_val(p * 0.5 + 12.0);
        case Wf_RAMP_DOWN: return static_cast<float>(1.0 - p * 0.125);
        case Wf_COS_DOWN: return SinTable::get_val(p * 0.5 + 4.0);
        case Wf_RANDOM: return _rand_val;
        case Wf_BROWN_NOISE: return _flt_1;
        case Wf_RED_NOISE: return _flt_2;
        default: return 0.f;
        }
    }

    double get_phase() const noexcept { return _phase; }  // 0 to 16
    double get_step() const noexcept { return _step; }
    long   get_noise_count() const noexcept { return _noise_cnt; }

    int    _wf          = Wf_SINE;
    float  _level       = 1.f;  // kept for the owner; not used here
    float  _sample_freq = 44100.f;
    double _period      = 0.5;  // s

private:
    void draw() noexcept;

    double        _phase      = 0.0;
    double        _step       = 0.0;  // 16 / (sample rate x period)
    float         _rand_val   = 0.f;  // -1 to 1
    int           _noise_cnt  = 0;    // samples since the last draw (noise forms)
    float         _noise_gain = 0.f;
    std::uint32_t _rand_state = 1;
    float         _flt_1      = 0.f;  // first one-pole low-pass
    float         _flt_2      = 0.f;  // second one-pole low-pass
    float         _flt_coef   = 0.f;
};

}  // namespace dsp
