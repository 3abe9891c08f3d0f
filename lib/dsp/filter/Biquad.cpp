#include "dsp/filter/Biquad.h"

#include "dsp/mix/Denormal.h"
#include "dsp/dyn/EnvFollowerBase.h"
#include "dsp/dyn/RmsDetector.h"

#include <xmmintrin.h>

#include <cmath>

namespace dsp
{

namespace
{

// y = (b0 x + (b1 x1 + b2 x2)) - (a1 y1 + a2 y2); with OFS_FLAG the offset joins b0 x first.
template <bool OFS_FLAG>
inline float biq_sum(const Biquad& f, float x, float x1, float x2, float y1, float y2) noexcept
{
    float b0x = f._b[0] * x;
    if constexpr (OFS_FLAG) { b0x += ANTI_DENORMAL; }
    return (b0x + (f._b[1] * x1 + f._b[2] * x2)) - (f._a[1] * y1 + f._a[2] * y2);
}

// One sample at the current position: reads slot _pos as newest, writes slot 1 - _pos.
template <class Op> inline void biq_single(Biquad& f, float& dst, float x, Op& op) noexcept
{
    const int   p = f._pos;
    const int   q = 1 - p;
    const float y =
        op.treat(biq_sum<false>(f, x, f._mem_x[p], f._mem_x[q], f._mem_y[p], f._mem_y[q]));
    op.out(dst, y);
    f._mem_x[q] = x;
    f._mem_y[q] = y;
    f._pos      = q;
}

// Leading sample alone when _pos is 1, then pairs with fixed slots, then a trailing sample
// alone. Same outputs as stepping sample by sample; only the offset placement shows the pairs.
template <bool OFS_FLAG, class Op>
void biq_walk(Biquad& f, float dst_ptr[], const float src_ptr[], long nbr_spl, Op& op) noexcept
{
    if (nbr_spl <= 0) { return; }
    long pos = 0;
    if (f._pos == 1)
    {
        biq_single(f, dst_ptr[0], src_ptr[0], op);
        pos = 1;
    }
    float x1 = f._mem_x[0];
    float x2 = f._mem_x[1];
    float y1 = f._mem_y[0];
    float y2 = f._mem_y[1];
    for (; pos + 1 < nbr_spl; pos += 2)
    {
        const float xa = src_ptr[pos];
        const float ya = op.treat(biq_sum<OFS_FLAG>(f, xa, x1, x2, y1, y2));
        op.out(dst_ptr[pos], ya);
        const float xb = src_ptr[pos + 1];
        const float yb = op.treat(biq_sum<false>(f, xb, xa, x1, ya, y1));
        op.out(dst_ptr[pos + 1], yb);
        x2 = xa;
        x1 = xb;
        y2 = ya;
        y1 = yb;
    }
    f._mem_x[0] = x1;
    f._mem_x[1] = x2;
    f._mem_y[0] = y1;
    f._mem_y[1] = y2;
    f._pos      = 0;
    if (pos < nbr_spl) { biq_single(f, dst_ptr[pos], src_ptr[pos], op); }
}

struct OpWrite
{
    float treat(float y) const noexcept { return y; }
    void  out(float& d, float y) const noexcept { d = y; }
};

struct OpMix
{
    float treat(float y) const noexcept { return y; }
    void  out(float& d, float y) const noexcept { d += y; }
};

struct OpClip
{
    float _c;  // 1 / (6 lim^2)
    float treat(float y) const noexcept { return (1.f - y * y * _c) * y; }
    void  out(float& d, float y) const noexcept { d = y; }
};

struct OpLimit
{
    EnvFollowerBase& _env;
    float            _gain;
    float            treat(float y) noexcept
    {
        const float d = std::fabs(_gain * y) - _env._env_val;
        _env._env_val += d * ((d > 0) ? _env._coef_atk : _env._coef_rls);
        if (_env._env_val > 1.f) { y /= _env._env_val; }
        return y;
    }
    void out(float& d, float y) const noexcept { d = y; }
};

// Writes, and steps an RMS detector's recursion as RmsDetector::process_sample_ms does.
struct OpWriteRms
{
    RmsDetector::Regs _det;
    float             treat(float y) const noexcept { return y; }
    void              out(float& d, float y) noexcept
    {
        d = y;
        _det.step(y);
    }
};

}  // namespace

void Biquad::process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    OpWrite op;
    biq_walk<false>(*this, dst_ptr, src_ptr, nbr_spl, op);
}


void Biquad::process_block_pair(Biquad& a, float buf_a_ptr[], Biquad& b, float buf_b_ptr[],
                                long nbr_spl) noexcept
{
    if (nbr_spl <= 0) { return; }
    Regs ra(a);
    Regs rb(b);
    long pos = 0;
    if (nbr_spl >= 4)
    {
        // Both filters side by side in SSE lanes [a, b, a, b], the upper pair a copy of the
        // lower: each lane does Regs::step's operations, so the results are the same.
        Lanes lanes({ra, rb, ra, rb});
        for (; pos + 4 <= nbr_spl; pos += 4)
        {
            const __m128 va  = _mm_loadu_ps(buf_a_ptr + pos);
            const __m128 vb  = _mm_loadu_ps(buf_b_ptr + pos);
            const __m128 lo  = _mm_unpacklo_ps(va, vb);  // a0 b0 a1 b1
            const __m128 hi  = _mm_unpackhi_ps(va, vb);  // a2 b2 a3 b3
            const __m128 y0  = lanes.step(_mm_movelh_ps(lo, lo));
            const __m128 y1v = lanes.step(_mm_movehl_ps(lo, lo));
            const __m128 y2v = lanes.step(_mm_movelh_ps(hi, hi));
            const __m128 y3  = lanes.step(_mm_movehl_ps(hi, hi));
            const __m128 o01 = _mm_movelh_ps(y0, y1v);  // a0 b0 a1 b1
            const __m128 o23 = _mm_movelh_ps(y2v, y3);
            _mm_storeu_ps(buf_a_ptr + pos, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(buf_b_ptr + pos, _mm_shuffle_ps(o01, o23, _MM_SHUFFLE(3, 1, 3, 1)));
        }
        // Memories back from lanes 0 (a) and 1 (b).
        std::array<Regs, 4> out{ra, rb, ra, rb};
        lanes.unpack(out, 2);
        ra = out[0];
        rb = out[1];
    }
    for (; pos < nbr_spl; ++pos)
    {
        buf_a_ptr[pos] = ra.step(buf_a_ptr[pos]);
        buf_b_ptr[pos] = rb.step(buf_b_ptr[pos]);
    }
    ra.store(a, nbr_spl);
    rb.store(b, nbr_spl);
}

void Biquad::process_block_mix(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    OpMix op;
    biq_walk<false>(*this, dst_ptr, src_ptr, nbr_spl, op);
}

void Biquad::process_block_nd(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    OpWrite op;
    biq_walk<true>(*this, dst_ptr, src_ptr, nbr_spl, op);
}

float Biquad::process_block_nd_rms(float dst_ptr[], const float src_ptr[], long nbr_spl,
                                   RmsDetector& det) noexcept
{
    OpWriteRms op{RmsDetector::Regs(det)};
    biq_walk<true>(*this, dst_ptr, src_ptr, nbr_spl, op);
    op._det.store(det);
    return float(std::sqrt(det._mem_y));
}

void Biquad::process_block_clip(float dst_ptr[], const float src_ptr[], long nbr_spl,
                                float lim) noexcept
{
    OpClip op{1.f / (lim * 6 * lim)};
    biq_walk<false>(*this, dst_ptr, src_ptr, nbr_spl, op);
}

void Biquad::process_block_limit(float dst_ptr[], const float src_ptr[], long nbr_spl,
                                 EnvFollowerBase& env, float gain) noexcept
{
    OpLimit op{env, gain};
    for (long pos = 0; pos < nbr_spl; ++pos) { biq_single(*this, dst_ptr[pos], src_ptr[pos], op); }
}

void Biquad::clear_buffers() noexcept
{
    _mem_x[0] = _mem_x[1] = 0.f;
    _mem_y[0] = _mem_y[1] = 0.f;
    _pos                  = 0;
}

void Biquad::clip_memory(float lim) noexcept
{
    _mem_y[0] = clip_mem_val(_mem_y[0], lim);
    _mem_y[1] = clip_mem_val(_mem_y[1], lim);
}

bool Biquad::check_denormal() const noexcept
{
    return !is_denormal_or_neg_zero(_mem_y[0]) && !is_denormal_or_neg_zero(_mem_y[1]);
}

void Biquad::kill_denormal() noexcept
{
    _mem_y[0] = flush_denormal(_mem_y[0]);
    _mem_y[1] = flush_denormal(_mem_y[1]);
}

}  // namespace dsp
