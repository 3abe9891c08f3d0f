#include "engine/voice/osc/OscCompressor.h"

#include "engine/CpuOpt.h"
#include "engine/FastLoops.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <utility>

OscCompressor::OscCompressor() noexcept
{
    // Designed at the shelf's own default rate until the real one is set.
    _dc_filter._f0    = 30.f;
    _dc_filter._level = 0.f;
    _dc_filter.make_low_shelf();
    _peak.set_attack_time(0.0001f);
    _peak.set_hold_time(0.02f);
    _peak.set_release_time(0.03f);
}

void OscCompressor::set_sample_freq(float fs) noexcept
{
    _sample_freq            = fs;
    _dc_filter._sample_freq = fs;
    _dc_filter.make_low_shelf();
    _peak.set_sample_freq(fs);
}

void OscCompressor::set_autogain(float amount) noexcept
{
    _amount             = amount;
    const float inv_amt = 1.f - amount;
    _strength           = 1.f - inv_amt * inv_amt;
    if (amount < 0.001f) { _gain = 1.f; }
}

void OscCompressor::clear_buffers() noexcept
{
    _dc_filter.clear_buffers();
    _peak.clear_buffers();
    _gain = 1.f;
}

void OscCompressor::process_block(float* dst_ptr, const int* src_ptr, long nbr_spl) noexcept
{
    if (nbr_spl <= 0) { return; }
    if (FastLoops::is_on())
    {
        // Conversion, DC filter and peak follower in one pass, then the gain.
        Steps st(*this);
        for (long k = 0; k < nbr_spl; ++k)
        {
            int v;
            std::memcpy(&v, src_ptr + k, sizeof(v));
            const float y = st.filter(v);
            std::memcpy(dst_ptr + k, &y, sizeof(y));
        }
        st.follow(dst_ptr, nbr_spl);
        st.store(*this);
        if (is_autogain()) { apply_gain(dst_ptr, nbr_spl, _peak.get_val()); }
        return;
    }
    if (!is_autogain())
    {
        // At gain 1 the level matches the auto-gain path below its clamp.
        convert(dst_ptr, src_ptr, nbr_spl, 1.f / 16384);
        return;
    }
    convert(dst_ptr, src_ptr, nbr_spl, 1.f / 32768);
    apply_autogain(dst_ptr, nbr_spl);
}

void OscCompressor::process_block_pair(OscCompressor& a, float* buf_a_ptr, OscCompressor& b,
                                       float* buf_b_ptr, long nbr_spl) noexcept
{
    if (nbr_spl <= 0) { return; }
    for (auto [c, buf_ptr] : {std::pair{&a, buf_a_ptr}, std::pair{&b, buf_b_ptr}})
    {
        to_float(buf_ptr, reinterpret_cast<const int*>(buf_ptr), nbr_spl,
                 c->is_autogain() ? 1.f / 32768 : 1.f / 16384);
    }
    if (a.is_autogain() && b.is_autogain())
    {
        filter_and_follow_pair(a, buf_a_ptr, b, buf_b_ptr, nbr_spl);
        a.apply_gain(buf_a_ptr, nbr_spl, a._peak.get_val());
        b.apply_gain(buf_b_ptr, nbr_spl, b._peak.get_val());
        return;
    }
    dsp::OnePole::process_block_pair(a._dc_filter, buf_a_ptr, b._dc_filter, buf_b_ptr, nbr_spl);
    if (a.is_autogain()) { a.apply_autogain(buf_a_ptr, nbr_spl); }
    if (b.is_autogain()) { b.apply_autogain(buf_b_ptr, nbr_spl); }
}

// Both DC filters and both peak followers in one loop: four recursions side by side, each
// with the operations of OnePole::process_block and EnvFollowerPeak::process_sample.
void OscCompressor::filter_and_follow_pair(OscCompressor& a, float* buf_a_ptr, OscCompressor& b,
                                           float* buf_b_ptr, long nbr_spl) noexcept
{
    dsp::OnePole::Regs fa(a._dc_filter);
    dsp::OnePole::Regs fb(b._dc_filter);
    auto               pa = a._peak.load_regs();
    auto               pb = b._peak.load_regs();
    for (long pos = 0; pos < nbr_spl; ++pos)
    {
        const float ay = fa.step(buf_a_ptr[pos]);
        const float by = fb.step(buf_b_ptr[pos]);
        buf_a_ptr[pos] = ay;
        buf_b_ptr[pos] = by;
        pa.step(ay);
        pb.step(by);
    }
    fa.store(a._dc_filter);
    fb.store(b._dc_filter);
    a._peak.store_regs(pa);
    b._peak.store_regs(pb);
}

void OscCompressor::follow_peak(dsp::EnvFollowerPeak::Regs& p, const float* buf_ptr,
                                long nbr_spl) noexcept
{
    const __m128 abs_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    long         i        = 0;
    for (; i + 4 <= nbr_spl; i += 4)
    {
        if (p.hold_cnt >= 4)
        {
            // The scalar step's d = |x| - env and its test d > 0, four at a time.
            const __m128 d =
                _mm_sub_ps(_mm_and_ps(_mm_loadu_ps(buf_ptr + i), abs_mask), _mm_set1_ps(p.env));
            if (_mm_movemask_ps(_mm_cmpgt_ps(d, _mm_setzero_ps())) == 0)
            {
                p.hold_cnt -= 4;
                continue;
            }
        }
        for (long k = 0; k < 4; ++k) { p.step(buf_ptr[i + k]); }
    }
    for (; i < nbr_spl; ++i) { p.step(buf_ptr[i]); }
}

void OscCompressor::apply_autogain(float* buf_ptr, long nbr_spl) noexcept
{
    apply_gain(buf_ptr, nbr_spl, _peak.analyse_block(buf_ptr, nbr_spl));
}

void OscCompressor::apply_gain(float* buf_ptr, long nbr_spl, float env) noexcept
{
    const float div    = (2.f * env > 0.001f) ? 1.f + _strength * (2.f * env - 1.f) : 1.f;
    const float target = 1.f / div;
    CpuOpt::copy_1_1_vlrauto(buf_ptr, buf_ptr, nbr_spl, _gain, target);
    // Twice the value clamped to [-1, 1]: full scale becomes +-2, as without auto-gain.
    // Written as a clamp rather than |x + 1| - |x - 1|, whose rounding overshoots 2 by an ulp
    // and flattens quiet samples.
    long i = 0;
    if (FastLoops::is_on())
    {
        // std::clamp's comparisons four at a time: NaN and -0 pass through as they do there.
        const __m128 lo = _mm_set1_ps(-1.f);
        const __m128 hi = _mm_set1_ps(1.f);
        for (; i + 4 <= nbr_spl; i += 4)
        {
            const __m128 v     = _mm_loadu_ps(buf_ptr + i);
            const __m128 below = _mm_cmplt_ps(v, lo);
            const __m128 above = _mm_cmplt_ps(hi, v);
            __m128       c     = _mm_or_ps(_mm_and_ps(above, hi), _mm_andnot_ps(above, v));
            c                  = _mm_or_ps(_mm_and_ps(below, lo), _mm_andnot_ps(below, c));
            _mm_storeu_ps(buf_ptr + i, _mm_mul_ps(_mm_set1_ps(2.f), c));
        }
    }
    for (; i < nbr_spl; ++i) { buf_ptr[i] = 2.f * std::clamp(buf_ptr[i], -1.f, 1.f); }
    _gain = target;
}

void OscCompressor::convert(float* dst_ptr, const int* src_ptr, long nbr_spl, float scale) noexcept
{
    to_float(dst_ptr, src_ptr, nbr_spl, scale);
    _dc_filter.process_block(dst_ptr, dst_ptr, nbr_spl);
}

void OscCompressor::to_float(float* dst_ptr, const int* src_ptr, long nbr_spl, float scale) noexcept
{
    // Through memcpy: in place, each float overwrites the int it was made from.
    for (long i = 0; i < nbr_spl; ++i)
    {
        int v;
        std::memcpy(&v, src_ptr + i, sizeof(v));
        const float x = float(v) * scale;
        std::memcpy(dst_ptr + i, &x, sizeof(x));
    }
}
