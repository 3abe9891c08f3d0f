#pragma once

#include "dsp/filter/BiquadS.h"
#include "dsp/dyn/EnvFollowerPeak.h"

namespace dsp
{

// Four-pole resonant ladder low-pass as two s-plane biquads whose denominators multiply to
// (s + 1)^4 + 4.05 r, the ladder with feedback 4.05 r (r = 1 is just past self-oscillation).
// CLIP_FLAG: stage 1 saturates softly at 64. LIMIT_FLAG: a fast peak follower between the stages
// divides the signal by its envelope whenever that exceeds 1, which keeps self-oscillation
// bounded. Coefficient changes raise an update flag; the owner calls update_filter() before the
// next block. Audio thread only.
template <int LIMIT_FLAG, int CLIP_FLAG> class MoogFilter2
{
public:
    MoogFilter2() noexcept;

    void set_reso(float reso) noexcept;       // 0..1
    void set_sample_freq(float fs) noexcept;  // also transforms both stages
    void set_freq(float freq) noexcept;       // Hz, cut-off
    // 0 keeps the ladder's loss of level at resonance, 1 restores unity gain at DC.
    void set_gain_comp(float comp) noexcept;
    void update_filter() noexcept;  // transforms both stages
    bool is_update_needed() const noexcept { return _update_flag; }
    void clear_buffers() noexcept;
    void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;

    static constexpr float CLIP_LVL = 64.f;

    float           _sample_freq = 0.f;  // set by the owner before use
    float           _freq        = 0.f;  // Hz
    float           _reso        = 0.5f;
    float           _gain_comp   = 0.f;
    BiquadS         _stage_1;
    EnvFollowerPeak _limiter;
    BiquadS         _stage_2;
    float           _s1_b[3]     = {1.f, 0.f, 0.f};
    float           _s1_a[3]     = {1.f, 1.f, 1.f};
    float           _s2_b[3]     = {1.f, 0.f, 0.f};
    float           _s2_a[3]     = {1.f, 1.f, 1.f};
    bool            _update_flag = true;

private:
    void update_stage_2_gain() noexcept;
    void copy_coefs() noexcept;
};

}  // namespace dsp
