#pragma once

#include "basic/FixedPoint.h"

#include <cstdint>

namespace dsp
{

struct Interpolator
{
    // Catmull-Rom cubic through t[i - 1] .. t[i + 2] in integer arithmetic, at the fraction of a
    // 32.32 position: exact at integer positions, no floating point in the sample loop.
    struct CubicHermite
    {
        template <typename T>
        static int interpolate(const T* table_ptr, basic::FixedPoint pos) noexcept
        {
            const T*      t  = table_ptr + pos.get_int_val();
            const int64_t f  = pos.get_frac_val();
            const int32_t xm = t[-1];
            const int32_t x0 = t[0];
            const int32_t x1 = t[1];
            const int32_t x2 = t[2];
            const int32_t c  = (x1 - xm) / 2;  // truncated toward zero
            const int32_t h  = (x2 - x0) / 2;
            const int32_t w  = x0 - x1;
            const int32_t a  = 2 * w + c + h;
            const int32_t b  = -(c + w) - a;
            // floor(x * f / 2^32), exact: the arithmetic shift rounds down
            const auto mf = [f](int64_t x) { return static_cast<int32_t>((x * f) >> 32); };
            return x0 + mf(int64_t(c) + mf(int64_t(b) + mf(a)));
        }
    };
};

}  // namespace dsp
