/*
 * Holds an instant as one integer, so comparing, ordering and subtracting instants are plain
 * integer operations with no calendar work. The time zone matters only in the conversions to and
 * from util::Date, which take it as an argument. A default-constructed object is invalid until
 * set(), an assignment or a conversion gives it a tick count.
 */
#pragma once

#include <cstdint>

namespace zel::util
{
class Date;
}

namespace zel::sys
{

enum TimeZoneType : int
{
    TimeZoneType_LOCAL = 0,  // the system's current zone
    TimeZoneType_UTC   = 1
};

// An instant: signed count of 100 ns ticks since 1601-01-01 00:00:00 UTC; -1 means invalid.
class UtcTime
{
public:
    static constexpr int64_t _ticks_per_sec  = 10000000;
    static constexpr int     _reference_year = 1601;
    // The 134774 days between 1601-01-01 and 1970-01-01, times 86400 s, times 10000000 ticks.
    static constexpr int64_t C_TIME_OFFSET   = 116444736000000000LL;  // ticks at 1970-01-01

    enum Err : int
    {
        Err_NO_C_TIME       = -2982,
        Err_INVALID_DATE    = -2983,
        Err_NOT_CONVERTIBLE = -2984
    };

    UtcTime() noexcept                                = default;
    UtcTime(const UtcTime& other) noexcept            = default;
    UtcTime& operator=(const UtcTime& other) noexcept = default;
    explicit UtcTime(long c_time) noexcept { conv_from_c_time(c_time); }
    // Throws std::runtime_error after an ERROR log record when the date cannot be converted.
    UtcTime(const util::Date& date, TimeZoneType tz);

    void      set(long long ticks) noexcept { _ticks = ticks; }
    long long get() const noexcept { return _ticks; }
    // Tests the sign, so every negative count is invalid, not just -1, and instants before 1601
    // cannot be valid.
    bool      is_valid() const noexcept { return _ticks >= 0; }

    void      conv_from_c_time(long c_time) noexcept;
    int       conv_to_c_time(long& c_time) const noexcept;
    // Positive when this instant is the later one. Validity is not checked: an invalid -1 enters
    // the subtraction like any other number.
    long long compute_diff_ticks(const UtcTime& other) const noexcept
    {
        return _ticks - other._ticks;
    }
    double compute_diff_s(const UtcTime& other) const noexcept
    {
        return double(compute_diff_ticks(other)) / 1e7;
    }

    bool operator<(const UtcTime& other) const noexcept { return _ticks < other._ticks; }
    bool operator==(const UtcTime& other) const noexcept { return _ticks == other._ticks; }
    bool operator!=(const UtcTime& other) const noexcept { return _ticks != other._ticks; }

    void conv_to_date(util::Date& date, TimeZoneType tz) const;
    int  conv_from_date(const util::Date& date, TimeZoneType tz);

    static void get_current_time(UtcTime& t);

private:
    long long _ticks = -1;
};

}  // namespace zel::sys
