#include "engine/voice/osc/OscSub.h"

#include "engine/CpuOpt.h"
#include "engine/FastExp2.h"
#include "engine/FastLoops.h"

#include "dsp/mix/Avx2.h"

#include <immintrin.h>

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace
{

// Output gain for a drive: keeps the shaped, offset sine near unit swing.
float gain_for_drive(float drive) noexcept { return (drive <= 1.f) ? 1.f - drive * 0.5f : 0.5f; }

// The brightness whose drive scale was last worked out, by any sub on any thread, and that
// scale: bits of the brightness in the low half, of the scale in the high one, so that a reader
// never pairs one with another's. The voices of a synth, told one brightness by an LFO every
// block, work the scale out once between them. On a line of its own: every sub reads it.
alignas(64) constinit std::atomic<uint64_t> last_drive_scale{
    uint64_t(std::bit_cast<uint32_t>(1.f)) << 32 | std::bit_cast<uint32_t>(0.f)};  // 2^(6 x 0)
static_assert(std::atomic<uint64_t>::is_always_lock_free);

// fast_exp2(6 b), taken from last_drive_scale when b has the same bits.
float drive_scale_of(float b) noexcept
{
    const uint32_t b_bits = std::bit_cast<uint32_t>(b);
    const uint64_t last   = last_drive_scale.load(std::memory_order_relaxed);
    if (uint32_t(last) == b_bits) { return std::bit_cast<float>(uint32_t(last >> 32)); }
    const float scale = fast_exp2(6.f * b);
    last_drive_scale.store(uint64_t(std::bit_cast<uint32_t>(scale)) << 32 | b_bits,
                           std::memory_order_relaxed);
    return scale;
}

// Sines already rotated into an aligned block.
struct SinesFromArray
{
    const float* _ptr;
    __m128       next_4(long i) const noexcept { return _mm_load_ps(_ptr + i); }
    float        next(long i) const noexcept { return _ptr[i]; }
};

// The shaper from sample i to the end of the block, four samples at a time, then one at a
// time: the plain loop's operations in every lane. The sines come from sines.next_4(i) and,
// past the last group of four, sines.next(i).
template <class Sines>
__attribute__((always_inline)) inline void
shape_rest(Sines& sines, float dst_ptr[], long i, long nbr_spl, float prev_drive, float prev_gain,
           float drive_step, float gain_step) noexcept
{
    using Shaper       = OscSub::Shaper;
    const __m128 pd_v  = _mm_set1_ps(prev_drive);
    const __m128 pg_v  = _mm_set1_ps(prev_gain);
    const __m128 ds_v  = _mm_set1_ps(drive_step);
    const __m128 gs_v  = _mm_set1_ps(gain_step);
    __m128i      idx_v = _mm_add_epi32(_mm_set_epi32(3, 2, 1, 0), _mm_set1_epi32(int32_t(i)));
    for (; i + 4 <= nbr_spl; i += 4)
    {
        const __m128 fi = _mm_cvtepi32_ps(idx_v);
        const __m128 d  = _mm_add_ps(pd_v, _mm_mul_ps(fi, ds_v));
        const __m128 g  = _mm_add_ps(pg_v, _mm_mul_ps(fi, gs_v));
        const __m128 x  = _mm_mul_ps(_mm_add_ps(sines.next_4(i), _mm_set1_ps(0.707f)), d);
        const __m128 y  = _mm_mul_ps(_mm_sub_ps(Shaper::process_4(x), _mm_set1_ps(0.5f)), g);
        _mm_storeu_ps(dst_ptr + i, y);
        idx_v = _mm_add_epi32(idx_v, _mm_set1_epi32(4));
    }
    for (; i < nbr_spl; ++i)
    {
        const float d = prev_drive + float(i) * drive_step;
        const float g = prev_gain + float(i) * gain_step;
        dst_ptr[i]    = (Shaper::process_sample((sines.next(i) + 0.707f) * d) - 0.5f) * g;
    }
}

// shape_rest() over a block of sines already rotated.
void shape_sines(const float sin_arr[], float dst_ptr[], long nbr_spl, float prev_drive,
                 float prev_gain, float drive_step, float gain_step) noexcept
{
    SinesFromArray sines{sin_arr};
    shape_rest(sines, dst_ptr, 0, nbr_spl, prev_drive, prev_gain, drive_step, gain_step);
}

// Eight samples of shape_rest()'s loop, sample indices in fi.
__attribute__((target("avx2"), always_inline)) inline __m256
shape_8(__m256 sv, __m256 fi, __m256 pd_v, __m256 pg_v, __m256 ds_v, __m256 gs_v) noexcept
{
    const __m256 d = _mm256_add_ps(pd_v, _mm256_mul_ps(fi, ds_v));
    const __m256 g = _mm256_add_ps(pg_v, _mm256_mul_ps(fi, gs_v));
    const __m256 x = _mm256_mul_ps(_mm256_add_ps(sv, _mm256_set1_ps(0.707f)), d);
    return _mm256_mul_ps(_mm256_sub_ps(OscSub::Shaper::process_8(x), _mm256_set1_ps(0.5f)), g);
}

// One sub's block for the AVX2 shaper: its sines, its output, where its results also go at
// gain amp (MIX), and its ramps.
struct ShapeJob
{
    const float* sin_ptr;
    float*       dst_ptr;
    float*       mix_ptr;
    float        amp;
    float        prev_drive, prev_gain, drive_step, gain_step;
};

// The registers of K subs' jobs for the AVX2 shaper's loop, each value in all eight lanes.
template <int K> struct ShapeRegs
{
    const float* sin_arr[K];
    float*       dst_arr[K];
    float*       mix_arr[K];
    __m256       amp_v[K], pd_v[K], pg_v[K], ds_v[K], gs_v[K];
};

// shape_sines() of K subs eight samples at a time in AVX2, each lane with the same operations;
// the last, partial group of eight reads and writes only the block's samples. The sample
// indices count in float: whole numbers far below 2^24, so adding 8 gives what converting the
// integer gave. MIX: each result also goes into its mix_ptr at gain amp, the operations of the
// mixing kernel. Several subs in one loop share its set-up and its count. In line where a
// caller of its own runs several subs' blocks in one call.
template <bool MIX, int K>
__attribute__((target("avx2"), always_inline)) inline void
    shape_regs_avx2_in_line(const ShapeRegs<K>& regs, long nbr_spl) noexcept
{
    // In registers, not read again through regs after each store.
    const float* sin_arr[K];
    float*       dst_arr[K];
    float*       mix_arr[K];
    __m256       amp_v[K], pd_v[K], pg_v[K], ds_v[K], gs_v[K];
    for (int q = 0; q < K; ++q)
    {
        sin_arr[q] = regs.sin_arr[q];
        dst_arr[q] = regs.dst_arr[q];
        mix_arr[q] = regs.mix_arr[q];
        amp_v[q]   = regs.amp_v[q];
        pd_v[q]    = regs.pd_v[q];
        pg_v[q]    = regs.pg_v[q];
        ds_v[q]    = regs.ds_v[q];
        gs_v[q]    = regs.gs_v[q];
    }
    __m256     fi    = _mm256_setr_ps(0.f, 1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f);
    const long end_8 = nbr_spl & ~7L;  // negative with nbr_spl: no loop, no last group
    long       i     = 0;
    for (; i < end_8; i += 8)
    {
        for (int q = 0; q < K; ++q)
        {
            const __m256 y =
                shape_8(_mm256_loadu_ps(sin_arr[q] + i), fi, pd_v[q], pg_v[q], ds_v[q], gs_v[q]);
            _mm256_storeu_ps(dst_arr[q] + i, y);
            if constexpr (MIX)
            {
                const __m256 d = _mm256_loadu_ps(mix_arr[q] + i);
                _mm256_storeu_ps(mix_arr[q] + i, _mm256_add_ps(d, _mm256_mul_ps(y, amp_v[q])));
            }
        }
        fi = _mm256_add_ps(fi, _mm256_set1_ps(8.f));
    }
    if (i < nbr_spl)
    {
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(nbr_spl - i)),
                                                _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        for (int q = 0; q < K; ++q)
        {
            const __m256 sv = _mm256_maskload_ps(sin_arr[q] + i, mask);
            const __m256 y  = shape_8(sv, fi, pd_v[q], pg_v[q], ds_v[q], gs_v[q]);
            _mm256_maskstore_ps(dst_arr[q] + i, mask, y);
            if constexpr (MIX)
            {
                const __m256 d = _mm256_maskload_ps(mix_arr[q] + i, mask);
                _mm256_maskstore_ps(mix_arr[q] + i, mask,
                                    _mm256_add_ps(d, _mm256_mul_ps(y, amp_v[q])));
            }
        }
    }
}

// shape_regs_avx2_in_line() from the jobs.
template <bool MIX, int K>
__attribute__((target("avx2"), always_inline)) inline void
    shape_sines_avx2_in_line(const ShapeJob (&job_arr)[K], long nbr_spl) noexcept
{
    ShapeRegs<K> regs;
    for (int q = 0; q < K; ++q)
    {
        const ShapeJob& job = job_arr[q];
        regs.sin_arr[q]     = job.sin_ptr;
        regs.dst_arr[q]     = job.dst_ptr;
        regs.mix_arr[q]     = job.mix_ptr;
        regs.amp_v[q]       = _mm256_set1_ps(job.amp);
        regs.pd_v[q]        = _mm256_set1_ps(job.prev_drive);
        regs.pg_v[q]        = _mm256_set1_ps(job.prev_gain);
        regs.ds_v[q]        = _mm256_set1_ps(job.drive_step);
        regs.gs_v[q]        = _mm256_set1_ps(job.gain_step);
    }
    shape_regs_avx2_in_line<MIX>(regs, nbr_spl);
}

template <bool MIX>
__attribute__((target("avx2"))) void shape_sines_avx2(const float sin_arr[], float dst_ptr[],
                                                      long nbr_spl, float prev_drive,
                                                      float prev_gain, float drive_step,
                                                      float gain_step, float mix_ptr[] = nullptr,
                                                      float amp = 0.f) noexcept
{
    const ShapeJob job_arr[1] = {
        {sin_arr, dst_ptr, mix_ptr, amp, prev_drive, prev_gain, drive_step, gain_step}};
    shape_sines_avx2_in_line<MIX>(job_arr, nbr_spl);
}

}  // namespace

OscSub::OscSub()
{
    Shaper::init_coef();
    _phasor.set_freq(_freq);
    _ana_filter._type  = dsp::Filter2p::Type_HIGH_PASS;
    _ana_filter._val_1 = 0.75f;
    _ana_filter.update_eq();
    _level_det.set_analysis_time(0.03f);
}

void OscSub::set_sample_freq(float fs) noexcept
{
    _sample_freq = fs;
    _phasor.set_sample_freq(fs);
    _phasor.set_freq(_freq);
    _ana_filter._sample_freq = fs;
    _ana_filter.update_eq();
    _level_det.set_sample_freq(fs);
}

void OscSub::set_osc_freq(float hz) noexcept
{
    if (hz != _freq)
    {
        _freq = hz;
        _phasor.set_freq(hz);
    }
}

void OscSub::set_brightness(float b) noexcept
{
    // An LFO on the brightness notifies every sub-block, mostly with the value it had.
    if (b != _brightness) { _drive_scale = drive_scale_of(b); }
    _brightness = b;
}

void OscSub::set_filter_freq(float hz) noexcept
{
    if (FastLoops::is_on() && hz == _ana_filter._f0) { return; }
    _ana_filter._f0 = hz;
    _ana_filter.update_eq();
}

void OscSub::set_filter_type(dsp::Filter2p::Type type) noexcept
{
    _ana_filter._type = type;
    _ana_filter.update_eq();
}

inline OscSub::Ramps OscSub::ramps_for_level(long nbr_spl, float level, float base) const noexcept
{
    Ramps r;
    r._drive          = base + level * _drive_scale;
    r._gain           = gain_for_drive(r._drive);
    const float inv_n = 1.f / float(nbr_spl);
    r._drive_step     = (r._drive - _prev_drive) * inv_n;
    r._gain_step      = (r._gain - _prev_gain) * inv_n;
    return r;
}

inline void OscSub::end_ramps(const Ramps& ramps) noexcept
{
    // Rounding in the rotation lets the radius drift; once per block is enough.
    _phasor.normalize();
    _prev_drive = ramps._drive;
    _prev_gain  = ramps._gain;
}

// The shaper over a block of sines already rotated; the phasor is where the rotation left it.
inline void OscSub::shape_array(const float sin_arr[], long nbr_spl, const Ramps& ramps) noexcept
{
    _phasor.normalize();
    shape_normalised(sin_arr, nbr_spl, ramps);
}

// The ramps end first, so that the shaper's call is the last thing done.
inline void OscSub::shape_normalised(const float sin_arr[], long nbr_spl, const Ramps& ramps,
                                     float mix_ptr[], float amp) noexcept
{
    const float prev_drive = _prev_drive;
    const float prev_gain  = _prev_gain;
    _prev_drive            = ramps._drive;
    _prev_gain             = ramps._gain;
    if (mix_ptr != nullptr)
    {
        shape_sines_avx2<true>(sin_arr, _sub_ptr, nbr_spl, prev_drive, prev_gain,
                               ramps._drive_step, ramps._gain_step, mix_ptr, amp);
        return;
    }
    if (dsp::has_avx2())
    {
        shape_sines_avx2<false>(sin_arr, _sub_ptr, nbr_spl, prev_drive, prev_gain,
                                ramps._drive_step, ramps._gain_step);
        return;
    }
    shape_sines(sin_arr, _sub_ptr, nbr_spl, prev_drive, prev_gain, ramps._drive_step,
                ramps._gain_step);
}

void OscSub::generate_sound(long nbr_spl, bool osc_1_flag) noexcept
{
    if (nbr_spl <= 0 || _bus_ptr == nullptr) { return; }
    if (FastLoops::is_on())
    {
        rotate_and_shape(nbr_spl, osc_1_flag);
        return;
    }
    float* const sub_ptr = _sub_ptr;
    const Ramps  ramps   = start_ramps(nbr_spl, osc_1_flag, false);
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float d = _prev_drive + float(i) * ramps._drive_step;
        const float g = _prev_gain + float(i) * ramps._gain_step;
        sub_ptr[i]    = (Shaper::process_sample((_phasor.get_sin() + 0.707f) * d) - 0.5f) * g;
        _phasor.rotate();
    }
    end_ramps(ramps);
}

OscSub::Ramps OscSub::start_ramps(long nbr_spl, bool osc_1_flag, bool fast_flag) noexcept
{
    const float* const osc_1_ptr = _osc_1_ptr;
    float* const       sub_ptr   = _sub_ptr;
    // A silent oscillator 1 gets a fixed level instead of an analysis.
    float level = 0.f;
    float base  = 1.f;
    if (!osc_1_flag)
    {
        level = 0.25f;
        base  = 0.75f;
    }
    else if (_brightness >= 0.001f)
    {
        if (fast_flag)
        {
            level = _ana_filter.process_block_nd_rms(sub_ptr, osc_1_ptr, nbr_spl, _level_det);
        }
        else
        {
            _ana_filter.process_block_nd(sub_ptr, osc_1_ptr, nbr_spl);
            level = _level_det.analyse_block(sub_ptr, nbr_spl);
        }
        base = 1.f - level;
    }
    return ramps_for_level(nbr_spl, level, base);
}

void OscSub::shape_block(const float sin_arr[], long nbr_spl, bool osc_1_flag) noexcept
{
    shape_array(sin_arr, nbr_spl, start_ramps(nbr_spl, osc_1_flag, true));
}

inline OscSub::Ramps OscSub::measured_ramps(long nbr_spl, float level) const noexcept
{
    const bool ana_flag = is_analysing();
    return ramps_for_level(nbr_spl, ana_flag ? level : 0.f, ana_flag ? 1.f - level : 1.f);
}

void OscSub::shape_measured(const float sin_arr[], long nbr_spl, float level) noexcept
{
    shape_array(sin_arr, nbr_spl, measured_ramps(nbr_spl, level));
}

void OscSub::shape_measured_and_mix(const float sin_arr[], long nbr_spl, float level) noexcept
{
    _phasor.normalize();
    shape_ramped_and_mix(sin_arr, nbr_spl, measured_ramps(nbr_spl, level));
}

void OscSub::shape_ramped_and_mix(const float sin_arr[], long nbr_spl, const Ramps& ramps) noexcept
{
    // A held amp (mix_sub_into_osc_1() at a constant gain) goes into the shaper's loop.
    const bool in_loop = mixes_in_shaper() && dsp::has_avx2();
    shape_normalised(sin_arr, nbr_spl, ramps, in_loop ? _osc_1_ptr : nullptr, _amp);
    if (!in_loop) { mix_sub_into_osc_1(nbr_spl); }
}

void OscSub::shape_ramped_and_mix_each(OscSub* const sub_arr[], const float* const sin_arr[],
                                       int nbr_subs, long nbr_spl, const Ramps ramp_arr[]) noexcept
{
    for (int j = 0; j < nbr_subs; ++j)
    {
        sub_arr[j]->shape_ramped_and_mix(sin_arr[j], nbr_spl, ramp_arr[j]);
    }
}

// shape_ramped_and_mix() of each sub with has_avx2() true, its shaper's loop in line; two subs
// in a row that both mix in the loop, or both not, share one loop.
__attribute__((target("avx2"))) void
    OscSub::shape_ramped_and_mix_avx2(OscSub* const sub_arr[], const float* const sin_arr[],
                                      int nbr_subs, long nbr_spl, const Ramps ramp_arr[]) noexcept
{
    const auto job_of = [&](int j, bool in_loop)
    {
        OscSub&        sub   = *sub_arr[j];
        const Ramps&   ramps = ramp_arr[j];
        const ShapeJob job{sin_arr[j],        sub._sub_ptr,    in_loop ? sub._osc_1_ptr : nullptr,
                           sub._amp,          sub._prev_drive, sub._prev_gain,
                           ramps._drive_step, ramps._gain_step};
        sub._prev_drive = ramps._drive;
        sub._prev_gain  = ramps._gain;
        return job;
    };
    int j = 0;
    while (j < nbr_subs)
    {
        const bool in_loop = sub_arr[j]->mixes_in_shaper();
        const int  k =
            (j + 1 < nbr_subs && sub_arr[j + 1]->mixes_in_shaper() == in_loop) ? 2 : 1;
        if (k == 2)
        {
            const ShapeJob job_arr[2] = {job_of(j, in_loop), job_of(j + 1, in_loop)};
            if (in_loop) { shape_sines_avx2_in_line<true>(job_arr, nbr_spl); }
            else { shape_sines_avx2_in_line<false>(job_arr, nbr_spl); }
        }
        else
        {
            const ShapeJob job_arr[1] = {job_of(j, in_loop)};
            if (in_loop) { shape_sines_avx2_in_line<true>(job_arr, nbr_spl); }
            else { shape_sines_avx2_in_line<false>(job_arr, nbr_spl); }
        }
        for (int q = 0; q < k && !in_loop; ++q) { sub_arr[j + q]->mix_sub_into_osc_1(nbr_spl); }
        j += k;
    }
}

// shape_ramped_and_mix_avx2() of four subs that all mix in the loop, from their rows: each
// register broadcast straight from where its value is, and the drives and gains reached go
// back two subs to a vector.
__attribute__((target("avx2"))) void OscSub::shape_mixed_4_avx2(OscSub* const sub_arr[4],
                                                                const SinRows& sin_rows,
                                                                long nbr_spl,
                                                                const RampRows& rows) noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(offsetof(OscSub, _prev_gain) == offsetof(OscSub, _prev_drive) + sizeof(float),
                  "drive and gain, one pair");
#pragma GCC diagnostic pop
    ShapeRegs<4> regs;
    for (int j = 0; j < 4; ++j)
    {
        OscSub& sub     = *sub_arr[j];
        regs.sin_arr[j] = sin_rows[j];
        regs.dst_arr[j] = sub._sub_ptr;
        regs.mix_arr[j] = sub._osc_1_ptr;
        regs.amp_v[j]   = _mm256_broadcast_ss(&sub._amp);
        regs.pd_v[j]    = _mm256_broadcast_ss(&rows._prev_drive[j]);
        regs.pg_v[j]    = _mm256_broadcast_ss(&rows._prev_gain[j]);
        regs.ds_v[j]    = _mm256_broadcast_ss(&rows._drive_step[j]);
        regs.gs_v[j]    = _mm256_broadcast_ss(&rows._gain_step[j]);
    }
    const __m128 d  = _mm_load_ps(rows._drive);
    const __m128 g  = _mm_load_ps(rows._gain);
    const __m128 lo = _mm_unpacklo_ps(d, g);  // d0 g0 d1 g1
    const __m128 hi = _mm_unpackhi_ps(d, g);
    _mm_storel_pi(reinterpret_cast<__m64*>(&sub_arr[0]->_prev_drive), lo);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&sub_arr[1]->_prev_drive), lo);
    _mm_storel_pi(reinterpret_cast<__m64*>(&sub_arr[2]->_prev_drive), hi);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&sub_arr[3]->_prev_drive), hi);
    shape_regs_avx2_in_line<true>(regs, nbr_spl);
}

void OscSub::rotate_and_shape(long nbr_spl, bool osc_1_flag) noexcept
{
    // The rotation's recursion overlaps with the shaping of the previous four samples.
    struct Sines
    {
        float c, s;
        float sc, ss;
        float next(long) noexcept
        {
            const float v  = s;
            const float cn = c * sc - s * ss;
            const float sn = c * ss + s * sc;
            c              = cn;
            s              = sn;
            return v;
        }
        __m128 next_4(long i) noexcept
        {
            const float s0 = next(i);
            const float s1 = next(i);
            const float s2 = next(i);
            const float s3 = next(i);
            return _mm_setr_ps(s0, s1, s2, s3);
        }
    };
    const Ramps ramps = start_ramps(nbr_spl, osc_1_flag, true);
    Sines       sines{_phasor.get_cos(), _phasor.get_sin(), _phasor.get_step_cos(),
                _phasor.get_step_sin()};
    shape_rest(sines, _sub_ptr, 0, nbr_spl, _prev_drive, _prev_gain, ramps._drive_step,
               ramps._gain_step);
    _phasor.set_pos(sines.c, sines.s);
    end_ramps(ramps);
}

void OscSub::mix_sub_into_osc_1(long nbr_spl) noexcept
{
    // The amp is taken over first, so that the mix is the last call made.
    const float amp      = _amp;
    const float prev_amp = _prev_amp;
    _prev_amp            = amp;
    update_in_shaper_flag();
    if (amp + prev_amp > 1e-6f && _bus_ptr != nullptr)
    {
        CpuOpt::mix_1_1_vlrauto(_osc_1_ptr, _sub_ptr, nbr_spl, prev_amp, amp);
    }
}

void OscSub::kill_ramps() noexcept
{
    _prev_drive = 0.75f + 0.25f * _drive_scale;
    _prev_gain  = gain_for_drive(_prev_drive);
}

void OscSub::clear_buffers() noexcept
{
    _phasor.clear_buffers();
    _ana_filter.clear_buffers();
    _level_det.clear_buffers();
    kill_ramps();
}
