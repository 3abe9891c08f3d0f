#include "sys/fnc.h"

#include "support/LogCapture.h"
#include "support/StandInOpener.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

uint64_t manual_ns = 0;
uint64_t read_manual_ns() { return manual_ns; }

class SysClock : public ::testing::Test
{
protected:
    void TearDown() override { sys::set_time_source(nullptr); }
};

TEST_F(SysClock, SplitsNanosecondsIntoSeconds)
{
    sys::set_time_source(&read_manual_ns);
    manual_ns = uint64_t(1) << 32;
    EXPECT_DOUBLE_EQ(4.294967296, sys::get_time_stamp());
    manual_ns = 1500000000;
    EXPECT_DOUBLE_EQ(1.5, sys::get_time_stamp());
}

TEST_F(SysClock, SystemClockNeverGoesBack)
{
    double prev = sys::get_time_stamp();
    EXPECT_GT(prev, 0.0);
    for (int i = 0; i < 1000; ++i)
    {
        const double now = sys::get_time_stamp();
        ASSERT_GE(now, prev);
        prev = now;
    }
}

TEST(SysSleep, SaturatesTheMicrosecondCount)
{
    EXPECT_EQ(0u, sys::conv_sleep_time_to_us(-1.f));
    EXPECT_EQ(0u, sys::conv_sleep_time_to_us(0.f));
    EXPECT_EQ(500000u, sys::conv_sleep_time_to_us(0.5f));
    EXPECT_EQ(4294967295u, sys::conv_sleep_time_to_us(1e10f));
    EXPECT_EQ(0u, sys::conv_sleep_time_to_us(std::nanf("")));
    sys::sleep(-1.f);  // returns at once
    sys::sleep(0.001f);
}

std::vector<std::string> opened_list;
int                      record_url(const char* url_ptr)
{
    opened_list.emplace_back(url_ptr);
    return opened_list.size() == 1 ? 0 : -1;
}

TEST(SysOpenUrl, GoesThroughTheLauncher)
{
    opened_list.clear();
    sys::set_url_opener(&record_url);
    EXPECT_EQ(0, sys::open_url("https://example.invalid/a b?x=1&y=$(z)"));
    EXPECT_EQ(-1, sys::open_url("second"));
    EXPECT_EQ(-50, sys::open_url(nullptr));
    sys::set_url_opener(nullptr);
    ASSERT_EQ(2u, opened_list.size());
    EXPECT_EQ("https://example.invalid/a b?x=1&y=$(z)", opened_list[0]);  // handed over verbatim
}

// The opener starts and open_url returns at once, while the opener still waits (as one that waits
// for the browser does); the address reaches it as one argument, untouched; once it ends, it is
// collected: no zombie of it stays.
TEST(SysOpenUrl, OpenerThatWaitsHoldsNobodyAndIsCollectedOnceEnded)
{
    tvx::test::StandInOpener opener;
    const std::string        url = "https://www.vantrel.example/jump.php?a=1&b=$(x) 'c'";
    ASSERT_EQ(sys::open_url(url.c_str()), 0);
    const pid_t pid = opener.wait_pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(tvx::test::StandInOpener::is_running(pid)) << "open_url waited for the opener";
    EXPECT_EQ(opener.wait_url(), url);
    sys::reap_url_openers();
    EXPECT_TRUE(tvx::test::StandInOpener::is_running(pid));
    opener.release();
    EXPECT_TRUE(tvx::test::StandInOpener::wait_gone(pid));
}

// Without xdg-open anywhere on PATH, open_url says so in the log and answers ENOENT, which the
// setup menu tells the user.
TEST(SysOpenUrl, MissingOpenerIsLoggedAndAnswered)
{
    tvx::test::StandInOpener opener(false);
    tvx::test::LogCapture    log;
    EXPECT_EQ(sys::open_url("https://www.vantrel.example/"), ENOENT);
    int nbr = 0;
    for (const std::string& l : log.get_lines())
    {
        nbr += (l.find("open_url: no program \"xdg-open\" found") != std::string::npos) ? 1 : 0;
    }
    EXPECT_EQ(nbr, 1);
}

TEST(SysPrintSystemError, FitsEveryNumberInItsBuffer)
{
    char buf[sys::PRINT_SYSTEM_ERROR_LEN + 4];
    std::memset(buf, 'Z', sizeof(buf));
    sys::print_system_error(buf, -43);
    EXPECT_STREQ("erreur macintosh numero -43", buf);
    sys::print_system_error(buf, INT32_MIN);
    EXPECT_STREQ("erreur macintosh numero -2147483648", buf);
    EXPECT_EQ('Z', buf[sys::PRINT_SYSTEM_ERROR_LEN]);
    sys::print_debug_msg("nothing happens");
}

}  // namespace
