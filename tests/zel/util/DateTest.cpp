/*
 * Checks a calendar date class: conversion to and from a day count, leap years, adding time with
 * carry, durations, and a fixed 24-character text form that is both printed and parsed. Months and
 * days are counted from 0 in the numeric interface but from 1 in the text, so Date(2009, 11, 1,
 * ...) prints as Dec 02. Parsing failures must leave one log record and throw.
 */
#include "zel/util/Date.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

using zel::util::Date;

TEST(Date, DayCountsOfReferenceDates)
{
    // Day 0 is the first day of year 0, which is a leap year: year 1 therefore starts at 366,
    // while year -1 starts at -365.
    EXPECT_EQ(Date::compute_nbr_days_from_christ(0, 0, 0), 0);
    EXPECT_EQ(Date::compute_nbr_days_from_christ(-1, 0, 0), -365);
    EXPECT_EQ(Date::compute_nbr_days_from_christ(1, 0, 0), 366);
    EXPECT_EQ(Date::compute_nbr_days_from_christ(1601, 0, 0), 584754);
    EXPECT_EQ(Date::compute_nbr_days_from_christ(1904, 0, 0), 695421);
    EXPECT_EQ(Date::compute_nbr_days_from_christ(1970, 0, 0), 719528);
    // Day of the year also counts from 0: 31 days of January plus 29 of February put 1 March 2004
    // at 60.
    EXPECT_EQ(Date::compute_day_of_the_year(2004, 2, 0), 60);
}

TEST(Date, DayCountInverseOverAWideRange)
{
    // The range runs from before year -800 to after year 3200, so it crosses year 0 and covers
    // more than ten 400-year cycles of 146097 days. ASSERT stops at the first mismatch instead of
    // reporting one for every later day.
    for (long n = -300000; n <= 1200000; ++n)
    {
        int y = 0, m = 0, d = 0;
        Date::make_date_w_nbr_days_from_christ(y, m, d, n);
        ASSERT_GE(m, 0);
        ASSERT_LE(m, 11);
        ASSERT_GE(d, 0);
        ASSERT_LT(d, Date::get_days_per_month(y, m));
        ASSERT_EQ(Date::compute_nbr_days_from_christ(y, m, d), n) << y << "-" << m << "-" << d;
    }
}

TEST(Date, LeapYears)
{
    EXPECT_EQ(Date::get_days_per_month(2000, 1), 29);
    EXPECT_EQ(Date::get_days_per_month(2004, 1), 29);
    EXPECT_EQ(Date::get_days_per_month(1900, 1), 28);
    EXPECT_EQ(Date::get_days_per_month(2100, 1), 28);
    // Negative years follow the same divisibility rule as positive ones: -100 is a century not
    // divisible by 400, whereas -400 is.
    EXPECT_TRUE(Date::is_bissextile_year(-4));
    EXPECT_TRUE(Date::is_bissextile_year(-400));
    EXPECT_FALSE(Date::is_bissextile_year(-100));
    EXPECT_TRUE(Date::is_bissextile_year(0));
}

struct AddCase
{
    const char* name;
    Date        start;
    int         months;
    int         hours;
    double      seconds;
    Date        expected;
};

class DateAdd : public ::testing::TestWithParam<AddCase>
{
};

TEST_P(DateAdd, CarriesIntoLargerUnits)
{
    Date d = GetParam().start;
    d.add_time(0, GetParam().months, 0, GetParam().hours, 0, GetParam().seconds);
    const Date& e = GetParam().expected;
    EXPECT_EQ(d.get_year(), e.get_year());
    EXPECT_EQ(d.get_month(), e.get_month());
    EXPECT_EQ(d.get_day(), e.get_day());
    EXPECT_EQ(d.get_hour(), e.get_hour());
    EXPECT_EQ(d.get_minute(), e.get_minute());
    EXPECT_EQ(d.get_second(), e.get_second());
}

// A day beyond the end of the new month spills into the next one instead of being clamped. Index
// 30 in January 2009 moves to February, which has 28 days, and leaves index 2 in March; with 29
// days in 2008 it leaves index 1. Going back 14 months from index 1 gives -13, which is index 11
// two years earlier.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DateAdd,
    ::testing::Values(AddCase{"MonthOverflowsIntoMarch", Date(2009, 0, 30, 0, 0, 0), 1, 0, 0,
                              Date(2009, 2, 2, 0, 0, 0)},
                      AddCase{"LeapYearMonthOverflow", Date(2008, 0, 30, 0, 0, 0), 1, 0, 0,
                              Date(2008, 2, 1, 0, 0, 0)},
                      AddCase{"NegativeSecond", Date(2009, 5, 9, 10, 0, 0), 0, 0, -0.5,
                              Date(2009, 5, 9, 9, 59, 59.5)},
                      AddCase{"HourIntoNextDay", Date(2009, 11, 30, 23, 30, 0), 0, 1, 0,
                              Date(2010, 0, 0, 0, 30, 0)},
                      AddCase{"MonthsBackwards", Date(2009, 1, 3, 0, 0, 0), -14, 0, 0,
                              Date(2007, 11, 3, 0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Date, DurationIgnoresZones)
{
    const Date a(2009, 11, 1, 14, 5, 9.75);
    const Date b(2009, 10, 29, 13, 0, 0);
    // Exact comparison of doubles works here because 9.75 has an exact binary form.
    EXPECT_EQ(a.compute_duration_since(b), 2 * 86400 + 3600 + 5 * 60 + 9.75);
    EXPECT_EQ(b.compute_duration_since(a), -(2 * 86400 + 3600 + 5 * 60 + 9.75));
}

TEST(Date, PrintsTheFixedTextForm)
{
    char buf[Date::TEXT_LEN + 1];
    // Seconds are cut, not rounded: 9.75 prints as 09.
    Date(2009, 11, 1, 14, 5, 9.75).print(buf);
    EXPECT_STREQ(buf, "Wed Dec 02 14:05:09 2009");
    Date(12345, 0, 0, 0, 0, 0).print(buf);
    // The year field starts at offset 20 and holds four digits, so 12345 keeps just its last four
    // and the text length stays fixed.
    EXPECT_EQ(std::string(buf).substr(20), "2345");
    Date(1970, 0, 0, 0, 0, 0).print(buf);
    EXPECT_STREQ(buf, "Thu Jan 01 00:00:00 1970");
}

TEST(Date, ParsesWhatItPrints)
{
    const Date d("Wed Dec 02 14:05:09 2009");
    EXPECT_EQ(d.get_year(), 2009);
    EXPECT_EQ(d.get_month(), 11);
    EXPECT_EQ(d.get_day(), 1);
    EXPECT_EQ(d.get_hour(), 14);
    EXPECT_EQ(d.get_minute(), 5);
    EXPECT_EQ(d.get_second(), 9.0);
    EXPECT_EQ(Date("Sat Jan 01 00:00:00 0000").get_year(), 0);
}

struct BadText
{
    const char* name;
    const char* text;
    const char* log_text;
    const char* exc_text;
};

class DateBadText : public ::testing::TestWithParam<BadText>
{
};

TEST_P(DateBadText, LogsAndThrowsForTheFirstBadField)
{
    // The capture must exist before the constructor runs, or the record written ahead of the
    // exception would be missed.
    tvx::test::LogCapture cap;
    try
    {
        Date d(GetParam().text);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), GetParam().exc_text);
    }
    EXPECT_EQ(cap.count("ERROR", GetParam().log_text), 1);
}

// A day must have two digits, and its limit depends on month and year, as 29 February 1900 shows.
// ShortText lacks the time as well as the year, yet the year is what gets reported, so the order
// of the checks is part of the expected result.
INSTANTIATE_TEST_SUITE_P(
    Calendar, DateBadText,
    ::testing::Values(BadText{"SpacePaddedDay", "Wed Dec  2 14:05:09 2009", "ctor(): Invalid day",
                              "zel::sys::Date::Date(): Invalid day."},
                      BadText{"Year4001", "Wed Dec 02 14:05:09 4001", "Invalid year",
                              "zel::sys::Date::Date(): Invalid year."},
                      BadText{"LowerCaseMonth", "Wed dec 02 14:05:09 2009", "ctor(): Invalid month",
                              "zel::sys::Date::Date(): Invalid month."},
                      BadText{"February29Of1900", "Thu Feb 29 00:00:00 1900", "ctor(): Invalid day",
                              "zel::sys::Date::Date(): Invalid day."},
                      BadText{"Hour24", "Wed Dec 02 24:05:09 2009", "ctor(): Invalid hour",
                              "zel::sys::Date::Date(): Invalid hour."},
                      BadText{"Minute60", "Wed Dec 02 14:60:09 2009", "ctor(): Invalid minute",
                              "zel::sys::Date::Date(): Invalid minute."},
                      BadText{"Second60", "Wed Dec 02 14:05:60 2009", "ctor(): Invalid second",
                              "zel::sys::Date::Date(): Invalid second."},
                      BadText{"ShortText", "Wed Dec 02", "Invalid year",
                              "zel::sys::Date::Date(): Invalid year."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
