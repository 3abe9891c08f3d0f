#pragma once

namespace zel::sys
{
class UtcTime;
enum TimeZoneType : int;
}  // namespace zel::sys

namespace zel::util
{

// Calendar date and time of day in the proleptic Gregorian calendar (year 0 is a leap year).
// Months and days count from 0. Values are stored unchecked, except by the text constructor.
class Date
{
public:
    static const int         DAYS_PER_MONTH[12];
    static const char* const DAY_NAME_0_LIST[7];  // Monday first
    static const char* const MONTH_NAME_0_LIST[12];
    static constexpr int     TEXT_LEN = 24;  // print() writes this and a NUL

    Date(int year, int month, int day, int hour, int minute, double second) noexcept;
    Date(const sys::UtcTime& t, sys::TimeZoneType tz);
    // "Wed Dec 02 14:05:09 2009"; throws std::runtime_error on a bad field, after an ERROR log.
    explicit Date(const char* txt_ptr);
    Date(const Date& other)            = default;
    Date& operator=(const Date& other) = default;
    virtual ~Date()                    = default;

    void set(int year, int month, int day, int hour, int minute, double second) noexcept;

    int    get_year() const noexcept { return _year; }
    int    get_month() const noexcept { return _month; }
    int    get_day() const noexcept { return _day; }
    int    get_hour() const noexcept { return _hour; }
    int    get_minute() const noexcept { return _minute; }
    double get_second() const noexcept { return _second; }

    static bool is_bissextile_year(int year) noexcept;
    static int  get_days_per_month(int year, int month) noexcept;
    // Days since 0000-01-01 (day 0, a Saturday).
    static int  compute_nbr_days_from_christ(int year, int month, int day) noexcept;
    static int  compute_day_of_the_year(int year, int month, int day) noexcept;
    static void make_date_w_nbr_days_from_christ(int& year, int& month, int& day,
                                                 long nbr_days) noexcept;

    // Seconds from other to this date, positive when this one is later.
    double compute_duration_since(const Date& other) const noexcept;
    void add_time(int years, int months, int days, int hours, int minutes, double seconds) noexcept;
    void print(char* buf_ptr) const noexcept;  // TEXT_LEN characters and a NUL

private:
    int    _year   = 2000;
    int    _month  = 0;
    int    _day    = 0;
    int    _hour   = 0;
    int    _minute = 0;
    double _second = 0;
};

}  // namespace zel::util
