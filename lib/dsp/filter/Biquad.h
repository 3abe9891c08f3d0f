#pragma once

#include "dsp/mix/Denormal.h"

#include <xmmintrin.h>

#include <array>
#include <cstdint>

namespace dsp
{

struct EnvFollowerBase;
class RmsDetector;

// Second-order recursive filter, direct form I, over float blocks.
// Users write the normalised coefficients directly (a0 is kept but treated as 1). The memory is
// a ping-pong pair: _pos names the slot with the newest input and output, so no sample moves
// the memory; blocks run in pairs with fixed slots. Source and destination may be the same.
class Biquad
{
public:
    void process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    void process_block(float buf_ptr[], long nbr_spl) noexcept
    {
        process_block(buf_ptr, buf_ptr, nbr_spl);
    }
    // dst += filtered src; in place this leaves x + filter(x).
    void process_block_mix(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    void process_block_mix(float buf_ptr[], long nbr_spl) noexcept
    {
        process_block_mix(buf_ptr, buf_ptr, nbr_spl);
    }
    // ANTI_DENORMAL enters the first sample of every complete pair; samples done alone (a
    // leading one when _pos is 1, a trailing one without partner) get nothing.
    void process_block_nd(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept;
    void process_block_nd(float buf_ptr[], long nbr_spl) noexcept
    {
        process_block_nd(buf_ptr, buf_ptr, nbr_spl);
    }
    // Soft saturation y - y^3 / (6 lim^2), kept in the recursion. Peaks at about 0.943 lim for
    // |y| = sqrt(2) lim and falls beyond: not a hard limit.
    void process_block_clip(float dst_ptr[], const float src_ptr[], long nbr_spl,
                            float lim) noexcept;
    void process_block_clip(float buf_ptr[], long nbr_spl, float lim) noexcept
    {
        process_block_clip(buf_ptr, buf_ptr, nbr_spl, lim);
    }
    // Divides each output by the envelope of |gain y| whenever that envelope exceeds 1, so the
    // output settles near 1 / gain. env's envelope value is updated.
    void process_block_limit(float dst_ptr[], const float src_ptr[], long nbr_spl,
                             EnvFollowerBase& env, float gain) noexcept;
    void process_block_limit(float buf_ptr[], long nbr_spl, EnvFollowerBase& env,
                             float gain) noexcept
    {
        process_block_limit(buf_ptr, buf_ptr, nbr_spl, env, gain);
    }

    // process_block_nd(dst, src) followed by det.analyse_block(dst), with the same results and
    // the RMS level returned, in one loop: the two recursions overlap.
    float process_block_nd_rms(float dst_ptr[], const float src_ptr[], long nbr_spl,
                               RmsDetector& det) noexcept;

    // process_block(buf_a) on a and process_block(buf_b) on b, with the same results, in one
    // loop: the two recursions overlap instead of waiting on each other.
    static void process_block_pair(Biquad& a, float buf_a_ptr[], Biquad& b, float buf_b_ptr[],
                                   long nbr_spl) noexcept;

    // Coefficients and memory in locals, newest sample first, for loops that run the filter
    // beside other work; step() is one sample of process_block().
    struct Regs
    {
        float b0, b1, b2, a1, a2, x1, x2, y1, y2;
        explicit Regs(const Biquad& f) noexcept
            : b0(f._b[0]), b1(f._b[1]), b2(f._b[2]), a1(f._a[1]), a2(f._a[2]),
              x1(f._mem_x[f._pos]), x2(f._mem_x[1 - f._pos]), y1(f._mem_y[f._pos]),
              y2(f._mem_y[1 - f._pos])
        {
        }
        float step(float x) noexcept
        {
            const float y = (b0 * x + (b1 * x1 + b2 * x2)) - (a1 * y1 + a2 * y2);
            x2            = x1;
            x1            = x;
            y2            = y1;
            y1            = y;
            return y;
        }
        // The slots as the block calls leave them after nbr_spl samples.
        void store(Biquad& f, long nbr_spl) const noexcept
        {
            const int p     = (f._pos + int(nbr_spl & 1)) & 1;
            f._mem_x[p]     = x1;
            f._mem_x[1 - p] = x2;
            f._mem_y[p]     = y1;
            f._mem_y[1 - p] = y2;
            f._pos          = p;
        }
    };

    // Regs::step in each of four SSE lanes, one filter per lane, with the same operations.
    // step_ofs() first adds ANTI_DENORMAL to b0 x in the lanes of ofs_mask, as the _nd block
    // loops do on the first sample of each pair.
    struct Lanes
    {
        __m128 b0, b1, b2, a1, a2, x1, x2, y1, y2;
        explicit Lanes(const std::array<Regs, 4>& r) noexcept
            : b0(pack(r, &Regs::b0)), b1(pack(r, &Regs::b1)), b2(pack(r, &Regs::b2)),
              a1(pack(r, &Regs::a1)), a2(pack(r, &Regs::a2)), x1(pack(r, &Regs::x1)),
              x2(pack(r, &Regs::x2)), y1(pack(r, &Regs::y1)), y2(pack(r, &Regs::y2))
        {
        }
        __m128 step(__m128 x) noexcept { return finish(_mm_mul_ps(b0, x), x); }
        __m128 step_ofs(__m128 x, __m128 ofs_mask) noexcept
        {
            const __m128 b0x = _mm_mul_ps(b0, x);
            const __m128 ofs = _mm_add_ps(b0x, _mm_set1_ps(ANTI_DENORMAL));
            return finish(_mm_or_ps(_mm_and_ps(ofs_mask, ofs), _mm_andnot_ps(ofs_mask, b0x)), x);
        }
        // The memories of lanes 0 to nbr_lanes - 1 into r (their coefficients stay).
        void unpack(std::array<Regs, 4>& r, int nbr_lanes) const noexcept
        {
            alignas(16) float m[4][4];
            _mm_store_ps(m[0], x1);
            _mm_store_ps(m[1], x2);
            _mm_store_ps(m[2], y1);
            _mm_store_ps(m[3], y2);
            for (int j = 0; j < nbr_lanes; ++j)
            {
                r[size_t(j)].x1 = m[0][j];
                r[size_t(j)].x2 = m[1][j];
                r[size_t(j)].y1 = m[2][j];
                r[size_t(j)].y2 = m[3][j];
            }
        }

    private:
        static __m128 pack(const std::array<Regs, 4>& r, float Regs::*m) noexcept
        {
            return _mm_setr_ps(r[0].*m, r[1].*m, r[2].*m, r[3].*m);
        }
        __m128 finish(__m128 b0x, __m128 x) noexcept
        {
            const __m128 y = _mm_sub_ps(
                _mm_add_ps(b0x, _mm_add_ps(_mm_mul_ps(b1, x1), _mm_mul_ps(b2, x2))),
                _mm_add_ps(_mm_mul_ps(a1, y1), _mm_mul_ps(a2, y2)));
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    void clear_buffers() noexcept;
    void set_mem_dc(float val) noexcept { _mem_x[0] = _mem_x[1] = val; }
    void clip_memory(float lim) noexcept;
    bool check_denormal() const noexcept;
    void kill_denormal() noexcept;

    float   _b[3]     = {1.f, 0.f, 0.f};  // b0, b1, b2
    float   _a[3]     = {1.f, 0.f, 0.f};  // a0 (unused, taken as 1), a1, a2
    float   _mem_x[2] = {0.f, 0.f};       // inputs, slot _pos newest
    float   _mem_y[2] = {0.f, 0.f};       // outputs, slot _pos newest
    int32_t _pos      = 0;                // 0 or 1
};

}  // namespace dsp
