#include "support/ManualClock.h"

#include "pengui/ctrl/AutoRepeat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pengui
{
namespace
{

// Polls every 0.05 s up to end_s and answers the polls that reported an event, in 1/100 s.
std::vector<int> poll_events(AutoRepeat& rep, tvx::test::ManualClock& clock, double end_s)
{
    std::vector<int> hits;
    const double     t0 = clock.now();
    rep.start();
    for (int k = 0; k * 0.05 <= end_s + 1e-9; ++k)
    {
        if (rep.test_event()) { hits.push_back(int(std::lround((clock.now() - t0) * 100))); }
        clock.advance(0.05);
    }
    return hits;
}

TEST(AutoRepeat, DefaultsFireAtOnceThenAfterTheDelayThenEveryPeriod)
{
    tvx::test::ManualClock clock(0.0);
    AutoRepeat             rep;
    // None at 0.25: after the event at 0.2 the last event time is 0.25.
    EXPECT_EQ(poll_events(rep, clock, 0.6), (std::vector<int>{0, 20, 30, 35, 40, 45, 50, 55, 60}));
    EXPECT_TRUE(rep.is_repeating());
}

TEST(AutoRepeat, RestartBeginsWithTheFirstDelayAgain)
{
    tvx::test::ManualClock clock(10.0);
    AutoRepeat             rep(0.5, 0.1);
    poll_events(rep, clock, 1.0);
    EXPECT_EQ(poll_events(rep, clock, 0.8), (std::vector<int>{0, 40, 60, 70, 80}));
}

TEST(AutoRepeat, LatePollCatchesUpWithOneEvent)
{
    tvx::test::ManualClock clock(5.0);
    AutoRepeat             rep;
    rep.start();
    EXPECT_TRUE(rep.test_event());
    clock.advance(3.0);  // sixty periods late
    EXPECT_TRUE(rep.test_event());
    for (int k = 0; k < 10; ++k)  // back in step: one event per period
    {
        clock.advance(0.05);
        EXPECT_TRUE(rep.test_event()) << k;
    }
}

TEST(AutoRepeat, PeriodsOfZeroOrLessNeverHang)
{
    tvx::test::ManualClock clock(1.0);
    const double           cases[][2] = {{0.0, 0.0}, {-1.0, 0.05}, {0.25, -0.5}, {NAN, NAN}};
    for (const auto& c : cases)
    {
        AutoRepeat rep(c[0], c[1]);
        rep.start();
        for (int k = 0; k < 5; ++k)
        {
            rep.test_event();
            clock.advance(0.05);
        }
        clock.advance(100.0);
        rep.test_event();  // returns at all
    }
    AutoRepeat rep;
    rep.set_times(0.0, 0.05);  // no first delay: events follow every period
    rep.start();
    int n = 0;
    for (int k = 0; k < 10; ++k)
    {
        clock.advance(0.05);
        n += rep.test_event() ? 1 : 0;
    }
    EXPECT_EQ(n, 10);
}

}  // namespace
}  // namespace pengui
