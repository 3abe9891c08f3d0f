/*
 * Checks UtcTime, a count of 100 ns ticks since 1601, and its conversions to C time, to Mac date
 * records and to calendar dates. Conversions report failure through a negative code and leave
 * their output alone, whereas the constructor taking a date logs and throws. Conversions to or
 * from local time depend on the process time zone, so those tests run inside a fixture that fixes
 * it.
 */
#include "zel/sys/UtcTime.h"
#include "zel/sys/MacTimeFnc.h"
#include "zel/util/Date.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

namespace
{

using zel::sys::MacTimeFnc;
using zel::sys::UTCDateTime;
using zel::sys::UtcTime;
using zel::util::Date;

TEST(UtcTime, CTimeConversions)
{
    EXPECT_FALSE(UtcTime().is_valid());
    const UtcTime epoch(0L);
    // 1970 begins 11644473600 s after 1601, times 10^7 ticks per second.
    EXPECT_EQ(epoch.get(), 116444736000000000LL);
    long c = -7;
    EXPECT_EQ(epoch.conv_to_c_time(c), 0);
    EXPECT_EQ(c, 0);
    // The -7 is a marker that shows whether a failed conversion wrote to its output.
    c = -7;
    EXPECT_EQ(UtcTime().conv_to_c_time(c), -2982);
    EXPECT_EQ(c, -7);
    UtcTime late;
    // 2^32 seconds after 1970, the first value past an unsigned 32-bit count. It is refused even
    // where long is wider.
    late.set(116444736000000000LL + 4294967296LL * 10000000);
    EXPECT_EQ(late.conv_to_c_time(c), -2982);
}

TEST(UtcTime, DifferencesAndOrder)
{
    UtcTime a, b;
    a.set(1000);
    b.set(15001000);
    EXPECT_EQ(b.compute_diff_s(a), 1.5);
    EXPECT_EQ(b.compute_diff_ticks(a), 15000000);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == b);
}

TEST(MacTimeFnc, FractionOfOneUnitIsOneSixtyFiveThousandFiveHundredThirtySixth)
{
    UTCDateTime u;
    u.lowSeconds = 100;
    UtcTime t0, t1;
    MacTimeFnc::UTCDateTime_to_UtcTime(t0, u);
    u.fraction = 65535;
    MacTimeFnc::UTCDateTime_to_UtcTime(t1, u);
    EXPECT_EQ(t1.get() - t0.get(), 9999847);  // 65535 / 65536 s, below one second
    EXPECT_EQ(t0.get(), 100 * 10000000LL + MacTimeFnc::diff_1904_1601);
}

TEST(MacTimeFnc, RecordsSurviveTheRoundTrip)
{
    // One fraction unit is about 152.6 ticks, so the way back has to round. For f = 7 the tick
    // count is 1068, which converts back to 6.9993 units and would become 6 if cut.
    for (uint32_t f = 0; f < 65536; f += 7)
    {
        UTCDateTime u;
        u.highSeconds = 3;
        // Close to the top of the low word, so a mistake in joining the two words of seconds would
        // show.
        u.lowSeconds  = 0xFFFFFFF0u;
        u.fraction    = uint16_t(f);
        UtcTime t;
        MacTimeFnc::UTCDateTime_to_UtcTime(t, u);
        UTCDateTime back;
        MacTimeFnc::UtcTime_to_UTCDateTime(back, t);
        ASSERT_EQ(back.highSeconds, 3);
        ASSERT_EQ(back.lowSeconds, 0xFFFFFFF0u);
        ASSERT_EQ(back.fraction, f);
    }
}

// Runs a test body under a fixed time zone, then restores the previous one.
class FixedZone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // An unset variable and an empty one are different settings, so the flag is kept apart
        // from the text.
        _had_tz        = (tz != nullptr);
        if (_had_tz) { _old_tz = tz; }
        // One hour ahead of UTC in winter and two in summer, with the rule spelled out so that no
        // installed zone data is needed.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // Makes the C library take up the changed variable.
        tzset();
    }
    void TearDown() override
    {
        if (_had_tz) { setenv("TZ", _old_tz.c_str(), 1); }
        else { unsetenv("TZ"); }
        tzset();
    }

    bool        _had_tz = false;
    std::string _old_tz;
};

TEST_F(FixedZone, DateConversionsInUtcAndLocalZone)
{
    // Months and days count from zero: this is 2 December 2009, 14:05:09.75. The C time below
    // drops the fraction, while the date read back keeps it.
    const Date d(2009, 11, 1, 14, 5, 9.75);
    UtcTime    u;
    ASSERT_EQ(u.conv_from_date(d, zel::sys::TimeZoneType_UTC), 0);
    long c = 0;
    ASSERT_EQ(u.conv_to_c_time(c), 0);
    EXPECT_EQ(c, 1259762709L);
    Date back(2000, 0, 0, 0, 0, 0);
    u.conv_to_date(back, zel::sys::TimeZoneType_LOCAL);  // winter: one hour ahead
    EXPECT_EQ(back.get_hour(), 15);
    EXPECT_EQ(back.get_minute(), 5);
    EXPECT_EQ(back.get_second(), 9.75);

    // 15 July, when local time is two hours ahead: noon becomes 10:00 UTC.
    const Date summer(2009, 6, 14, 12, 0, 0);
    UtcTime    local(summer, zel::sys::TimeZoneType_LOCAL);
    const Date in_utc(local, zel::sys::TimeZoneType_UTC);
    EXPECT_EQ(in_utc.get_hour(), 10);
    EXPECT_EQ(in_utc.get_day(), 14);
}

TEST(UtcTime, InvalidOrUnrepresentableDatesAreRefused)
{
    UtcTime u;
    u.set(42);
    // 29 February 2009 does not exist. The next row fails on its 60 seconds. The year 1800 is a
    // proper date but can't be represented, hence the different code.
    EXPECT_EQ(u.conv_from_date(Date(2009, 1, 28, 0, 0, 0), zel::sys::TimeZoneType_UTC), -2983);
    EXPECT_EQ(u.conv_from_date(Date(2009, 0, 0, 0, 0, 60.0), zel::sys::TimeZoneType_UTC), -2983);
    EXPECT_EQ(u.conv_from_date(Date(1800, 0, 0, 0, 0, 0), zel::sys::TimeZoneType_UTC), -2984);
    EXPECT_EQ(u.get(), 42);

    tvx::test::LogCapture cap;
    try
    {
        // Month 12 is one past December, which is 11.
        UtcTime bad(Date(2009, 12, 0, 0, 0, 0), zel::sys::TimeZoneType_UTC);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "zel::sys::UtcTime::UtcTime(): Cannot construct from date.");
    }
    EXPECT_EQ(cap.count("ERROR", "ctor(): Cannot construct from date."), 1);
}

TEST(UtcTime, CurrentTimeIsAfter2020)
{
    UtcTime now;
    UtcTime::get_current_time(now);
    long c = 0;
    ASSERT_EQ(now.conv_to_c_time(c), 0);
    EXPECT_GT(c, 1577836800L);
}

}  // namespace
