/*
 * Checks how writers of different priority share parameters. get grants a write when its priority
 * is at least the holder's or the last claim is older than the time to live, and then records
 * priority and time; is_free applies the same test without recording, and a release with the
 * holder's priority resets the holder to 0. Timed scenarios run as parameterised cases, and the
 * other tests look at single entries, resizing, the replaceable clock and writes from several
 * threads.
 */
#include "mppi/param/ParamPriorityList.h"
#include "sys/fnc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{

// One write attempt of a scenario: at time t (s), priority p asks with is_free or get.
struct Step
{
    double t;
    int    prio;
    bool   claim;     // get (true) or is_free (false)
    bool   expected;  // granted
};

// The steps of a case run in order on one list, so each result depends on the grants before it.
struct PriorityCase
{
    const char*       name;
    std::vector<Step> steps;
};

class ParamPriorityScenario : public ::testing::TestWithParam<PriorityCase>
{
};

TEST_P(ParamPriorityScenario, GrantsAsTheRuleSays)
{
    mppi::ParamPriorityList list;
    list.set_nbr_param(3);
    int nbr = 0;
    for (const Step& s : GetParam().steps)
    {
        const bool granted = s.claim ? list.get(1, s.t, s.prio) : list.is_free(1, s.t, s.prio);
        EXPECT_EQ(granted, s.expected)
            << "step " << nbr << " at " << s.t << " s, priority " << s.prio;
        ++nbr;
    }
}

// The lambda turns each case name into the test's suffix, which GoogleTest requires to be unique
// and free of spaces and punctuation. In the busy case, 1.75 would be past 1.0 + 0.5 if the grant
// at 1.375 had not renewed the claim; the last renewal at 1.875 holds up to and including 2.375.
INSTANTIATE_TEST_SUITE_P(
    Mppi, ParamPriorityScenario,
    ::testing::Values(
        // At exactly claim time + 0.5 s the claim still protects (strict comparison).
        PriorityCase{"LowerWriterWaitsForExpiry",
                     {{10.0, 100, true, true},
                      {10.1, 99, true, false},
                      {10.5, 99, true, false},
                      {10.5000001, 99, true, true},
                      {10.6, 100, true, true}}},
        // Every grant renews the claim, so a busy 180 keeps 140 out.
        PriorityCase{"BusyHigherWriterKeepsLowerOut",
                     {{1.0, 180, true, true},
                      {1.25, 140, true, false},
                      {1.375, 180, true, true},
                      {1.75, 140, true, false},
                      {1.875, 180, true, true},
                      {2.25, 140, true, false},
                      {2.375, 140, true, false},
                      {2.4, 140, true, true}}},
        PriorityCase{"EqualPrioritiesShare",
                     {{0.0, 125, true, true}, {0.01, 125, true, true}, {0.02, 125, true, true}}},
        // is_free asks without claiming: a later lower writer is not locked out by it.
        PriorityCase{"IsFreeDoesNotClaim",
                     {{0.0, 200, false, true}, {0.1, 100, true, true}, {0.2, 100, false, true}}},
        // A fresh entry grants any priority at once, time 0 included.
        PriorityCase{"FreshEntryGrantsAtOnce", {{0.0, 0, true, true}, {0.0, 1, true, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParamPriorityList, ExpiredTakeOverLowersHolder)
{
    mppi::ParamPriorityList list;
    list.set_nbr_param(1);
    ASSERT_TRUE(list.get(0, 0.0, 100));
    // 0.6 is past 0.0 + 0.5, so the lower priority takes over and the entry now protects 99 until
    // 1.1; that is why 98 fails at 0.7.
    ASSERT_TRUE(list.get(0, 0.6, 99));
    EXPECT_EQ(list.use_entry(0).get_holder_priority(), 99);
    EXPECT_EQ(list.use_entry(0).get_claim_time(), 0.6);
    EXPECT_FALSE(list.get(0, 0.7, 98));
}

TEST(ParamPriorityList, ReleaseOnlyByHolderPriority)
{
    mppi::ParamPriorityList list;
    list.set_nbr_param(2);
    ASSERT_TRUE(list.get(0, 5.0, 180));
    // A release with another priority changes nothing: at 5.1 the claim of 180 still stands. After
    // the matching release, 100 gets in well before 5.5.
    list.release(0, 140);
    EXPECT_FALSE(list.is_free(0, 5.1, 100));
    list.release(0, 180);
    EXPECT_TRUE(list.get(0, 5.1, 100));
    EXPECT_EQ(list.use_entry(0).get_claim_time(), 5.1);
}

TEST(ParamPriorityList, ReleaseKeepsClaimTime)
{
    mppi::ParamPriorityList list;
    list.set_nbr_param(1);
    ASSERT_TRUE(list.get(0, 3.0, 180));
    // Freeing works through the priority, not the time: with holder 0, a writer of priority 0 or
    // more passes the comparison however recent the claim is.
    list.release(0, 180);
    EXPECT_EQ(list.use_entry(0).get_claim_time(), 3.0);
    EXPECT_EQ(list.use_entry(0).get_holder_priority(), 0);
}

TEST(ParamPriorityList, ReleaseAllFreesEveryEntry)
{
    mppi::ParamPriorityList list;
    list.set_nbr_param(4);
    for (int i = 0; i < 4; ++i) { ASSERT_TRUE(list.get(i, 1.0, 200)); }
    list.release_all();
    for (int i = 0; i < 4; ++i) { EXPECT_TRUE(list.get(i, 1.1, 100)); }
}

TEST(ParamPriorityList, ResizeKeepsExistingEntries)
{
    mppi::ParamPriorityList list;
    list.set_nbr_param(10);
    for (int i = 0; i < 10; ++i) { ASSERT_TRUE(list.get(i, 2.0, 150 + i)); }
    list.set_nbr_param(20);
    ASSERT_EQ(list.get_nbr_param(), 20);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(list.use_entry(i).get_holder_priority(), 150 + i);
        EXPECT_FALSE(list.is_free(i, 2.1, 100));
    }
    for (int i = 10; i < 20; ++i)
    {
        EXPECT_EQ(list.use_entry(i).get_holder_priority(), 0);
        EXPECT_EQ(list.use_entry(i).get_ttl(), 0.5);
    }
    list.set_nbr_param(5);
    EXPECT_EQ(list.get_nbr_param(), 5);
    EXPECT_EQ(list.use_entry(4).get_holder_priority(), 154);
}

TEST(ParamPriorityList, TimeToLiveAppliesToEveryEntry)
{
    mppi::ParamPriorityList list;
    list.set_nbr_param(2);
    // The new time is set after sizing, so it must reach entries that already exist; with the
    // default 0.5 s, the entry would be free for 100 at 1.9.
    list.set_ttl(2.0);
    ASSERT_TRUE(list.get(1, 0.0, 200));
    EXPECT_FALSE(list.is_free(1, 1.9, 100));
    EXPECT_TRUE(list.is_free(1, 2.1, 100));
}

// The arbitration follows the program's one replaceable clock.
std::uint64_t manual_ns = 0;
std::uint64_t read_manual() { return manual_ns; }

TEST(ParamPriorityList, FollowsInstalledClock)
{
    sys::set_time_source(&read_manual);
    // The claim at 42.0 s lasts to 42.5 s: the write at 42.4 s is refused and the one at 42.6 s
    // granted.
    manual_ns = 42'000'000'000ull;

    mppi::ParamPriorityList list;
    list.set_nbr_param(1);
    ASSERT_TRUE(list.get(0, sys::get_time_stamp(), 200));
    manual_ns += 400'000'000ull;
    EXPECT_FALSE(list.get(0, sys::get_time_stamp(), 140));
    manual_ns += 200'000'000ull;
    EXPECT_TRUE(list.get(0, sys::get_time_stamp(), 140));
    // The time source is shared by the whole program, so read_manual must not stay installed for
    // later tests.
    sys::set_time_source(nullptr);
}

// Host automation, the morpher on the audio thread and the editor write without a lock.
TEST(ParamPriorityListConcurrency, WritersOnSeveralThreads)
{
    mppi::ParamPriorityList list;
    list.set_nbr_param(8);
    std::atomic<int>         granted{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 3; ++w)
    {
        // w is captured by value because the loop changes it while the threads run.
        writers.emplace_back(
            [&, w]
            {
                for (int i = 0; i < 5000; ++i)
                {
                    const double now = i * 0.001;
                    if (list.get(i % 8, now, 100 + 40 * w)) { ++granted; }
                    list.is_free((i + 1) % 8, now, 100);
                    if (i % 97 == 0) { list.release(i % 8, 100 + 40 * w); }
                }
            });
    }
    for (auto& t : writers) { t.join(); }
    EXPECT_GT(granted.load(), 0);
    for (int i = 0; i < 8; ++i)
    {
        // After the joins each holder must be 0 or one of the three priorities in use; another
        // number would mean a damaged entry.
        const int h = list.use_entry(i).get_holder_priority();
        EXPECT_TRUE(h == 0 || h == 100 || h == 140 || h == 180) << h;
    }
}

}  // namespace
