/*
 * Runs a first-order recursion over blocks, carrying one past input and one past output from call
 * to call. The plain and offset variants share a loop specialised at compile time, while the pair
 * variant steps two filters side by side through register copies.
 */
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
        // The input is read before dst_ptr is written, which is what lets both pointers name the
        // same buffer.
        const float x  = src_ptr[pos];
        float       fb = a1 * y1;
        // fb is subtracted below, so taking the offset off here adds it to y and, through y1, to
        // the next feedback term.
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
    // Both filters work on copies until store(), so a and b must be different objects or the
    // second store would overwrite the first.
    Regs ra(a);
    Regs rb(b);
    for (long pos = 0; pos < nbr_spl; ++pos)
    {
        buf_a_ptr[pos] = ra.step(buf_a_ptr[pos]);
        buf_b_ptr[pos] = rb.step(buf_b_ptr[pos]);
    }
    ra.store(a);
    rb.store(b);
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
