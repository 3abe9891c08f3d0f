#include "dsp/filter/OnePole.h"

#include "dsp/mix/Denormal.h"

namespace dsp
{

namespace
{

template <bool OFS_FLAG>
void one_pole_walk(OnePole& f, float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    const float b0 = f._b[0];
    const float b1 = f._b[1];
    const float a1 = f._a[1];
    float       x1 = f._mem_x;
    float       y1 = f._mem_y;
    for (long pos = 0; pos < nbr_spl; ++pos)
    {
        const float x  = src_ptr[pos];
        float       fb = a1 * y1;
        if constexpr (OFS_FLAG) { fb -= ANTI_DENORMAL; }
        const float y = (b0 * x + b1 * x1) - fb;
        x1            = x;
        y1            = y;
        dst_ptr[pos]  = y;
    }
    f._mem_x = x1;
    f._mem_y = y1;
}

}  // namespace

void OnePole::process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    one_pole_walk<false>(*this, dst_ptr, src_ptr, nbr_spl);
}

void OnePole::process_block_pair(OnePole& a, float buf_a_ptr[], OnePole& b, float buf_b_ptr[],
                                 long nbr_spl) noexcept
{
    const float ab0 = a._b[0], ab1 = a._b[1], aa1 = a._a[1];
    const float bb0 = b._b[0], bb1 = b._b[1], ba1 = b._a[1];
    float       ax1 = a._mem_x, ay1 = a._mem_y;
    float       bx1 = b._mem_x, by1 = b._mem_y;
    for (long pos = 0; pos < nbr_spl; ++pos)
    {
        const float ax = buf_a_ptr[pos];
        const float bx = buf_b_ptr[pos];
        const float ay = (ab0 * ax + ab1 * ax1) - aa1 * ay1;
        const float by = (bb0 * bx + bb1 * bx1) - ba1 * by1;
        ax1            = ax;
        ay1            = ay;
        bx1            = bx;
        by1            = by;
        buf_a_ptr[pos] = ay;
        buf_b_ptr[pos] = by;
    }
    a._mem_x = ax1;
    a._mem_y = ay1;
    b._mem_x = bx1;
    b._mem_y = by1;
}

void OnePole::process_block_nd(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    one_pole_walk<true>(*this, dst_ptr, src_ptr, nbr_spl);
}

void OnePole::clear_buffers() noexcept
{
    _mem_x = 0.f;
    _mem_y = 0.f;
}

void OnePole::clip_memory(float lim) noexcept { _mem_y = clip_mem_val(_mem_y, lim); }

bool OnePole::check_denormal() const noexcept { return !is_denormal_or_neg_zero(_mem_y); }

void OnePole::kill_denormal() noexcept { _mem_y = flush_denormal(_mem_y); }

}  // namespace dsp
