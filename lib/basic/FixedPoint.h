#pragma once

// Signed 32.32 fixed-point number: value = integer part + fraction / 2^32, held as one 64-bit
// two's-complement integer (fraction in the low word, integer part in the high word).
// Adds, subtracts and shifts act on the 64-bit value; right shifts are arithmetic.

#include <cmath>
#include <cstdint>

namespace basic
{

class FixedPoint
{
public:
    constexpr FixedPoint() noexcept = default;
    constexpr FixedPoint(int32_t int_part, uint32_t frac) noexcept
        : _val(int64_t((uint64_t(uint32_t(int_part)) << 32) | frac))
    {
    }
    explicit FixedPoint(double x) noexcept { set_val(x); }

    static constexpr FixedPoint from_raw(int64_t raw) noexcept
    {
        FixedPoint fp;
        fp._val = raw;
        return fp;
    }

    // Integer part floor(x), fraction (x - floor(x)) * 2^32 truncated and kept within 32 bits.
    // Out-of-range x saturates to the integer range; NaN gives 0.
    void set_val(double x) noexcept
    {
        if (x != x)
        {
            _val = 0;
            return;
        }
        double fl = std::floor(x);
        fl        = (fl < -2147483648.0) ? -2147483648.0 : (fl > 2147483647.0) ? 2147483647.0 : fl;
        double frac = (x - fl) * 4294967296.0;
        frac        = (frac >= 0) ? ((frac > 4294967295.0) ? 4294967295.0 : frac) : 0.0;
        *this       = FixedPoint(int32_t(fl), uint32_t(frac));
    }

    constexpr int32_t  get_int_val() const noexcept { return int32_t(_val >> 32); }
    constexpr uint32_t get_frac_val() const noexcept { return uint32_t(uint64_t(_val)); }
    constexpr int64_t  get_raw() const noexcept { return _val; }
    constexpr void     set_raw(int64_t raw) noexcept { _val = raw; }
    constexpr void   set_int_val(int32_t int_part) noexcept { *this = {int_part, get_frac_val()}; }
    constexpr void   set_frac_val(uint32_t frac) noexcept { *this = {get_int_val(), frac}; }
    constexpr double get_val_dbl() const noexcept
    {
        return double(get_int_val()) + double(get_frac_val()) * (1.0 / 4294967296.0);
    }

    // Wrapping arithmetic on the raw value, as the 64-bit integer unit does it.
    constexpr FixedPoint& operator+=(const FixedPoint& o) noexcept
    {
        _val = int64_t(uint64_t(_val) + uint64_t(o._val));
        return *this;
    }
    constexpr FixedPoint& operator-=(const FixedPoint& o) noexcept
    {
        _val = int64_t(uint64_t(_val) - uint64_t(o._val));
        return *this;
    }
    constexpr FixedPoint& operator<<=(int s) noexcept
    {
        _val = int64_t(uint64_t(_val) << s);
        return *this;
    }
    constexpr FixedPoint& operator>>=(int s) noexcept
    {
        _val >>= s;
        return *this;
    }
    friend constexpr FixedPoint operator+(FixedPoint a, const FixedPoint& b) noexcept
    {
        return a += b;
    }
    friend constexpr FixedPoint operator-(FixedPoint a, const FixedPoint& b) noexcept
    {
        return a -= b;
    }
    friend constexpr FixedPoint operator<<(FixedPoint a, int s) noexcept { return a <<= s; }
    friend constexpr FixedPoint operator>>(FixedPoint a, int s) noexcept { return a >>= s; }
    friend constexpr auto operator<=>(const FixedPoint&, const FixedPoint&) noexcept = default;

private:
    int64_t _val = 0;
};

static_assert(sizeof(FixedPoint) == 8);

}  // namespace basic
