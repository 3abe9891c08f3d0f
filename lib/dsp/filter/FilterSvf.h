#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dsp
{

// State-variable filter run twice per input sample (two-times oversampling with the same input),
// with the waveshaper WS in its band-pass feedback. Owners set _sample_freq, _freq and _reso
// (0..1), call update_filter(), then step it per sample; the filter types of the owner read
// their own combinations of the values one step returns.
template <class WS> class FilterSvf
{
public:
    // Values of one input sample: first and second half-step.
    struct Step
    {
        float _lo_1;
        float _bp_1;
        float _lo_2;
        float _bp_2;
        float _hp_2;
    };

    FilterSvf() noexcept { update_filter(); }

    void update_filter() noexcept
    {
        const float pi = std::numbers::pi_v<float>;
        _coef_f        = 2 * std::sin(pi * _freq / (2 * _sample_freq));
        float q0       = 1.f;
        float g0       = 0.f;
        if (!(_reso <= 0))  // NaN counts as resonant, as > 0 does
        {
            const float t = std::exp(0.333f * std::log(std::sin(_reso * pi / 2)));
            q0            = 1 - t;
            g0            = t / 2;
        }
        // The second bound keeps the filter stable at high frequency coefficients.
        _coef_q = std::min(2 * q0, std::min(1.5f / _coef_f - 0.625f * _coef_f + 0.5f, 2.0f));
        _coef_g = std::max(g0 + 0.5078125f, 1.0f);
    }

    Step process_sample(float x) noexcept
    {
        const float f = _coef_f;
        const float q = _coef_q;
        const float g = _coef_g;
        Step        s;
        s._lo_1 = _lo + f * _bp;
        s._bp_1 = WS::process_sample(_bp, g) + f * (x - q * _bp - s._lo_1);
        s._lo_2 = s._lo_1 + f * s._bp_1;
        s._hp_2 = x - q * s._bp_1 - s._lo_2;
        s._bp_2 = WS::process_sample(s._bp_1, g) + f * s._hp_2;
        _lo     = s._lo_2;
        _bp     = s._bp_2;
        return s;
    }

    float process_sample_lp(float x) noexcept
    {
        const Step s = process_sample(x);
        return (s._lo_1 + s._lo_2) * 0.5f;
    }

    void clear_buffers() noexcept
    {
        _lo = 0.f;
        _bp = 0.f;
    }

    float _sample_freq = 44100.f;  // Hz
    float _freq        = 1000.f;   // Hz
    float _reso        = 0.f;      // 0..1
    float _coef_f      = 0.f;      // 2 sin(pi f / (2 fs))
    float _coef_q      = 2.f;      // damping
    float _coef_g      = 1.f;      // drive of the band-pass feedback
    float _lo          = 0.f;      // low-pass state
    float _bp          = 0.f;      // band-pass state
};

}  // namespace dsp
