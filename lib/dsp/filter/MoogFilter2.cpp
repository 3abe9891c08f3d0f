/*
 * Runs the signal through two biquads in series, with a level limiter between them. The setters
 * work on s-plane coefficient arrays that are copied into the stages, and the stages are
 * transformed only in update_filter(). Resonance shapes both denominators and also feeds the
 * numerator of the second stage, so a resonance change passes through the gain update before the
 * copy.
 */
#include "dsp/filter/MoogFilter2.h"

#include <cmath>

namespace dsp
{

template <int LIMIT_FLAG, int CLIP_FLAG> MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::MoogFilter2() noexcept
{
    _limiter.set_attack_time(0.001f);
    _limiter.set_hold_time(0.f);
    _limiter.set_release_time(0.01f);
    // Replaces the initial values of the arrays with the design for the default resonance and
    // loads both stages. Nothing is transformed yet, as _sample_freq is still 0.
    set_reso(_reso);
}

template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::set_reso(float reso) noexcept
{
    _reso         = reso;
    // The product of the two a0 terms is (1 + u)^2 - v^2 = 1 + u^2 = 1 + 4.05 reso. At reso 0.5, u
    // is about 1.423 and v about 1.687, giving a0 = 0.736 and 4.110, product 3.025. A negative
    // reso would make u NaN.
    const float u = std::sqrt(4.05f * reso);
    const float v = std::sqrt(2 * u);
    _s1_a[0]      = 1 + u - v;
    _s1_a[1]      = 2 - v;
    _s1_a[2]      = 1;
    _s2_a[0]      = 1 + u + v;
    _s2_a[1]      = 2 + v;
    _s2_a[2]      = 1;
    _s1_b[0]      = 1;
    _s1_b[1]      = 0;
    _s1_b[2]      = 0;
    _s2_b[1]      = 0;
    _s2_b[2]      = 0;
    // Needs both a0 values written above, and has to precede copy_coefs(), which hands _s2_b to
    // stage 2.
    update_stage_2_gain();
    copy_coefs();
}

template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::set_sample_freq(float fs) noexcept
{
    _sample_freq          = fs;
    _stage_1._sample_freq = fs;
    _stage_2._sample_freq = fs;
    _limiter.set_sample_freq(fs);
    update_filter();
    // Raised after update_filter() because that call lowers it; the owner is thus still asked for
    // a transform.
    _update_flag = true;
}

template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::set_freq(float freq) noexcept
{
    _freq        = freq;
    _stage_1._f0 = freq;
    _stage_2._f0 = freq;
    _update_flag = true;
}

template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::set_gain_comp(float comp) noexcept
{
    _gain_comp = comp;
    update_stage_2_gain();
    // The compensation enters stage 2's numerator alone, so stage 1 keeps its coefficients.
    for (int i = 0; i < 3; ++i)
    {
        _stage_2._sb[i] = _s2_b[i];
        _stage_2._sa[i] = _s2_a[i];
    }
    _update_flag = true;
}

template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::update_filter() noexcept
{
    _stage_1.transform_s_to_z();
    _stage_2.transform_s_to_z();
    _update_flag = false;
}

template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::clear_buffers() noexcept
{
    _stage_1.clear_buffers();
    _stage_2.clear_buffers();
    _limiter.clear_buffers();
}

template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::process_block(float dst_ptr[], const float src_ptr[],
                                                       long nbr_spl) noexcept
{
    if (nbr_spl <= 0) { return; }
    if constexpr (CLIP_FLAG != 0)
    {
        _stage_1.process_block_clip(dst_ptr, src_ptr, nbr_spl, CLIP_LVL);
    }
    else { _stage_1.process_block(dst_ptr, src_ptr, nbr_spl); }
    if constexpr (LIMIT_FLAG != 0)
    {
        for (long pos = 0; pos < nbr_spl; ++pos)
        {
            // With an envelope of 4, a sample of 3 leaves as 0.75. At 1 or below the sample is
            // left as it is, which also rules out a division by a zero envelope.
            _limiter.process_sample(dst_ptr[pos]);
            const float env = _limiter.get_val();
            if (env > 1.f) { dst_ptr[pos] /= env; }
        }
    }
    _stage_2.process_block(dst_ptr, nbr_spl);
}

// Stage 2's numerator (a0 of stage 1 times a0 of stage 2 - 1) * comp + 1: with comp 1 the DC
// gain of the cascade, 1 / (a0_1 a0_2), is brought back to 1.
template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::update_stage_2_gain() noexcept
{
    // At reso 0.5 the product is 3.025, so comp 0 gives 1, comp 0.5 gives 2.0125 and comp 1 gives
    // 3.025.
    _s2_b[0] = (_s1_a[0] * _s2_a[0] - 1) * _gain_comp + 1;
}

template <int LIMIT_FLAG, int CLIP_FLAG>
void MoogFilter2<LIMIT_FLAG, CLIP_FLAG>::copy_coefs() noexcept
{
    for (int i = 0; i < 3; ++i)
    {
        _stage_1._sb[i] = _s1_b[i];
        _stage_1._sa[i] = _s1_a[i];
        _stage_2._sb[i] = _s2_b[i];
        _stage_2._sa[i] = _s2_a[i];
    }
    _update_flag = true;
}

// The member bodies are defined in this .cpp, so another flag combination needs its own
// instantiation here to link.
template class MoogFilter2<1, 1>;

}  // namespace dsp
