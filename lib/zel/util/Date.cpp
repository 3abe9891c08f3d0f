/*
 * Does calendar arithmetic by turning a date into a running day number and back.
 * compute_nbr_days_from_christ() and make_date_w_nbr_days_from_christ() are the two directions;
 * durations, additions and the weekday in print() build on them. Months and days count from 0
 * throughout, and only the text form shifts the day by one. The text constructor reads the fixed
 * columns that print() writes.
 */
#include "zel/util/Date.h"

#include "zel/sys/UtcTime.h"
#include "zel/zdbg/LogCall.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace zel::util
{

const int         Date::DAYS_PER_MONTH[12]    = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const char* const Date::DAY_NAME_0_LIST[7]    = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const Date::MONTH_NAME_0_LIST[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace
{

// Rounds towards minus infinity, where plain division rounds towards zero. add_time() needs this
// for borrowing: -1 hour gives floor_div(-1, 24) = -1, so the hour becomes 23 and one day is taken
// off.
long floor_div(long a, long b) noexcept
{
    long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) { --q; }
    return q;
}

// Days in the months before the given one; 0 for a negative month, the whole year from 12 upwards.
int month_sum(int year, int month) noexcept
{
    int n = 0;
    for (int m = 0; m < month && m < 12; ++m) { n += Date::get_days_per_month(year, m); }
    return n;
}

// Number at fixed positions: the sum of (character - '0') times its decimal weight.
int read_number(const char* txt_ptr, int pos, int len) noexcept
{
    int n = 0;
    for (int i = 0; i < len; ++i) { n = n * 10 + (txt_ptr[pos + i] - '0'); }
    return n;
}

[[noreturn]] void fail(const char* log_txt_ptr, const char* exc_txt_ptr)
{
    zdbg::log_write(zdbg::Debugger::Level_ERROR, "%1%", log_txt_ptr);
    throw std::runtime_error(exc_txt_ptr);
}

}  // namespace

Date::Date(int year, int month, int day, int hour, int minute, double second) noexcept
{
    set(year, month, day, hour, minute, second);
}

Date::Date(const sys::UtcTime& t, sys::TimeZoneType tz) { t.conv_to_date(*this, tz); }

// Fields are taken by column, so the weekday name and the separators are not looked at, nor is
// anything after column 24.
Date::Date(const char* txt_ptr)
{
    // Fields before the end of a short text would be read past it.
    if (txt_ptr == nullptr || ::strnlen(txt_ptr, TEXT_LEN) < size_t(TEXT_LEN))
    {
        fail("Invalid year", "zel::sys::Date::Date(): Invalid year.");
    }
    // The year and month come before the day because the upper limit of the day depends on both:
    // 29 February passes only in a leap year.
    _year = read_number(txt_ptr, 20, 4);
    if (_year < -4000 || _year > 4000)
    {
        fail("Invalid year", "zel::sys::Date::Date(): Invalid year.");
    }
    _month = -1;
    for (int m = 0; m < 12; ++m)
    {
        if (std::strncmp(txt_ptr + 4, MONTH_NAME_0_LIST[m], 3) == 0) { _month = m; }
    }
    if (_month < 0) { fail("ctor(): Invalid month", "zel::sys::Date::Date(): Invalid month."); }
    _day = read_number(txt_ptr, 8, 2) - 1;
    if (_day < 0 || _day >= get_days_per_month(_year, _month))
    {
        fail("ctor(): Invalid day", "zel::sys::Date::Date(): Invalid day.");
    }
    _hour = read_number(txt_ptr, 11, 2);
    if (_hour < 0 || _hour > 23)
    {
        fail("ctor(): Invalid hour", "zel::sys::Date::Date(): Invalid hour.");
    }
    _minute = read_number(txt_ptr, 14, 2);
    if (_minute < 0 || _minute > 59)
    {
        fail("ctor(): Invalid minute", "zel::sys::Date::Date(): Invalid minute.");
    }
    const int sec = read_number(txt_ptr, 17, 2);
    if (sec < 0 || sec > 59)
    {
        fail("ctor(): Invalid second", "zel::sys::Date::Date(): Invalid second.");
    }
    _second = sec;
}

void Date::set(int year, int month, int day, int hour, int minute, double second) noexcept
{
    _year   = year;
    _month  = month;
    _day    = day;
    _hour   = hour;
    _minute = minute;
    _second = second;
}

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool Date::is_bissextile_year(int year) noexcept
{
    if (year % 100 != 0) { return year % 4 == 0; }
    return year % 400 == 0;
}

// A month outside 0 to 11 has no days, which also keeps the table index in range.
int Date::get_days_per_month(int year, int month) noexcept
{
    if (month < 0 || month > 11) { return 0; }
    return (month == 1 && is_bissextile_year(year)) ? 29 : DAYS_PER_MONTH[month];
}

int Date::compute_nbr_days_from_christ(int year, int month, int day) noexcept
{
    const double y = year;
    // The three rounded terms count the leap years before this one. Rounding up is what includes
    // year 0: for year 1 they give 1 - 1 + 1 = 1, so it starts at day 365 + 1 = 366. Division in
    // double with ceil() also holds for negative years.
    const int    n =
        365 * year + int(std::ceil(y / 4)) - int(std::ceil(y / 100)) + int(std::ceil(y / 400));
    return n + month_sum(year, month) + day;
}

// Counts from 0: 1 March of a leap year is 31 + 29 + 0 = 60.
int Date::compute_day_of_the_year(int year, int month, int day) noexcept
{
    return month_sum(year, month) + day;
}

// Peels off blocks of 400, 100, 4 and 1 years, then months. The corrections exist because blocks
// of one kind differ in length. Day 366 passes the first three steps unchanged, then q1 = (366 -
// 1) / 365 = 1 and e = 1 leave r = 0, which is 1 January of year 1.
void Date::make_date_w_nbr_days_from_christ(int& year, int& month, int& day, long nbr_days) noexcept
{
    // Rounding down keeps r between 0 and 146096 for negative day numbers too.
    const long q400 = long(std::floor(double(nbr_days) / 146097.0));
    long       r    = nbr_days - 146097 * q400;
    // The first century of a 400-year block has 36525 days and the others 36524; the - 1 here and
    // c below absorb the extra day.
    const long q100 = (r - 1) / 36524;
    const long c    = (q100 > 0) ? 1 : 0;
    r -= c + 36524 * q100;
    // In the later centuries the first four-year group has no leap day and lasts 1460 days. Adding
    // c lines the groups up with 1461, and c & g gives that day back once the first group is
    // passed.
    const long q4 = (r + c) / 1461;
    const long g  = (q4 > 0) ? 1 : 0;
    r -= 1461 * q4 - (c & g);
    // 1 when the four-year group opens with a leap year; e then removes its 366th day if that year
    // is already over.
    const long l  = (q100 <= 0 || q4 != 0) ? 1 : 0;
    const long q1 = (r - l) / 365;
    const long e  = ((g == 1 || q100 == 0) && q1 > 0) ? 1 : 0;
    r -= 365 * q1 + e;
    year  = int(400 * q400 + 100 * q100 + 4 * q4 + q1);
    month = 0;
    while (month < 11 && r - get_days_per_month(year, month) >= 0)
    {
        r -= get_days_per_month(year, month);
        ++month;
    }
    day = int(r);
}

// Each field difference may be negative; the sum evens out. From 23:00 to midnight of the next day
// gives 86400 - 23 * 3600 = 3600.
double Date::compute_duration_since(const Date& other) const noexcept
{
    const long n  = compute_nbr_days_from_christ(_year, _month, 0) + _day;
    const long no = compute_nbr_days_from_christ(other._year, other._month, 0) + other._day;
    return 86400.0 * double(n - no) + 3600.0 * (_hour - other._hour) +
           60.0 * (_minute - other._minute) + (_second - other._second);
}

// Carries run from seconds up to days, then from months to years, so each unit is in range before
// the next uses it. The day number comes last and settles the days. Adding one month to 31 January
// 2001 gives day index 30 of February, which comes out as 3 March.
void Date::add_time(int years, int months, int days, int hours, int minutes,
                    double seconds) noexcept
{
    _hour += hours;
    _minute += minutes;
    _second += seconds;
    if (_second < 0 || _second >= 60)
    {
        const double q = std::floor(_second / 60);
        _second -= 60 * q;
        _minute += int(q);
    }
    if (_minute < 0 || _minute > 59)
    {
        const long q = floor_div(_minute, 60);
        _minute -= int(60 * q);
        _hour += int(q);
    }
    if (_hour < 0 || _hour > 23)
    {
        const long q = floor_div(_hour, 24);
        _hour -= int(24 * q);
        days += int(q);
    }
    _year += years;
    _month += months;
    if (_month < 0 || _month > 11)
    {
        const long q = floor_div(_month, 12);
        _month -= int(12 * q);
        _year += int(q);
    }
    const long n = long(compute_nbr_days_from_christ(_year, _month, 0)) + _day + days;
    make_date_w_nbr_days_from_christ(_year, _month, _day, n);
}

void Date::print(char* buf_ptr) const noexcept
{
    const long n    = compute_nbr_days_from_christ(_year, _month, _day);
    // Day 0 is a Saturday, index 5 in the Monday-first list, hence the + 5. The second modulo
    // keeps the index between 0 and 6 for negative day numbers. For 2 December 2009, n = 734108
    // and the result is 2, "Wed".
    const long wd   = ((n + 5) % 7 + 7) % 7;
    const int  mon  = (_month >= 0 && _month < 12) ? _month : 0;
    // Writes two digits whatever the value, so unchecked fields cannot shift the columns or
    // overrun the buffer.
    auto       put2 = [](char* p, long v)
    {
        v    = ((v % 100) + 100) % 100;
        p[0] = char('0' + v / 10);
        p[1] = char('0' + v % 10);
    };
    std::memcpy(buf_ptr, DAY_NAME_0_LIST[wd], 3);
    buf_ptr[3] = ' ';
    std::memcpy(buf_ptr + 4, MONTH_NAME_0_LIST[mon], 3);
    buf_ptr[7] = ' ';
    put2(buf_ptr + 8, _day + 1);
    buf_ptr[10] = ' ';
    put2(buf_ptr + 11, _hour);
    buf_ptr[13] = ':';
    put2(buf_ptr + 14, _minute);
    buf_ptr[16] = ':';
    put2(buf_ptr + 17, long(std::floor(_second)));
    buf_ptr[19]  = ' ';
    const long y = ((long(_year) % 10000) + 10000) % 10000;
    put2(buf_ptr + 20, y / 100);
    put2(buf_ptr + 22, y % 100);
    buf_ptr[24] = '\0';
}

}  // namespace zel::util
