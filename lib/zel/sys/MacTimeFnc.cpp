/*
 * Converts between signed 100 ns ticks and the 1904-based seconds record by shifting the origin
 * and rescaling the fraction.
 */
#include "zel/sys/MacTimeFnc.h"

namespace zel::sys
{

void MacTimeFnc::UTCDateTime_to_UtcTime(UtcTime& t, const UTCDateTime& u) noexcept
{
    const int64_t s    = (int64_t(u.highSeconds) << 32) + int64_t(u.lowSeconds);
    const int64_t frac = int64_t((uint64_t(u.fraction) * 10000000u) / 65536u);
    t.set(s * 10000000 + frac + diff_1904_1601);
}

void MacTimeFnc::UtcTime_to_UTCDateTime(UTCDateTime& u, const UtcTime& t) noexcept
{
    const int64_t tt = t.get() - diff_1904_1601;
    int64_t       s  = tt / 10000000;
    int64_t       r  = tt % 10000000;
    // Division truncates toward zero, so a negative remainder borrows a second: -1 tick becomes
    // second -1 plus 9999999 ticks.
    if (r < 0)
    {
        r += 10000000;
        --s;
    }
    int64_t f = (r * 65536 + 5000000) / 10000000;
    // 9999999 ticks round up to 65536, which 16 bits cannot hold, so a second is carried.
    if (f >= 65536)
    {
        f -= 65536;
        ++s;
    }
    u.highSeconds = uint16_t(uint64_t(s) >> 32);
    u.lowSeconds  = uint32_t(uint64_t(s));
    u.fraction    = uint16_t(f);
}

}  // namespace zel::sys
