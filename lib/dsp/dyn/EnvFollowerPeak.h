#pragma once

#include "dsp/dyn/EnvFollowerBase.h"
#include "dsp/mix/Denormal.h"

#include <cmath>

namespace dsp
{

// Peak envelope follower, per sample: rises with the attack, holds the peak for the hold time,
// then falls with the release. Audio thread only.
class EnvFollowerPeak
{
public:
    EnvFollowerPeak() noexcept
    {
        update_param();
        _hold_cnt = _hold_len;
    }

    void set_sample_freq(float fs) noexcept;
    void set_attack_time(float t) noexcept;   // s; below one sample the envelope jumps
    void set_hold_time(float t) noexcept;     // s
    void set_release_time(float t) noexcept;  // s
    void update_param() noexcept;
    void clear_buffers() noexcept;

    void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { dst_ptr[i] = process_sample(src_ptr[i]); }
        clear_denormal();
    }
    float analyse_block(const float src_ptr[], long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { process_sample(src_ptr[i]); }
        return _base._env_val;
    }
    void constant_block(float x, long nbr_spl) noexcept
    {
        for (long i = 0; i < nbr_spl; ++i) { process_sample(x); }
        clear_denormal();
    }

    float process_sample(float x) noexcept
    {
        float&      env = _base._env_val;
        const float d   = std::fabs(x) - env;
        if (d > 0)
        {
            env += d * _base._coef_atk;
            _hold_cnt = _hold_len;
        }
        else if (_hold_cnt < 1) { env += d * _base._coef_rls; }
        else { --_hold_cnt; }
        return env;
    }

    // The follower's state in locals, for loops that step it beside other work; step() is
    // process_sample() on them.
    struct Regs
    {
        float env, atk, rls;
        int   hold_cnt, hold_len;
        void  step(float x) noexcept
        {
            const float d = std::fabs(x) - env;
            if (d > 0)
            {
                env += d * atk;
                hold_cnt = hold_len;
            }
            else if (hold_cnt < 1) { env += d * rls; }
            else { --hold_cnt; }
        }
    };
    Regs load_regs() const noexcept
    {
        return {_base._env_val, _base._coef_atk, _base._coef_rls, _hold_cnt, _hold_len};
    }
    void store_regs(const Regs& r) noexcept
    {
        _base._env_val = r.env;
        _hold_cnt      = r.hold_cnt;
    }

    float get_val() const noexcept { return _base._env_val; }
    bool  check_denormal() const noexcept { return !is_denormal_or_neg_zero(_base._env_val); }
    void  clear_denormal() noexcept { _base._env_val = flush_denormal(_base._env_val); }

    // Envelope and coefficients as the filters' limiting variants take them.
    EnvFollowerBase&       use_base() noexcept { return _base; }
    const EnvFollowerBase& use_base() const noexcept { return _base; }

private:
    float _sample_freq  = 44100.f;
    float _attack_time  = 0.005f;
    float _hold_time    = 0.02f;
    float _release_time = 0.25f;
    // envelope, then coefficients 1 - exp(-1 / (time x rate)), or 1 below one sample
    EnvFollowerBase _base;
    int             _hold_len = 0;  // samples
    int             _hold_cnt = 0;  // samples of hold left
};

}  // namespace dsp
