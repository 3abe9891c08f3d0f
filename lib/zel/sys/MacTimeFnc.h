#pragma once

#include "zel/sys/UtcTime.h"

#include <cstdint>

namespace zel::sys
{

// The file-date record of the original platform: a 48-bit count of seconds since
// 1904-01-01 00:00:00 UTC and a 16-bit binary fraction of a second.
struct UTCDateTime
{
    uint16_t highSeconds = 0;
    uint32_t lowSeconds  = 0;
    uint16_t fraction    = 0;
};

class MacTimeFnc
{
public:
    static constexpr int64_t diff_1904_1601 = 95616288000000000LL;  // ticks

    // Fraction f maps to f / 65536 s, so a record survives the round trip unchanged.
    static void UTCDateTime_to_UtcTime(UtcTime& t, const UTCDateTime& u) noexcept;
    // The fraction is rounded to the nearest 1/65536 s.
    static void UtcTime_to_UTCDateTime(UTCDateTime& u, const UtcTime& t) noexcept;
};

}  // namespace zel::sys
