#include "dsp/delay/Interpolator.h"

#include "dsp/delay/InterpolatorAvx2.h"

#include <immintrin.h>

namespace dsp
{

namespace
{

// The last nbr_spl % 8 samples, out of line: the eight-at-a-time loop then needs no saved
// registers and no stack frame, which a block of a multiple of 8, the usual case, would pay
// for at each call.
__attribute__((noinline)) basic::FixedPoint tail_sse2(const int16_t* table_ptr, uint64_t p,
                                                      basic::FixedPoint step, int32_t dst_ptr[],
                                                      long nbr_spl) noexcept
{
    return Interpolator::CubicHermite::interpolate_block_sse2(
        table_ptr, basic::FixedPoint::from_raw(int64_t(p)), step, dst_ptr, nbr_spl);
}

}  // namespace

__attribute__((target("avx2"))) basic::FixedPoint Interpolator::CubicHermite::
    interpolate_block_avx2(const int16_t* table_ptr, basic::FixedPoint pos,
                           basic::FixedPoint step, int32_t dst_ptr[], long nbr_spl) noexcept
{
    const uint64_t s = uint64_t(step.get_raw());
    uint64_t       p = uint64_t(pos.get_raw());
    p = hermite_avx2::run_groups(table_ptr, p, s, dst_ptr, nbr_spl >> 3);
    // One test on the way of a block of a multiple of 8: a tail left or a negative length, which
    // renders nothing, as in the SSE2 kernel.
    constexpr uint64_t tail_or_sign = (uint64_t(1) << 63) | 7;
    if ((uint64_t(nbr_spl) & tail_or_sign) != 0 && nbr_spl > 0)
    {
        // The compiler leaves it out before a jump to a function of plain SSE code.
        _mm256_zeroupper();
        return tail_sse2(table_ptr, p, step, dst_ptr, nbr_spl & 7);
    }
    return basic::FixedPoint::from_raw(int64_t(p));
}

}  // namespace dsp
