/*
 * Checks event loop timers, folder and bundle lookups, and the copy of length-prefixed strings.
 * The timer tests run on a manual clock: the fixture makes read_manual the time source, pump_at
 * moves manual_ns and pumps the loop, and record_fire notes the time in the Fired object given as
 * user pointer. No test waits for real time, so the expected firing times are exact. The folder
 * tests steer the lookup through two environment variables, which their fixture saves first and
 * restores afterwards.
 */
#include "rtas/MacServices.h"

#include "support/TempDir.h"
#include "sys/fnc.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Current time of the manual clock, in nanoseconds. It is global because the time source is a
// plain function without a context argument.
uint64_t manual_ns = 0;
uint64_t read_manual() { return manual_ns; }

struct Fired
{
    std::vector<int64_t> times_ms;
};

void record_fire(EventLoopTimerRef, void* user_ptr)
{
    // The division drops fractions of a millisecond; nothing is lost after pump_at, which sets
    // whole milliseconds.
    static_cast<Fired*>(user_ptr)->times_ms.push_back(int64_t(manual_ns / 1000000));
}

class EventLoopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Zeroed before the source is switched, so time starts at 0 and never shows the value left
        // by the previous test.
        manual_ns = 0;
        sys::set_time_source(&read_manual);
    }
    void TearDown() override
    {
        // The timers hold pointers to locals of the test body, which are gone by now, so the loop
        // is emptied before anything else can pump it.
        _loop.clear();
        sys::set_time_source(nullptr);
    }

    // Pumps at each time of the list, in milliseconds.
    void pump_at(const std::vector<int64_t>& times_ms)
    {
        for (int64_t t : times_ms)
        {
            manual_ns = uint64_t(t) * 1000000u;
            _loop.pump();
        }
    }

    EventLoop _loop;
};

// One timer and its pump schedule. Delays are in seconds, pump and firing times in milliseconds;
// an interval of 0 makes a timer that fires once.
struct TimerCase
{
    const char*          name;
    double               first_delay_s;
    double               interval_s;
    std::vector<int64_t> pumps_ms;
    std::vector<int64_t> fired_ms;
};

class EventLoopTimers : public EventLoopFixture, public ::testing::WithParamInterface<TimerCase>
{
};

TEST_P(EventLoopTimers, FireAtTheirProgrammedTimes)
{
    const TimerCase& c = GetParam();
    Fired            fired;
    ASSERT_NE(_loop.install_timer(c.first_delay_s, c.interval_s, &record_fire, &fired), nullptr);
    pump_at(c.pumps_ms);
    EXPECT_EQ(fired.times_ms, c.fired_ms);
}

// With a first delay of 25 ms and a 10 ms period, the pump at 30 finds nothing due and the one at
// 35 fires. In the missed-period case the pump at 55 stands for the times 10 to 50 but fires once.
// The schedule then stays on its 10 ms grid: 60 is due, 65 is not.
INSTANTIATE_TEST_SUITE_P(
    Rtas, EventLoopTimers,
    ::testing::Values(
        TimerCase{"ImmediateThenPeriodic", 0.0, 0.01, {0, 5, 10, 15, 20, 30}, {0, 10, 20, 30}},
        TimerCase{"FirstDelay", 0.025, 0.01, {0, 10, 20, 25, 30, 35}, {25, 35}},
        TimerCase{"OneShot", 0.01, 0.0, {0, 10, 20, 30}, {10}},
        TimerCase{"MissedPeriodsFireOnce", 0.0, 0.01, {0, 55, 60, 65}, {0, 55, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventLoopFixture, SixtyHertzTimerFiresOncePerTickPeriod)
{
    Fired fired;
    _loop.install_timer(0, 1.0 / 60, &record_fire, &fired);
    // The period comes from the loop's own conversion because 1/60 s is not a whole number of
    // nanoseconds. Multiples of the rounded value fall exactly on the due times, so each of the
    // 600 pumps must fire once; any drift in the loop would make a pump return 0.
    const int64_t tick_ns = EventLoop::seconds_to_ns(1.0 / 60);
    for (int k = 0; k < 600; ++k)
    {
        manual_ns = uint64_t(k * tick_ns);
        EXPECT_EQ(_loop.pump(), 1) << k;
    }
}

TEST_F(EventLoopFixture, RemovedTimerNeverFiresAgain)
{
    Fired             a;
    Fired             b;
    EventLoopTimerRef ta = _loop.install_timer(0, 0.01, &record_fire, &a);
    _loop.install_timer(0, 0.01, &record_fire, &b);
    pump_at({0, 10});
    EXPECT_TRUE(_loop.remove_timer(ta));
    // The handle is no longer known after the first removal, so the second reports false and must
    // leave the other timer alone.
    EXPECT_FALSE(_loop.remove_timer(ta));
    pump_at({20, 30});
    EXPECT_EQ(a.times_ms, (std::vector<int64_t>{0, 10}));
    EXPECT_EQ(b.times_ms, (std::vector<int64_t>{0, 10, 20, 30}));
    EXPECT_EQ(_loop.get_nbr_timers(), 1);
}

// A timer that removes another one, due at the same time, in its callback.
TEST_F(EventLoopFixture, TimerRemovedByAnEarlierCallbackDoesNotFire)
{
    // The callback is a lambda without captures, as a plain function pointer is needed, so all it
    // uses travels through this struct.
    struct Pair
    {
        EventLoop*        loop_ptr;
        EventLoopTimerRef victim;
        Fired             fired;
    };
    Pair p{&_loop, nullptr, {}};
    _loop.install_timer(
        0, 0.01,
        [](EventLoopTimerRef, void* u)
        {
            auto* pp = static_cast<Pair*>(u);
            pp->loop_ptr->remove_timer(pp->victim);
        },
        &p);
    // Installed second, so at time 0 the remover's callback comes first. The handle is stored
    // before the first pump, when the callback reads it. At 10 ms the remover runs again with a
    // handle that is already gone, which remove_timer must accept.
    p.victim = _loop.install_timer(0, 0.01, &record_fire, &p.fired);
    pump_at({0, 10});
    EXPECT_TRUE(p.fired.times_ms.empty());
}

TEST_F(EventLoopFixture, CarbonStyleCallsRefuseBadArguments)
{
    // A non-null junk value, so that the check for null below proves that a refused installation
    // clears the handle.
    EventLoopTimerRef t = reinterpret_cast<EventLoopTimerRef>(1);
    // The three refusals are, in turn, a null loop, a negative first delay and a null callback.
    EXPECT_EQ(InstallEventLoopTimer(nullptr, 0, 1, &record_fire, nullptr, &t), -50);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), -1, 1, &record_fire, nullptr, &t), -50);
    EXPECT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 1, nullptr, nullptr, &t), -50);
    EXPECT_EQ(RemoveEventLoopTimer(nullptr), -50);
    Fired fired;
    ASSERT_EQ(InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0.5, &record_fire, &fired, &t), 0);
    EXPECT_EQ(GetCurrentEventLoop()->pump(), 1);
    // Removed before fired goes out of scope, because the timer holds its address.
    EXPECT_EQ(RemoveEventLoopTimer(t), 0);
    EXPECT_EQ(GetCurrentEventLoop()->get_nbr_timers(), 0);
}

class FolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        save("TVX_LOCAL_LIBRARY");
        save("TVX_LOCAL_PLUGINS");
    }
    void TearDown() override
    {
        // A variable that was not set before is unset again instead of being set to an empty
        // string; the two states are different to getenv.
        for (auto& [name, val] : _saved)
        {
            if (val.has_value()) { ::setenv(name.c_str(), val->c_str(), 1); }
            else { ::unsetenv(name.c_str()); }
        }
    }
    void save(const std::string& name)
    {
        const char* v = std::getenv(name.c_str());
        // The value is copied, since the pointer from getenv may not stay valid once setenv
        // changes the variable.
        _saved.emplace_back(name, v != nullptr ? std::optional<std::string>(v) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
    tvx::test::TempDir                                              _dir;
};

TEST_F(FolderFixture, LocalFoldersComeFromTheFolderMapping)
{
    const std::string lib = _dir.get_path() + "/lib";
    const std::string plg = _dir.get_path() + "/plug";
    // Only the library folder is made at first; the plug-in folder stays missing so that its
    // lookup can fail before it succeeds.
    ASSERT_EQ(::mkdir(lib.c_str(), 0700), 0);
    ::setenv("TVX_LOCAL_LIBRARY", lib.c_str(), 1);
    ::setenv("TVX_LOCAL_PLUGINS", plg.c_str(), 1);
    // Starts with text so that the lookup is seen to replace it, not append to it. A found folder
    // comes back with a trailing slash, and a failed lookup empties the string.
    std::string path = "junk";
    EXPECT_EQ(FindFolder(rtas::LOCAL_DOMAIN, rtas::FOLDER_LIBRARY, path), 0);
    EXPECT_EQ(path, lib + "/");
    // Never created by the lookup.
    EXPECT_EQ(FindFolder(rtas::LOCAL_DOMAIN, rtas::FOLDER_AUDIO_COMPONENT, path),
              rtas::ERR_FOLDER_NOT_FOUND);
    EXPECT_EQ(path, "");
    ASSERT_EQ(::mkdir(plg.c_str(), 0700), 0);
    EXPECT_EQ(FindFolder(rtas::LOCAL_DOMAIN, rtas::FOLDER_AUDIO_COMPONENT, path), 0);
    EXPECT_EQ(path, plg + "/");
    // An unknown domain and an unknown folder type give the same error as a missing folder, even
    // though both mapped folders exist by now.
    EXPECT_EQ(FindFolder(-32763, rtas::FOLDER_LIBRARY, path), rtas::ERR_FOLDER_NOT_FOUND);
    EXPECT_EQ(FindFolder(rtas::LOCAL_DOMAIN, make_os_type("pref"), path),
              rtas::ERR_FOLDER_NOT_FOUND);
}

TEST(CFBundle, AnswersOnlyTheBuildIdentifierAndOnlyInsideABundle)
{
    EXPECT_EQ(CFBundleGetBundleWithIdentifier("org.tessaron.none"), nullptr);
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(nullptr), nullptr);
    rtas::set_bundle_identifier("org.tessaron.tests.Own");
    EXPECT_EQ(CFBundleGetBundleWithIdentifier("org.tessaron.tests.Other"), nullptr);
    // This test program is no bundle: the right identifier still finds none.
    EXPECT_EQ(CFBundleGetBundleWithIdentifier("org.tessaron.tests.Own"), nullptr);
    // The identifier was set through a free function and outlives the test, so it is replaced
    // here.
    rtas::set_bundle_identifier(nullptr);
}

TEST(P2cstrcpy, CopiesInPlaceAndToAnotherBuffer)
{
    // The first byte is the length, 5. There is no terminator, and the X bytes lie beyond the
    // text, so a copy that ignored the length would show them.
    unsigned char p[8] = {5, 'h', 'e', 'l', 'l', 'o', 'X', 'X'};
    char          other[8];
    EXPECT_STREQ(p2cstrcpy(other, p), "hello");
    // In place, the characters move down by one byte and the terminator lands in p[5], where the
    // last letter was; the copy must therefore run from the front.
    EXPECT_STREQ(p2cstrcpy(reinterpret_cast<char*>(p), p), "hello");
    const unsigned char empty[1] = {0};
    // The buffer still holds the earlier text, so a length of 0 must still write a terminator at
    // the start.
    EXPECT_STREQ(p2cstrcpy(other, empty), "");
}

}  // namespace
