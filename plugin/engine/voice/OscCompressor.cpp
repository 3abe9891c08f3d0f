#include "engine/voice/OscCompressor.h"

#include "engine/CpuOpt.h"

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
    dsp::OnePole::process_block_pair(a._dc_filter, buf_a_ptr, b._dc_filter, buf_b_ptr, nbr_spl);
    if (a.is_autogain()) { a.apply_autogain(buf_a_ptr, nbr_spl); }
    if (b.is_autogain()) { b.apply_autogain(buf_b_ptr, nbr_spl); }
}

void OscCompressor::apply_autogain(float* buf_ptr, long nbr_spl) noexcept
{
    const float env    = _peak.analyse_block(buf_ptr, nbr_spl);
    const float div    = (2.f * env > 0.001f) ? 1.f + _strength * (2.f * env - 1.f) : 1.f;
    const float target = 1.f / div;
    CpuOpt::copy_1_1_vlrauto(buf_ptr, buf_ptr, nbr_spl, _gain, target);
    // Twice the value clamped to [-1, 1]: full scale becomes +-2, as without auto-gain.
    // Written as a clamp rather than |x + 1| - |x - 1|, whose rounding overshoots 2 by an ulp
    // and flattens quiet samples.
    for (long i = 0; i < nbr_spl; ++i) { buf_ptr[i] = 2.f * std::clamp(buf_ptr[i], -1.f, 1.f); }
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
