/*
 * Checks when samples are loaded and disposed of as banks arrive and two oscillators pick samples.
 * The banker under test reports to a rig whose log records the calls in order, and the rig's table
 * counts the samples held. A sample stays while the current bank's list or an oscillator uses it,
 * so most cases set up one user, clear the log, and remove or add another. The later tests cover
 * damaged bank data, a full table, allocation, and a main thread that copies the oscillator state
 * while the audio thread changes it.
 */
#include "presets/samples/SampleBanker.h"

#include "basic/BigEndian.h"
#include "presets/samples/SplDsp.h"

#include "presets/SplRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

using tvx::test::make_bank;
using tvx::test::SplRig;

// Appends the final state to the same log as the calls, so that one comparison covers both the
// order of events and what is left. The ids appear in list order, which makes the sorting visible.
void log_list(SplRig& r)
{
    std::string txt = "list";
    for (const SampleBanker::SplInfo& spl : r._banker.use_current_list())
    {
        txt.append(" ").append(std::to_string(spl._id));
    }
    r._log.add("%s", txt.c_str());
    r._log.add("table %d", r._spl.get_nbr_samples());
}

// One row of the table below. The action is a plain function pointer, so its lambda can capture
// nothing and works through the rig it is given.
struct BankerCase
{
    const char* name;
    void (*act)(SplRig& r);
    std::vector<std::string> expected;  // the log, then the current list and the table size
};

const BankerCase banker_case_arr[] = {
    {"TwoPresetsNamingOneIdGiveOneElementAndOneLoad",
     [](SplRig& r) {
         // Id 10 comes first from oscillator 1 of the first program and then from oscillator 0 of
         // the second. The first mention wins: the load carries p0.wav and channel 1.
         r._banker.reports_new_bank(make_bank({{0, "", 10, "p0.wav"}, {10, "p1.wav", 0, ""}}));
     },
     {"load 10 p0.wav 1", "list 10", "table 1"}},
    {"ElementsAreSortedBySignedId",
     [](SplRig& r)
     {
         // Loads follow the sorted ids, not the order of the programs. Id 30 occurs twice and
         // keeps c.wav on channel 0, its first description.
         r._banker.reports_new_bank(
             make_bank({{30, "c.wav", -5, "a.wav"}, {7, "b.wav", 30, "c2.wav"}}));
     },
     {"load -5 a.wav 1", "load 7 b.wav 0", "load 30 c.wav 0", "list -5 7 30", "table 3"}},
    {"OscillatorSwitchedToABankSampleLoadsNothing",
     [](SplRig& r)
     {
         r._banker.reports_new_bank(make_bank({{10, "p.wav", 0, ""}}));
         r._log.clear();
         // The bank already brought in id 10, so the other name given here causes no load.
         r._banker.set_sample(1, 10, "other.wav");
     },
     {"set_osc 1 10 other.wav", "list 10", "table 1"}},
    {"ReleasingAnOscillatorTheOtherPlaysDisposesNothing",
     [](SplRig& r)
     {
         r._banker.set_sample(0, 7, "s.wav");
         r._banker.set_sample(1, 7, "s.wav");
         r._log.clear();
         // Oscillator 1 still plays 7, so only the editor is told. The marker logged next shows
         // that the disposal belongs to the second release.
         r._banker.release_osc(0);
         r._log.add("released 0");
         r._banker.release_osc(1);
     },
     {"set_osc 0 0 null", "released 0", "dispose 7", "set_osc 1 0 null", "list", "table 0"}},
    {"ReleasingAnOscillatorOnlyTheBankUsesDisposesNothing",
     [](SplRig& r)
     {
         r._banker.reports_new_bank(make_bank({{7, "s.wav", 0, ""}}));
         r._banker.set_sample(0, 7, "s.wav");
         r._log.clear();
         r._banker.release_osc(0);
     },
     {"set_osc 0 0 null", "list 7", "table 1"}},
    {"OscillatorSampleSurvivesABankThatDropsIt",
     [](SplRig& r)
     {
         r._banker.reports_new_bank(make_bank({{10, "p.wav", 0, ""}}));
         r._banker.set_sample(0, 10, "p.wav");
         r._log.clear();
         // Dropping id 10 logs nothing while oscillator 0 plays it; the disposal is put off until
         // that oscillator is released.
         r._banker.reports_new_bank(make_bank({{0, "", 0, ""}}));
         r._log.add("new bank");
         r._banker.release_osc(0);
     },
     {"new bank", "dispose 10", "set_osc 0 0 null", "list", "table 0"}},
    {"BankWithoutSamplesDisposesEveryUnusedFormerSample",
     [](SplRig& r)
     {
         r._banker.reports_new_bank(make_bank({{10, "a.wav", 11, "b.wav"}, {12, "c.wav", 0, ""}}));
         r._banker.set_sample(1, 11, "b.wav");
         r._log.clear();
         // Of the former ids 10, 11 and 12, only 11 has another user, oscillator 1, so it alone
         // stays in the table.
         r._banker.reports_new_bank(make_bank({{0, "", 0, ""}, {0, "", 0, ""}}));
     },
     {"dispose 10", "dispose 12", "list", "table 1"}},
    {"SetSampleWithTheCurrentIdNeitherReleasesNorLoads",
     [](SplRig& r)
     {
         r._banker.set_sample(0, 5, "f.wav");
         r._log.clear();
         r._banker.set_sample(0, 5, "f.wav");
     },
     {"set_osc 0 5 f.wav", "list", "table 1"}},
    {"SetSampleWithAnotherIdReleasesTheFormerFirst",
     [](SplRig& r)
     {
         r._banker.set_sample(0, 5, "f.wav");
         r._log.clear();
         // The full release of 5 comes before the load of 6, so the old sample has given up its
         // place when the new one asks for one.
         r._banker.set_sample(0, 6, "g.wav");
     },
     {"dispose 5", "set_osc 0 0 null", "load 6 g.wav 0", "set_osc 0 6 g.wav", "list", "table 1"}},
    {"NewBankLoadsWhatItAddsBeforeDisposingWhatItDrops",
     [](SplRig& r)
     {
         r._banker.reports_new_bank(make_bank({{1, "a.wav", 0, ""}, {2, "b.wav", 0, ""}}));
         r._log.clear();
         // The order is the reverse of an oscillator switch: 3 is loaded before 1 is disposed of,
         // so the table needs room for 1, 2 and 3 together. Id 2 is in both banks and is left
         // alone.
         r._banker.reports_new_bank(make_bank({{2, "b.wav", 3, "c.wav"}}));
     },
     {"load 3 c.wav 1", "dispose 1", "list 2 3", "table 2"}},
    {"BankSampleAnOscillatorHoldsTakesItsDescription",
     [](SplRig& r)
     {
         r._banker.set_sample(1, 4, "osc.wav");
         r._log.clear();
         // No load is logged because the oscillator already holds 4. From here on the bank's list
         // uses it too, so the release that follows disposes of nothing.
         r._banker.reports_new_bank(make_bank({{4, "bank.wav", 0, ""}}));
         r._banker.release_osc(1);
     },
     {"set_osc 1 0 null", "list 4", "table 1"}},
    {"ReleaseOfAnInactiveOscillatorOnlyTellsTheEditor",
     [](SplRig& r) { r._banker.release_osc(1); },
     {"set_osc 1 0 null", "list", "table 0"}},
};

class SampleBankerCaseTest : public ::testing::TestWithParam<BankerCase>
{
};

TEST_P(SampleBankerCaseTest, SaysWhatItShould)
{
    SplRig r;
    GetParam().act(r);
    // Must come after the action, since it records the state the action leaves.
    log_list(r);
    EXPECT_EQ(GetParam().expected, r._log.lines());
}

// GoogleTest builds the test names from these texts, so each must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Spl, SampleBankerCaseTest, ::testing::ValuesIn(banker_case_arr),
                         [](const auto& info) { return std::string(info.param.name); });

class SampleBankerTest : public ::testing::Test
{
protected:
    SplRig _r;
};

// Three programs are damaged in different ways and the third is sound: a bad block must cost only
// its own program, not the whole bank.
TEST_F(SampleBankerTest, DamagedChunkDataContributesNothing)
{
    mppi::BankManager bank = make_bank(
        {{1, "cut.wav", 0, ""}, {2, "bad.wav", 0, ""}, {3, "ok.wav", 0, ""}, {0, "", 0, ""}});
    bank[0].set_extra_byte_size(40);  // the sample chunk runs past the block
    bank[1].set_extra_byte(8, 'X');   // not this product's data
    // A sample chunk of 10 bytes whose name has no end inside it.
    const unsigned char unended[] = {'P', 'I', 'I', 'D', 0,   0,   0,   4,   'V', 'Z',
                                     'D', 'M', 'S', 'P', 'L', 'S', 0,   0,   0,   10,
                                     0,   0,   0,   9,   'a', 'b', 'c', 'd', 'e', 'f'};
    // The block gets its size before the copy, so that the buffer has room for all the bytes.
    bank[3].set_extra_byte_size(long(sizeof(unended)));
    std::memcpy(bank[3].use_extra_byte_buf(), unended, sizeof(unended));

    _r._banker.reports_new_bank(bank);
    log_list(_r);
    EXPECT_EQ((std::vector<std::string>{"load 3 ok.wav 0", "list 3", "table 1"}), _r._log.lines());
}

TEST_F(SampleBankerTest, GettersFollowTheOscillators)
{
    EXPECT_FALSE(_r._banker.is_osc_active(0));
    EXPECT_EQ(nullptr, _r._banker.get_sample_name(0));
    _r._banker.set_sample(0, 12, "twelve.wav");
    EXPECT_TRUE(_r._banker.is_osc_active(0));
    EXPECT_FALSE(_r._banker.is_osc_active(1));
    EXPECT_EQ(12, _r._banker.get_sample_id(0));
    EXPECT_STREQ("twelve.wav", _r._banker.get_sample_name(0));
    _r._banker.release_osc(0);
    EXPECT_FALSE(_r._banker.is_osc_active(0));
    // The name is null, not empty, without a sample; a caller has to test it before use.
    EXPECT_EQ(nullptr, _r._banker.get_sample_name(0));
}

TEST_F(SampleBankerTest, MainThreadViewFollowsThePublishedOscillators)
{
    SampleBanker::OscView view;
    _r._banker.read_osc(0, view);
    EXPECT_FALSE(view._active_flag);
    // Unlike get_sample_name(), a view of an idle oscillator holds an empty text, so it can be
    // read without a null test.
    EXPECT_STREQ("", view._name_0);
    _r._banker.set_sample(0, 12, "twelve.wav");
    _r._banker.read_osc(0, view);
    EXPECT_TRUE(view._active_flag);
    EXPECT_EQ(12, view._id);
    EXPECT_STREQ("twelve.wav", view._name_0);
    _r._banker.read_osc(1, view);
    EXPECT_FALSE(view._active_flag);
    EXPECT_EQ(0, view._id);

    // The longest name a path may have comes through whole.
    const std::string long_name(SampleBanker::NAME_SIZE - 1, 'n');
    // NAME_SIZE includes the ending zero, so this name fills the view's buffer to the last
    // character.
    _r._banker.set_sample(1, 13, long_name.c_str());
    _r._banker.read_osc(1, view);
    EXPECT_EQ(long_name, view._name_0);
    EXPECT_TRUE(_r._banker.is_osc_active(1));
    EXPECT_EQ(13, _r._banker.get_sample_id(1));

    _r._banker.release_osc(0);
    _r._banker.read_osc(0, view);
    EXPECT_FALSE(view._active_flag);
    EXPECT_STREQ("", view._name_0);
    EXPECT_FALSE(_r._banker.is_osc_active(0));
    _r._banker.read_osc(2, view);  // no such oscillator
    EXPECT_FALSE(view._active_flag);
}

TEST_F(SampleBankerTest, RefusedSampleIsAskedForAgainWhenTheTableHasRoom)
{
    // Fills every place of the table, so the bank's sample below is refused and its status stays
    // INVALID.
    for (long id = 100; id < 100 + SplDsp::NBR_SAMPLES; ++id)
    {
        _r._spl.sb_load_sample(id, 0, "fill.wav");
    }
    _r._banker.reports_new_bank(make_bank({{1, "one.wav", 0, ""}}));
    EXPECT_EQ(SplStatus_INVALID, _r._spl.get_sample_status(1));
    _r._spl.sb_release_sample(100);
    _r._log.clear();
    // The same bank is sent again. Id 1 was in the former list but never got into the table, so
    // being listed must not count as being loaded.
    _r._banker.reports_new_bank(make_bank({{1, "one.wav", 0, ""}}));
    EXPECT_EQ((std::vector<std::string>{"load 1 one.wav 0"}), _r._log.lines());
    EXPECT_EQ(SplStatus_LOADING, _r._spl.get_sample_status(1));
}

TEST_F(SampleBankerTest, NewBankOfTwelveProgramsAllocatesNothing)
{
    std::vector<tvx::test::ProgSamples> first;
    std::vector<tvx::test::ProgSamples> second;
    std::vector<std::string>            name_arr;
    // Only 48 names are added, so the vector never moves its strings and the c_str() pointers
    // taken below stay valid.
    name_arr.reserve(96);
    for (int p = 0; p < 12; ++p)
    {
        for (int k = 0; k < 4; ++k)
        {
            name_arr.push_back(std::string("s").append(std::to_string(p * 4 + k)));
        }
        const size_t n = name_arr.size() - 4;
        // Each program uses four names, two for each bank. For p = 2, n is 8: the first bank gets
        // ids 104 and 105 with s8 and s9, the second 204 and 205 with s10 and s11.
        first.push_back({100 + p * 2, name_arr[n].c_str(), 101 + p * 2, name_arr[n + 1].c_str()});
        second.push_back(
            {200 + p * 2, name_arr[n + 2].c_str(), 201 + p * 2, name_arr[n + 3].c_str()});
    }
    const mppi::BankManager bank_1 = make_bank(first);
    const mppi::BankManager bank_2 = make_bank(second);
    {
        // Both banks are built before the guard starts, so only the three changes are counted. The
        // banks share no id, so each change replaces all 24 samples.
        tvx::test::AllocGuard guard;
        _r._banker.reports_new_bank(bank_1);
        _r._banker.reports_new_bank(bank_2);
        _r._banker.reports_new_bank(bank_1);
        EXPECT_EQ(0u, guard.get_count());
    }
    EXPECT_EQ(24u, _r._banker.use_current_list().size());
    EXPECT_EQ(24, _r._spl.get_nbr_samples());
    // The highest id of the first bank: 101 + 11 * 2.
    EXPECT_EQ(SplStatus_LOADING, _r._spl.get_sample_status(123));
}

// The audio thread switches oscillator 0 between three samples and back to none while the main
// thread copies what it plays: every copy is one whole publication.
TEST(SampleBankerConcurrency, MainThreadCopiesWhileTheAudioThreadSwitchesSamples)
{
    SplRig            r;
    // The lengths of 5, 304 and 1000 characters differ widely, so a copy mixed from two
    // publications would not match the name of its id.
    const std::string name_arr[3] = {"a.wav", std::string(300, 'b') + ".wav",
                                     std::string(1000, 'c')};
    std::atomic<bool> done_flag{false};
    std::thread       audio(
        [&]
        {
            for (int i = 0; i < 3000; ++i)
            {
                if (i % 4 == 3) { r._banker.release_osc(0); }
                else { r._banker.set_sample(0, 1 + i % 4, name_arr[i % 4].c_str()); }
            }
            // The loop ends with a release, as 2999 % 4 is 3. This last call gives the checks
            // after the join a known state.
            r._banker.set_sample(0, 2, name_arr[1].c_str());
            done_flag.store(true);
        });
    SampleBanker::OscView view;
    long                  nbr_bad = 0;
    while (!done_flag.load())
    {
        r._banker.read_osc(0, view);
        if (view._active_flag)
        {
            // The range tests come first because the id, less one, indexes name_arr.
            nbr_bad += (view._id < 1 || view._id > 3 || name_arr[view._id - 1] != view._name_0);
        }
        else { nbr_bad += (view._name_0[0] != '\0'); }
        // The answers may be outdated at once, so they are ignored; the calls only run against the
        // other thread's writes.
        r._banker.is_osc_active(0);
        r._banker.get_sample_id(0);
    }
    audio.join();
    EXPECT_EQ(0, nbr_bad);
    r._banker.read_osc(0, view);
    EXPECT_TRUE(view._active_flag);
    EXPECT_EQ(2, view._id);
    EXPECT_EQ(name_arr[1], view._name_0);
}

}  // namespace
