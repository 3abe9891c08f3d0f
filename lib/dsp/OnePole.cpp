/*
 * Runs a first-order recursive filter over blocks, carrying the last input and output from call to
 * call so that consecutive blocks join without a seam.
 */
#include "dsp/OnePole.h"

#include "dsp/Denormal.h"

namespace dsp
{

void OnePole::process_block(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    const float b0 = _b[0];
    const float b1 = _b[1];
    const float a1 = _a[1];
    float       x1 = _mem_x;
    float       y1 = _mem_y;
    for (long i = 0; i < nbr_spl; ++i)
    {
        // Read before dst_ptr[i] is written and then kept in x1, so dst_ptr may equal src_ptr.
        const float x = src_ptr[i];
        const float y = (b0 * x + b1 * x1) - a1 * y1;
        x1            = x;
        y1            = y;
        dst_ptr[i]    = y;
    }
    _mem_x = x1;
    _mem_y = y1;
}

void OnePole::process_block_nd(float dst_ptr[], const float src_ptr[], long nbr_spl) noexcept
{
    const float b0 = _b[0];
    const float b1 = _b[1];
    const float a1 = _a[1];
    float       x1 = _mem_x;
    float       y1 = _mem_y;
    for (long i = 0; i < nbr_spl; ++i)
    {
        const float x = src_ptr[i];
        // The constant is added to each output, so with silent input a stable filter settles near
        // ANTI_DENORMAL / (1 + a1) instead of decaying through the denormals.
        const float y = (b0 * x + b1 * x1) - (a1 * y1 - ANTI_DENORMAL);
        x1            = x;
        y1            = y;
        dst_ptr[i]    = y;
    }
    _mem_x = x1;
    _mem_y = y1;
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
