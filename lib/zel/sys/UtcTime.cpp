/*
 * Converts tick counts to and from C time, calendar dates and the system clock. Each conversion
 * goes through C_TIME_OFFSET, the tick count of the 1970 origin. UTC dates are computed with day
 * arithmetic, local ones through the C library's time zone rules. Dates coming in also pass
 * through UTCDateTime, which limits their range and precision.
 */
#include "zel/sys/UtcTime.h"

#include "zel/sys/MacTimeFnc.h"
#include "zel/util/Date.h"
#include "zel/zdbg/LogCall.h"

#include <time.h>

#include <cerrno>
#include <cmath>
#include <stdexcept>

namespace zel::sys
{

namespace
{

constexpr int64_t TICKS_PER_DAY = 864000000000LL;
constexpr long    DAYS_1970     = 719528;  // 1970-01-01 from 0000-01-01
// First instant a UTCDateTime can hold; its 48-bit seconds outlast every tick count.
constexpr int64_t UTCDT_FIRST = MacTimeFnc::diff_1904_1601;

// Rounds toward minus infinity where C++ division truncates: floor_div(-1, 10) is -1, not 0.
// Instants before 1970 depend on it.
int64_t floor_div(int64_t a, int64_t b) noexcept
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) { --q; }
    return q;
}

// Months and days count from 0, so the day must stay below the month's length. NaN seconds and a
// leap second of 60 are both refused. The month is tested first because it is then passed to
// get_days_per_month().
bool is_valid_date(const util::Date& d) noexcept
{
    const double s = d.get_second();
    return d.get_month() >= 0 && d.get_month() <= 11 && d.get_day() >= 0 &&
           d.get_day() < util::Date::get_days_per_month(d.get_year(), d.get_month()) &&
           d.get_hour() >= 0 && d.get_hour() <= 23 && d.get_minute() >= 0 && d.get_minute() <= 59 &&
           s >= 0 && s < 60;
}

}  // namespace

UtcTime::UtcTime(const util::Date& date, TimeZoneType tz)
{
    if (conv_from_date(date, tz) != 0)
    {
        zdbg::log_write(zdbg::Debugger::Level_ERROR, "ctor(): Cannot construct from date.");
        throw std::runtime_error("zel::sys::UtcTime::UtcTime(): Cannot construct from date.");
    }
}

void UtcTime::conv_from_c_time(long c_time) noexcept
{
    _ticks = int64_t(c_time) * _ticks_per_sec + C_TIME_OFFSET;
}

int UtcTime::conv_to_c_time(long& c_time) const noexcept
{
    if (_ticks < C_TIME_OFFSET) { return Err_NO_C_TIME; }
    const int64_t s = (_ticks - C_TIME_OFFSET) / _ticks_per_sec;
    // The result must fit 32 unsigned bits; on either failure c_time is left unchanged.
    if (s >= 4294967296LL) { return Err_NO_C_TIME; }
    c_time = long(s);
    return 0;
}

void UtcTime::conv_to_date(util::Date& date, TimeZoneType tz) const
{
    const int64_t rel  = _ticks - C_TIME_OFFSET;
    const int64_t secs = floor_div(rel, _ticks_per_sec);
    const double  frac = double(rel - secs * _ticks_per_sec) / double(_ticks_per_sec);
    if (tz == TimeZoneType_UTC)
    {
        // One tick before 1970 gives day -1 and second -1, hence second 86399 of the day: 23:59:59
        // plus the fraction, on 31 December 1969.
        const int64_t days = floor_div(rel, TICKS_PER_DAY);
        const int64_t sod  = secs - days * 86400;
        int           y = 0, m = 0, d = 0;
        util::Date::make_date_w_nbr_days_from_christ(y, m, d, long(days + DAYS_1970));
        date.set(y, m, d, int(sod / 3600), int(sod / 60 % 60), double(sod % 60) + frac);
        return;
    }
    const time_t tt = time_t(secs);
    tm           t{};
    if (localtime_r(&tt, &t) == nullptr)
    {
        zdbg::log_write(zdbg::Debugger::Level_ERROR, "conv_to_date(): Unknown error");
        return;
    }
    // tm counts years from 1900 and days from 1, whereas Date counts days from 0.
    date.set(t.tm_year + 1900, t.tm_mon, t.tm_mday - 1, t.tm_hour, t.tm_min, t.tm_sec + frac);
}

int UtcTime::conv_from_date(const util::Date& date, TimeZoneType tz)
{
    if (!is_valid_date(date)) { return Err_INVALID_DATE; }
    const double whole = std::floor(date.get_second());
    const double frac  = date.get_second() - whole;
    int64_t      secs  = 0;
    if (tz == TimeZoneType_UTC)
    {
        const int64_t days = int64_t(util::Date::compute_nbr_days_from_christ(
                                 date.get_year(), date.get_month(), date.get_day())) -
                             DAYS_1970;
        secs = days * 86400 + date.get_hour() * 3600 + date.get_minute() * 60 + int64_t(whole);
    }
    else
    {
        tm t{};
        t.tm_year      = date.get_year() - 1900;
        t.tm_mon       = date.get_month();
        t.tm_mday      = date.get_day() + 1;
        t.tm_hour      = date.get_hour();
        t.tm_min       = date.get_minute();
        t.tm_sec       = int(whole);
        // A negative value lets mktime() work out whether daylight saving time applies.
        t.tm_isdst     = -1;
        errno          = 0;
        const time_t r = mktime(&t);
        // -1 is also the valid result for the last second before 1970, so errno, cleared
        // beforehand, tells the two apart.
        if (r == time_t(-1) && errno != 0) { return Err_NOT_CONVERTIBLE; }
        secs = int64_t(r);
    }
    const int64_t ticks = secs * _ticks_per_sec +
                          int64_t(std::llround(frac * double(_ticks_per_sec))) + C_TIME_OFFSET;
    // The record's seconds are unsigned, so an instant before 1904 would wrap; this test has to
    // come before the conversion.
    if (ticks < UTCDT_FIRST) { return Err_NOT_CONVERTIBLE; }
    // The instant passes through the file-date record, as file dates do.
    UTCDateTime u;
    UtcTime     t;
    t.set(ticks);
    // Rounds the instant to 1/65536 s: 0.1 s is 1000000 ticks, becomes fraction 6554 and returns
    // as 1000061 ticks.
    MacTimeFnc::UtcTime_to_UTCDateTime(u, t);
    MacTimeFnc::UTCDateTime_to_UtcTime(*this, u);
    return 0;
}

void UtcTime::get_current_time(UtcTime& t)
{
    timespec ts{};
    // On failure t keeps its previous value and the log is the sole sign.
    if (clock_gettime(CLOCK_REALTIME, &ts) != 0)
    {
        zdbg::log_write(zdbg::Debugger::Level_ERROR,
                        "get_current_time(): UCConvertCFAbsoluteTimeToUTCDateTime failed");
        return;
    }
    t.set(int64_t(ts.tv_sec) * _ticks_per_sec + ts.tv_nsec / 100 + C_TIME_OFFSET);
}

}  // namespace zel::sys
