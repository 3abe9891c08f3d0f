#pragma once

#include "dsp/mix/Denormal.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <array>
#include <cstddef>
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
    // loops do on the first sample of each pair. The filters' coefficients and memories come in
    // and go back by 4x4 transposes, not member by member.
    struct Lanes
    {
        __m128  b0, b1, b2, a1, a2, x1, x2, y1, y2;
        __m128i pos;  // the filters' _pos (the constructor from filters)
        // Every entry names a filter (an idle one for a lane without work).
        // Inline: the voices' quads make three of these every block.
        __attribute__((always_inline)) explicit Lanes(const Biquad* const f[4]) noexcept
        {
            // b0 b1 b2 a0 | a1 a2 mx0 mx1 | my0 my1, read as the rows of 4x4 transposes.
            __m128 v[2][4];
            __m128 m[4];
            for (int j = 0; j < 4; ++j)
            {
                const float* const p = &f[j]->_b[0];
                v[0][j]              = _mm_loadu_ps(p);
                v[1][j]              = _mm_loadu_ps(p + 4);
                m[j] = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 8)));
            }
            for (auto& w : v) { _MM_TRANSPOSE4_PS(w[0], w[1], w[2], w[3]); }
            const __m128 lo    = _mm_unpacklo_ps(m[0], m[1]);  // my0 my0 my1 my1 of 0, 1
            const __m128 hi    = _mm_unpacklo_ps(m[2], m[3]);
            b0                 = v[0][0];
            b1                 = v[0][1];
            b2                 = v[0][2];
            a1                 = v[1][0];
            a2                 = v[1][1];
            pos                = _mm_setr_epi32(f[0]->_pos, f[1]->_pos, f[2]->_pos, f[3]->_pos);
            const __m128 first = slot_0_mask(pos);
            const __m128 my0   = _mm_movelh_ps(lo, hi);
            const __m128 my1   = _mm_movehl_ps(hi, lo);
            x1                 = v[1][2];
            x2                 = v[1][3];
            y1                 = my0;
            y2                 = my1;
            // Mostly every filter has its newest values in slot 0: nothing to sort then.
            if (_mm_movemask_ps(first) != 0xF) { swap_where_not(first); }
        }
        // From registers already taken out of the filters; unpack() gives them back.
        explicit Lanes(const std::array<Regs, 4>& r) noexcept
            : b0(pack(r, &Regs::b0)), b1(pack(r, &Regs::b1)), b2(pack(r, &Regs::b2)),
              a1(pack(r, &Regs::a1)), a2(pack(r, &Regs::a2)), x1(pack(r, &Regs::x1)),
              x2(pack(r, &Regs::x2)), y1(pack(r, &Regs::y1)), y2(pack(r, &Regs::y2)),
              pos(_mm_setzero_si128())
        {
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
        __m128 step(__m128 x) noexcept { return finish(_mm_mul_ps(b0, x), x); }
        __m128 step_ofs(__m128 x, __m128 ofs_mask) noexcept
        {
            const __m128 b0x = _mm_mul_ps(b0, x);
            const __m128 ofs = _mm_add_ps(b0x, _mm_set1_ps(ANTI_DENORMAL));
            return finish(_mm_or_ps(_mm_and_ps(ofs_mask, ofs), _mm_andnot_ps(ofs_mask, b0x)), x);
        }
        // The filters' _pos as store() leaves them after nbr_spl samples.
        __m128i pos_after(long nbr_spl) const noexcept
        {
            return _mm_and_si128(_mm_add_epi32(pos, _mm_set1_epi32(int(nbr_spl & 1))),
                                 _mm_set1_epi32(1));
        }
        // The memories back into the filters as Regs::store() leaves them after nbr_spl
        // samples; null entries are skipped.
        __attribute__((always_inline)) void store(Biquad* const f[4],
                                                  long nbr_spl) const noexcept
        {
            const __m128i p     = pos_after(nbr_spl);
            const __m128  first = slot_0_mask(p);
            Lanes         slots = *this;
            if (_mm_movemask_ps(first) != 0xF) { slots.swap_where_not(first); }
            __m128 m0 = slots.x1;
            __m128 m1 = slots.x2;
            __m128 m2 = slots.y1;
            __m128 m3 = slots.y2;
            _MM_TRANSPOSE4_PS(m0, m1, m2, m3);
            const __m128 m[4] = {m0, m1, m2, m3};
            alignas(16) int32_t p_arr[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(p_arr), p);
            for (int j = 0; j < 4; ++j)
            {
                if (f[j] == nullptr) { continue; }
                _mm_storeu_ps(&f[j]->_mem_x[0], m[j]);  // mx0 mx1 my0 my1, one run
                f[j]->_pos = p_arr[j];
            }
        }

    private:
        static __m128 pack(const std::array<Regs, 4>& r, float Regs::*m) noexcept
        {
            return _mm_setr_ps(r[0].*m, r[1].*m, r[2].*m, r[3].*m);
        }
        static __m128 slot_0_mask(__m128i p) noexcept
        {
            return _mm_castsi128_ps(_mm_cmpeq_epi32(p, _mm_setzero_si128()));
        }
        static __m128 select(__m128 mask, __m128 a, __m128 b) noexcept
        {
            return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
        }
        // Newest and previous values trade places in the lanes outside mask: the slots of a
        // filter whose newest values are in slot 1, and back.
        void swap_where_not(__m128 mask) noexcept
        {
            const __m128 nx1 = select(mask, x1, x2);
            const __m128 nx2 = select(mask, x2, x1);
            const __m128 ny1 = select(mask, y1, y2);
            const __m128 ny2 = select(mask, y2, y1);
            x1               = nx1;
            x2               = nx2;
            y1               = ny1;
            y2               = ny2;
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

// Biquad::Lanes reads the coefficients and memories as one run of floats.
static_assert(offsetof(Biquad, _a) == 12 && offsetof(Biquad, _mem_x) == 24 &&
                  offsetof(Biquad, _mem_y) == 32 && offsetof(Biquad, _pos) == 40,
              "Biquad::Lanes reads the members in this layout");

}  // namespace dsp
