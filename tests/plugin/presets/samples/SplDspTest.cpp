/*
 * Checks call by call how SplDsp queues requests, keeps its sample table and fills the voice
 * slots. Requests from set_sample and the rescan calls wait for check_events, while the sb_ calls
 * act at once. The tests play the loader's part through _bkg.reply, and those reports also take
 * effect at the next check_events. Calls between the parts land as text lines in one log, so
 * comparing it checks order as well as content. A table of cases shares one test body; the later
 * tests cover limits, names, the failure log, allocation and a concurrent reader.
 */
#include "presets/samples/SplDsp.h"

#include "presets/samples/SampleBanker.h"

#include "SampleDouble.h"
#include "presets/SplRig.h"
#include "support/AllocGuard.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tvx::test::SplRig;

// Two distinct samples, told apart in the voice slots by their lengths.
class SplCaseRig : public SplRig
{
public:
    tvx::test::SampleDouble _a{1000, 44100.f, tvx::test::sample_zero()};
    tvx::test::SampleDouble _b{1200, 44100.f, tvx::test::sample_zero()};
};

// One scenario: act drives a fresh rig, and the whole log it leaves must equal expected. A case
// that needs setup clears the log afterwards, so that only the calls under test are compared.
struct SplDspCase
{
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold no
    // spaces or punctuation.
    const char* name;
    void (*act)(SplCaseRig& r);
    std::vector<std::string> expected;  // the log, then the table size and the slots' lengths
};

// Appends the two lines that state_to_log adds at the end of each case, so their wording must
// match it. A length of -1 means an empty slot.
std::vector<std::string> with_state(std::vector<std::string> arr, int table, int len_0, int len_1)
{
    arr.push_back("table " + std::to_string(table));
    arr.push_back("slots " + std::to_string(len_0) + " " + std::to_string(len_1));
    return arr;
}

// 64 rescans are asked but the ring holds 63, so the last one becomes a pending rescan of all
// failed samples. The check first runs the 63 queued loads of sample 1, then the pending rescan.
// That one picks sample 2 alone, since sample 1 was never reported as failed.
std::vector<std::string> full_rescan_ring_expected()
{
    std::vector<std::string> arr = {"pending 1", "check"};
    arr.insert(arr.end(), 63, "load 1 one.wav 0");
    arr.push_back("load 2 two.wav 1");
    return with_state(arr, 2, -1, -1);
}

// In the expected lines, "osc" gives oscillator, id and status, where 1 is loading, 2 available
// and 3 failed. "glob" is 1 while some table entry is failed and 0 otherwise. "check" marks a
// check_events that reached the background part.
const SplDspCase spl_dsp_case_arr[] = {
    {"NullPathTravelsEmptyAndReleasesTheOscillator",
     [](SplCaseRig& r)
     {
         r._spl.set_sample(0, 7, "a.wav");
         r._spl.check_events();
         // The id is still 7 here, yet the null path alone makes it a release: the sample is
         // disposed of first, then the oscillator is reported with id 0 and no path.
         r._spl.set_sample(0, 7, nullptr);
         r._spl.check_events();
     },
     with_state(
         {"check", "load 7 a.wav 0", "set_osc 0 7 a.wav", "check", "dispose 7", "set_osc 0 0 null"},
         0, -1, -1)},
    {"FullRescanRingTurnsIntoRescanOfEveryFailedSample",
     [](SplCaseRig& r)
     {
         r._spl.sb_load_sample(1, 0, "one.wav");
         r._spl.sb_load_sample(2, 1, "two.wav");
         // Sample 2 has to be failed before the ring overflows, or the pending rescan would find
         // nothing to load.
         r._bkg.reply(2, SplStatus_FAILED);
         r._spl.check_events();
         r._log.clear();
         for (int i = 0; i < 64; ++i) { r._spl.rescan_sample(1); }
         r._log.add("pending %d", int(r._spl.is_rescan_all_pending()));
         r._spl.check_events();
     },
     full_rescan_ring_expected()},
    {"AvailableForIdOfBothOscillatorsInstallsIntoBoth",
     [](SplCaseRig& r)
     {
         r._spl.sb_load_sample(5, 0, "five.wav");
         // Both oscillators take id 5 while it is still loading, so the single report below has to
         // fill both slots.
         r._spl.sb_set_osc(0, 5);
         r._spl.sb_set_osc(1, 5);
         r._log.clear();
         r._bkg.reply(5, SplStatus_AVAILABLE, &r._a);
         r._spl.check_events();
     },
     with_state({"check", "osc 0 5 2", "osc 1 5 2", "glob 0"}, 1, 1000, 1000)},
    {"ReportForIdOutsideTheTableStillReachesItsOscillator",
     [](SplCaseRig& r)
     {
         // Id 9 was never loaded into the table, which stays at size 0. The report is matched
         // against the oscillator's id instead, so the sample still lands in slot 0.
         r._spl.sb_set_osc(0, 9);
         r._bkg.reply(9, SplStatus_AVAILABLE, &r._a);
         r._spl.check_events();
     },
     with_state({"check", "osc 0 9 2", "glob 0"}, 0, 1000, -1)},
    {"SetOscInstallsAnAvailableSampleAtOnce",
     [](SplCaseRig& r)
     {
         r._spl.sb_load_sample(4, 1, "four.wav");
         r._bkg.reply(4, SplStatus_AVAILABLE, &r._b);
         r._spl.check_events();
         r._log.clear();
         // The sample is already available, so it is installed inside this call: no further
         // "check" line appears.
         r._spl.sb_set_osc(1, 4);
     },
     with_state({"osc 1 4 2"}, 1, -1, 1200)},
    {"SetOscReportsNothingWhileLoading",
     [](SplCaseRig& r)
     {
         r._spl.sb_load_sample(4, 0, "four.wav");
         r._log.clear();
         r._spl.sb_set_osc(0, 4);
     },
     with_state({}, 1, -1, -1)},
    {"SetOscReportsNothingForAFailedSampleUntilItsNextReport",
     [](SplCaseRig& r)
     {
         r._spl.sb_load_sample(4, 0, "four.wav");
         r._bkg.reply(4, SplStatus_FAILED);
         r._spl.check_events();
         r._log.clear();
         r._spl.sb_set_osc(0, 4);
         // Separates what sb_set_osc logs, which is nothing, from what the next report causes.
         r._log.add("set");
         r._bkg.reply(4, SplStatus_LOADING);
         r._spl.check_events();
     },
     with_state({"set", "check", "osc 0 4 1", "glob 0"}, 1, -1, -1)},
    {"RequestsWaitingAtRestoreRunOnceReconnected",
     [](SplCaseRig& r)
     {
         r._spl.set_sample(1, 3, "x.wav");
         r._spl.restore();
         // Logs no "check": after restore the queue is left alone until connect has run again.
         r._spl.check_events();
         r._log.add("restored");
         r.connect();
         r._spl.check_events();
     },
     with_state({"restored", "check", "load 3 x.wav 1", "set_osc 1 3 x.wav"}, 1, -1, -1)},
    {"RescanLoadsFromTheTablesOwnCopies",
     [](SplCaseRig& r)
     {
         // The background part hands out one description for both loads.
         r._spl.sb_load_sample(1, 0, "one.wav");
         r._spl.sb_load_sample(2, 1, "two.wav");
         r._bkg.reply(1, SplStatus_FAILED);
         r._bkg.reply(2, SplStatus_FAILED);
         r._spl.check_events();
         r._log.clear();
         // Although asked first, this rescan runs after the single request from the ring. Hence
         // the order 2, then 1 and 2: sample 2 is loaded twice, because it still counts as failed
         // until the loader reports again.
         r._spl.rescan_all_bad_samples();
         r._spl.rescan_sample(2);
         r._spl.check_events();
     },
     with_state({"check", "load 2 two.wav 1", "load 1 one.wav 0", "load 2 two.wav 1"}, 2, -1, -1)},
    {"GlobalStatusIsFailedWhileAnEntryIsFailed",
     [](SplCaseRig& r)
     {
         r._spl.sb_load_sample(1, 0, "one.wav");
         r._spl.sb_load_sample(2, 0, "two.wav");
         r._log.clear();
         r._bkg.reply(1, SplStatus_FAILED);
         r._bkg.reply(2, SplStatus_AVAILABLE, &r._a);
         r._spl.check_events();
         // Takes the failed entry out of the table. The global status is not sent again by the
         // release itself but with the next report, which is why sample 2 is reported a second
         // time.
         r._spl.sb_release_sample(1);
         r._bkg.reply(2, SplStatus_AVAILABLE, &r._a);
         r._spl.check_events();
     },
     with_state({"check", "glob 1", "glob 1", "dispose 1", "check", "glob 0"}, 1, -1, -1)},
    {"ReleasedOscillatorIsEmptyInEveryVoiceSlot",
     [](SplCaseRig& r)
     {
         // Neither id is loaded, so the table stays empty and the case looks at the slots alone.
         r._spl.sb_set_osc(0, 5);
         r._spl.sb_set_osc(1, 6);
         r._bkg.reply(5, SplStatus_AVAILABLE, &r._a);
         r._bkg.reply(6, SplStatus_AVAILABLE, &r._b);
         r._spl.check_events();
         r._log.clear();
         r._spl.sb_release_osc(0);
         r._log.add("set %d %d", int(r._spl.is_osc_set(0)), int(r._spl.is_osc_set(1)));
     },
     with_state({"set 0 1"}, 0, -1, 1200)},
};

class SplDspCaseTest : public ::testing::TestWithParam<SplDspCase>
{
};

// state_to_log runs after the scenario, so the table size and slot lengths are compared together
// with the log.
TEST_P(SplDspCaseTest, SaysWhatItShould)
{
    SplCaseRig r;
    GetParam().act(r);
    r.state_to_log();
    EXPECT_EQ(GetParam().expected, r._log.lines());
}

INSTANTIATE_TEST_SUITE_P(Spl, SplDspCaseTest, ::testing::ValuesIn(spl_dsp_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture for each test, so no queue, table or log content carries over
// from one to the next.
class SplDspTest : public ::testing::Test
{
protected:
    SplCaseRig _r;
};

TEST_F(SplDspTest, SixtyFifthSampleIsRefusedAsFailedAndLogged)
{
    // Has to exist before the refusal, since it collects the log lines searched below.
    tvx::test::LogCapture capture;
    for (long id = 1; id <= SplDsp::NBR_SAMPLES; ++id)
    {
        ASSERT_NE(nullptr, _r._spl.sb_load_sample(id, 0, "s.wav"));
    }
    // Gives the refusal an oscillator to report to; the "osc 0 65 3" line depends on this.
    _r._spl.sb_set_osc(0, 65);
    _r._log.clear();
    EXPECT_EQ(nullptr, _r._spl.sb_load_sample(65, 0, "late.wav"));
    // The loader never hears of it; the editor is told it failed.
    EXPECT_EQ((std::vector<std::string>{"osc 0 65 3", "glob 1"}), _r._log.lines());
    EXPECT_EQ(SplDsp::NBR_SAMPLES, _r._spl.get_nbr_samples());
    // INVALID rather than FAILED: a refused sample gets no table entry, although the editor is
    // told that it failed.
    EXPECT_EQ(SplStatus_INVALID, _r._spl.get_sample_status(65));
    bool logged = false;
    for (const std::string& line : capture.get_lines())
    {
        logged = logged || line.find("Sample table full, sample 65 refused.") != std::string::npos;
    }
    EXPECT_TRUE(logged);

    // With room again it loads.
    _r._spl.sb_release_sample(1);
    _r._log.clear();
    ASSERT_NE(nullptr, _r._spl.sb_load_sample(65, 0, "late.wav"));
    EXPECT_EQ((std::vector<std::string>{"load 65 late.wav 0"}), _r._log.lines());
    EXPECT_EQ(SplStatus_LOADING, _r._spl.get_sample_status(65));
}

TEST_F(SplDspTest, RestoreForgetsWhatWasAskedWhileTheRequestStaysQueued)
{
    _r._spl.set_sample(0, 4, "four.wav");
    // A release is a request too, so the query for oscillator 1 below must succeed as well.
    _r._spl.set_sample(1, 0, "");
    long        id     = -1;
    const char* path_0 = nullptr;
    ASSERT_TRUE(_r._spl.get_requested_sample(0, id, path_0));
    ASSERT_TRUE(_r._spl.get_requested_sample(1, id, path_0));

    _r._spl.restore();
    // Reset to values no request gave, so the checks after the loop show that a query returning
    // false leaves its outputs untouched.
    id     = -1;
    path_0 = nullptr;
    for (int osc = 0; osc < SplDsp::NBR_OSC; ++osc)
    {
        EXPECT_FALSE(_r._spl.get_requested_sample(osc, id, path_0)) << osc;
    }
    EXPECT_EQ(-1, id);
    EXPECT_EQ(nullptr, path_0);

    // The queued requests still run once reconnected; only the record of them is gone.
    _r.connect();
    _r._log.clear();
    _r._spl.check_events();
    EXPECT_EQ((std::vector<std::string>{"check", "load 4 four.wav 0", "set_osc 0 4 four.wav",
                                        "set_osc 1 0 null"}),
              _r._log.lines());
    // Running the queued request does not bring the record back; a new set_sample call does.
    EXPECT_FALSE(_r._spl.get_requested_sample(0, id, path_0));

    // A request after the restore is recorded again.
    _r._spl.set_sample(1, 9, "nine.wav");
    ASSERT_TRUE(_r._spl.get_requested_sample(1, id, path_0));
    EXPECT_EQ(9, id);
    EXPECT_STREQ("nine.wav", path_0);
}

TEST_F(SplDspTest, LongPathsAreCutAndAFullRequestRingDrops)
{
    const std::string long_path(1500, 'p');
    _r._spl.set_sample(0, 1, long_path.c_str());
    // Offers 70 requests. With the long one already waiting, 62 fit, so ids 162 to 169 are dropped
    // and 161 is the last that oscillator 1 gets.
    for (long id = 100; id < 170; ++id) { _r._spl.set_sample(1, id, "r.wav"); }
    _r._spl.check_events();
    // 63 requests wait at most: the long one and ids 100 to 161.
    size_t nbr_loads = 0;
    for (const std::string& line : _r._log.lines())
    {
        // Ids 100 to 161 all start with 1, but so does the long path's id 1; the file name in the
        // second test keeps that load out of the count.
        nbr_loads += line.rfind("load 1", 0) == 0 && line.find(" r.wav 1") != std::string::npos;
    }
    EXPECT_EQ(62u, nbr_loads);
    EXPECT_EQ(1u, _r._log.count("set_osc 1 161 r.wav"));
    EXPECT_EQ(161, _r._spl.get_osc_id(1));
    ASSERT_NE(nullptr, _r._spl.sb_get_osc_sample_name(0));
    EXPECT_EQ(std::string(1023, 'p'), _r._spl.sb_get_osc_sample_name(0));
}

// The name has three stages: null without a sample, the requested path while loading, and the
// sample object's own path once it is available.
TEST_F(SplDspTest, OscSampleNameIsWhereTheLoadedFileWasFound)
{
    EXPECT_EQ(nullptr, _r._spl.sb_get_osc_sample_name(0));
    _r._spl.sb_load_sample(3, 0, "asked.wav");
    _r._spl.sb_set_osc(0, 3);
    EXPECT_STREQ("asked.wav", _r._spl.sb_get_osc_sample_name(0));
    _r._bkg.reply(3, SplStatus_AVAILABLE, &_r._a);
    _r._spl.check_events();
    EXPECT_STREQ(_r._a.get_pathname(), _r._spl.sb_get_osc_sample_name(0));
    _r._spl.sb_release_osc(0);
    EXPECT_EQ(nullptr, _r._spl.sb_get_osc_sample_name(0));
}

// Flattens each entry to "id osc name", so that a whole log can be compared in one expectation.
std::vector<std::string> failure_lines(const SplDsp& spl)
{
    std::vector<std::string> res;
    for (const SampleFailureLog::Entry& e : spl.use_failure_log().read())
    {
        res.push_back(std::to_string(e._id) + " " + std::to_string(e._osc) + " " + e._name);
    }
    return res;
}

// Only a sample an oscillator holds while it failed is logged, once, and it stays logged when the
// oscillator moves on: the render played without it. A restore starts afresh.
TEST_F(SplDspTest, FailedSamplesOfTheOscillatorsAreLoggedOnceUntilRestore)
{
    _r._spl.set_sample(0, 1, "one.wav");
    _r._spl.set_sample(1, 2, "two.wav");
    _r._spl.check_events();
    // Loaded into the table but given to no oscillator: it fails below and must still stay out of
    // the failure log.
    _r._spl.sb_load_sample(7, 0, "bank only.wav");
    _r._spl.note_failed_osc_samples();
    EXPECT_TRUE(failure_lines(_r._spl).empty()) << "still loading";

    _r._bkg.reply(1, SplStatus_FAILED);
    _r._bkg.reply(2, SplStatus_AVAILABLE, &_r._a);
    _r._bkg.reply(7, SplStatus_FAILED);
    _r._spl.check_events();
    {
        // Covers both the call that adds an entry and the repeat that finds it already there;
        // neither may allocate.
        tvx::test::AllocGuard guard;
        _r._spl.note_failed_osc_samples();
        _r._spl.note_failed_osc_samples();
        EXPECT_EQ(0u, guard.get_count());
    }
    EXPECT_EQ((std::vector<std::string>{"1 0 one.wav"}), failure_lines(_r._spl));

    // The other oscillator on the same sample, then away to one that loads: nothing new.
    _r._spl.set_sample(1, 1, "one.wav");
    _r._spl.check_events();
    _r._spl.note_failed_osc_samples();
    _r._spl.set_sample(0, 2, "two.wav");
    _r._spl.set_sample(1, 2, "two.wav");
    _r._spl.check_events();
    _r._spl.note_failed_osc_samples();
    EXPECT_EQ((std::vector<std::string>{"1 0 one.wav"}), failure_lines(_r._spl));

    _r._spl.restore();
    EXPECT_TRUE(failure_lines(_r._spl).empty());
}

TEST_F(SplDspTest, FailureLogKeepsItsFirstEntriesWhenFull)
{
    SampleFailureLog log;
    for (long id = 1; id <= SampleFailureLog::MAX_ENTRIES; ++id)
    {
        EXPECT_TRUE(log.add(id, int(id % 2), "s.wav")) << id;
    }
    // Once full, the log refuses new entries instead of overwriting old ones, so ids 1 to
    // MAX_ENTRIES remain in the order they were added.
    EXPECT_FALSE(log.add(99, 0, "late.wav"));
    EXPECT_FALSE(log.add(1, 1, "again.wav"));
    const std::vector<SampleFailureLog::Entry> arr = log.read();
    ASSERT_EQ(size_t(SampleFailureLog::MAX_ENTRIES), arr.size());
    EXPECT_EQ(1, arr.front()._id);
    EXPECT_EQ(SampleFailureLog::MAX_ENTRIES, arr.back()._id);
    const std::string long_name(2000, 'q');
    log.clear();
    EXPECT_TRUE(log.add(4, 1, long_name.c_str()));
    // One character of NAME_SIZE goes to the terminator, so a longer name is cut to NAME_SIZE - 1.
    // Adding after clear also shows that the space can be used again.
    EXPECT_EQ(std::string(SampleFailureLog::NAME_SIZE - 1, 'q'), log.read().at(0)._name);
}

// The audio thread adds while another thread reads: every entry read is whole.
TEST(SampleFailureLogConcurrency, ReadersSeeOnlyWholeEntries)
{
    SampleFailureLog log;
    std::thread      writer(
        [&log]
        {
            char name[32];
            for (long id = 0; id < SampleFailureLog::MAX_ENTRIES; ++id)
            {
                // Name and oscillator both follow from the id, so the reader can spot a mixed
                // entry by itself: id 7 must come with "sample 7.wav" and oscillator 1.
                std::snprintf(name, sizeof(name), "sample %ld.wav", id);
                log.add(id, int(id % 2), name);
            }
        });
    size_t seen = 0;
    // Reads over and over while the writer is adding, and ends once a read returns the full log.
    // This needs every add to succeed, which distinct ids and exactly MAX_ENTRIES of them allow.
    while (seen < size_t(SampleFailureLog::MAX_ENTRIES))
    {
        const std::vector<SampleFailureLog::Entry> arr = log.read();
        for (const SampleFailureLog::Entry& e : arr)
        {
            ASSERT_EQ("sample " + std::to_string(e._id) + ".wav", e._name);
            ASSERT_EQ(int(e._id % 2), e._osc);
        }
        seen = arr.size();
    }
    writer.join();
}

// Queues the requests outside the guards and drains them inside. The guarded replies and log lines
// count as well, so the rig itself must not allocate there either.
TEST_F(SplDspTest, CheckEventsAllocatesNothing)
{
    tvx::test::SampleDouble c{900, 44100.f, tvx::test::sample_zero()};
    _r._spl.set_sample(0, 1, "one.wav");
    _r._spl.set_sample(1, 2, "two.wav");
    _r._spl.rescan_sample(1);
    _r._spl.rescan_all_bad_samples();
    // No entry or oscillator has id 5 when this report arrives, so the path for an unknown id is
    // covered too.
    _r._bkg.reply(5, SplStatus_FAILED);
    {
        tvx::test::AllocGuard guard;
        _r._spl.check_events();
        _r._bkg.reply(1, SplStatus_AVAILABLE, &_r._a);
        _r._bkg.reply(2, SplStatus_FAILED);
        _r._spl.check_events();
        EXPECT_EQ(0u, guard.get_count());
    }
    _r._spl.set_sample(1, 3, "three.wav");
    // Oscillator 0 holds the 1000-frame sample by now, so the -1 checked at the end proves that
    // the release emptied its slot.
    _r._spl.set_sample(0, 0, "");
    {
        tvx::test::AllocGuard guard;
        _r._spl.check_events();
        _r._bkg.reply(3, SplStatus_AVAILABLE, &c);
        _r._spl.check_events();
        EXPECT_EQ(0u, guard.get_count());
    }
    EXPECT_EQ(-1, _r.slot_len(0));
    EXPECT_EQ(900, _r.slot_len(1));
}

}  // namespace
