#pragma once

#include "dsp/dyn/EnvFollowerPeak.h"
#include "dsp/filter/Shelf.h"

#include <cstring>

// Output stage of a sample oscillator: integer samples to float, DC removed, and with
// auto-gain the level normalised block by block. Auto-gain 0 maps int16 full scale to +-2;
// auto-gain 1 brings a loud block's peak to about 1 and clamps at +-2.
// Audio thread only; nothing allocates.
class OscCompressor
{
public:
    OscCompressor() noexcept;

    void set_sample_freq(float fs) noexcept;
    void set_autogain(float amount) noexcept;  // 0 .. 1; below 0.001 the gain goes back to 1
    void clear_buffers() noexcept;

    // dst may be the very memory of src (in-place conversion); 16-byte aligned, as the SSE
    // kernels need.
    void process_block(float* dst_ptr, const int* src_ptr, long nbr_spl) noexcept;
    // process_block on each, in place on buffers holding integer samples, with the same
    // results; the two DC filters run in one loop.
    static void process_block_pair(OscCompressor& a, float* buf_a_ptr, OscCompressor& b,
                                   float* buf_b_ptr, long nbr_spl) noexcept;

    // Conversion and DC filter of a pair without auto-gain, sample by sample, for a loop that
    // runs them beside other work: the results of process_block_pair() on such a pair.
    class PairSteps
    {
    public:
        static bool can_step(const OscCompressor& a, const OscCompressor& b) noexcept
        {
            return !a.is_autogain() && !b.is_autogain();
        }
        PairSteps(OscCompressor& a, float* buf_a_ptr, OscCompressor& b, float* buf_b_ptr) noexcept
            : _a(a), _b(b), _fa(a._dc_filter), _fb(b._dc_filter), _buf_a_ptr(buf_a_ptr),
              _buf_b_ptr(buf_b_ptr)
        {
        }
        // Sample k of both buffers, integers in, floats out in place; returns a's.
        float step(long k) noexcept
        {
            const float ya  = _fa.step(take(_buf_a_ptr, k));
            const float yb  = _fb.step(take(_buf_b_ptr, k));
            _buf_a_ptr[k] = ya;
            _buf_b_ptr[k] = yb;
            return ya;
        }
        void store() const noexcept
        {
            _fa.store(_a._dc_filter);
            _fb.store(_b._dc_filter);
        }

    private:
        static float take(const float* buf_ptr, long k) noexcept
        {
            int v;
            std::memcpy(&v, buf_ptr + k, sizeof(v));
            return float(v) * (1.f / 16384);
        }
        OscCompressor&     _a;
        OscCompressor&     _b;
        dsp::OnePole::Regs _fa;
        dsp::OnePole::Regs _fb;
        float* const       _buf_a_ptr;
        float* const       _buf_b_ptr;
    };

    // One compressor's conversion, DC filter and (with auto-gain) peak follower in locals: the
    // operations of process_block() before its gain. filter() converts and filters one integer
    // sample, follow() then runs the peak follower over the filtered samples; store() writes
    // the state back.
    class Steps
    {
    public:
        explicit Steps(const OscCompressor& c) noexcept
            : _f(c._dc_filter), _p(c._peak.load_regs()),
              _scale(c.is_autogain() ? 1.f / 32768 : 1.f / 16384), _ag_flag(c.is_autogain())
        {
        }
        float filter(int v) noexcept { return _f.step(float(v) * _scale); }
        void  follow(const float* buf_ptr, long nbr_spl) noexcept
        {
            if (_ag_flag) { follow_peak(_p, buf_ptr, nbr_spl); }
        }
        void store(OscCompressor& c) const noexcept
        {
            _f.store(c._dc_filter);
            if (_ag_flag) { c._peak.store_regs(_p); }
        }

    private:
        dsp::OnePole::Regs         _f;
        dsp::EnvFollowerPeak::Regs _p;
        float                      _scale;
        bool                       _ag_flag;
    };
    // The DC filter, for loops that run several compressors' filters side by side.
    dsp::OnePole& use_dc_filter() noexcept { return _dc_filter; }

private:
    bool        is_autogain() const noexcept { return _amount >= 0.001f; }  // false for NaN
    void        convert(float* dst_ptr, const int* src_ptr, long nbr_spl, float scale) noexcept;
    static void to_float(float* dst_ptr, const int* src_ptr, long nbr_spl, float scale) noexcept;
    void        apply_autogain(float* buf_ptr, long nbr_spl) noexcept;
    // The gain ramp towards the level for a block whose peak envelope is env, and the clamp.
    void        apply_gain(float* buf_ptr, long nbr_spl, float env) noexcept;
    // EnvFollowerPeak::Regs::step over a block, four samples at a time where the envelope holds
    // through them (no sample above it, hold left for all four), with the same results.
    static void follow_peak(dsp::EnvFollowerPeak::Regs& p, const float* buf_ptr,
                            long nbr_spl) noexcept;
    static void filter_and_follow_pair(OscCompressor& a, float* buf_a_ptr, OscCompressor& b,
                                       float* buf_b_ptr, long nbr_spl) noexcept;

    // Without auto-gain a block reads only the amount and the filter's coefficients and memory,
    // the first 28 bytes: its owner keeps them on a line with its own per-block fields.
    float                _amount = 0.f;
    dsp::Shelf           _dc_filter;  // low shelf of level 0: first-order high-pass at 30 Hz
    float                _gain     = 1.f;  // reached at the end of the previous block
    float                _strength = 0.f;  // 1 - (1 - amount)^2
    dsp::EnvFollowerPeak _peak;
    float                _sample_freq = 0.f;  // Hz, 0 until set
};
