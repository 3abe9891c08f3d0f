/*
 * Follows programs as the preset manager moves them between a bank, the host and the DSP part.
 * Storing and renaming change the attached bank and send it to the host once per call, provided
 * the place is inside the bank; loading copies out and sends nothing. The current program is read
 * from and written to the DSP part instead. Each fixture test starts with a fresh bank of four and
 * a snapshot of it, so it can check the changed program and show that the others stayed as they
 * were.
 */
#include "core/PresetDoubles.h"

#include "mppi/core/prog/PresetStLdData.h"
#include "mppi/core/prog/PresetStLdMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tvx::test
{
namespace
{

// A program with its own name, values and extra bytes, all derived from seed.
mppi::ProgramSlot make_prog(int seed, long nbr_extra)
{
    mppi::ProgramSlot p;
    p.set_name(("Prog " + std::to_string(seed)).c_str());
    p.set_nbr_param(4);
    // Seed 2 gives values from about 0.20 to 0.23, clear of those of seeds 1 and 3, so a mixed-up
    // program shows.
    for (int i = 0; i < 4; ++i) { p[i] = float(seed) * 0.1f + float(i) * 0.01f; }
    p.set_extra_byte_size(nbr_extra);
    for (long i = 0; i < nbr_extra; ++i) { p.set_extra_byte(i, uint8_t(seed * 7 + i)); }
    return p;
}

// A bank of four programs whose extra bytes differ in count (0, 5, 100, 3).
class PresetStLdMgrFixture : public ::testing::Test
{
protected:
    PresetStLdMgrFixture()
    {
        const long sizes[4] = {0, 5, 100, 3};
        for (int i = 0; i < 4; ++i) { bank[i] = make_prog(i, sizes[i]); }
        // Copied by value before the manager gets the bank, so whatever it changes later shows as
        // a difference.
        before = bank;
        // The manager works on this very bank, not on a copy: the tests read its results from
        // here.
        mgr.set_bank_man(bank);
        mgr.set_host(host);
        mgr.set_dsp(dsp);
    }

    void expect_untouched(int i) const
    {
        EXPECT_STREQ(bank[i].get_name(), before[i].get_name()) << i;
        EXPECT_EQ(values_of(bank[i]), values_of(before[i])) << i;
        EXPECT_EQ(extra_of(bank[i]), extra_of(before[i])) << i;
    }

    mppi::BankManager   bank{4};
    mppi::BankManager   before{4};
    RecHostGui          host;
    ProgDsp             dsp{"cccc"};
    mppi::PresetStLdMgr mgr;
};

TEST_F(PresetStLdMgrFixture, StoreWithoutForceChangesOnlyThatProgram)
{
    const mppi::ProgramSlot p = make_prog(9, 7);
    mgr.store(2, p, false);
    EXPECT_STREQ(bank[2].get_name(), "Prog 9");
    EXPECT_EQ(values_of(bank[2]), values_of(p));
    EXPECT_EQ(extra_of(bank[2]), extra_of(p));
    for (int i : {0, 1, 3}) { expect_untouched(i); }
    // The host receives the whole bank, with the change already in it.
    ASSERT_EQ(host.bank_arr.size(), 1u);
    EXPECT_STREQ(host.bank_arr[0][2].get_name(), "Prog 9");
}

TEST_F(PresetStLdMgrFixture, StoreWithForceGivesEveryProgramTheExtraBytes)
{
    const mppi::ProgramSlot p = make_prog(9, 7);
    mgr.store(1, p, true);
    // Forcing spreads the extra bytes alone: the 7 bytes of p replace the 0, 5, 100 and 3 of the
    // bank, while the programs other than 1 keep their names and values.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(extra_of(bank[i]), extra_of(p)) << i;
        if (i == 1) { continue; }
        EXPECT_STREQ(bank[i].get_name(), before[i].get_name()) << i;
        EXPECT_EQ(values_of(bank[i]), values_of(before[i])) << i;
    }
    ASSERT_EQ(host.bank_arr.size(), 1u);
    EXPECT_EQ(extra_of(host.bank_arr[0][3]), extra_of(p));  // sent after the consistency pass
}

TEST_F(PresetStLdMgrFixture, ConsistencyWithoutExtraBytesEmptiesThemAndSendsNothing)
{
    // A reference without extra bytes is valid and empties the others. The pass itself sends
    // nothing; that is left to store.
    mgr.force_bank_consistancy(bank, make_prog(5, 0));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(bank[i].get_extra_byte_size(), 0) << i;
        EXPECT_EQ(values_of(bank[i]), values_of(before[i])) << i;
    }
    EXPECT_TRUE(host.bank_arr.empty());
}

TEST_F(PresetStLdMgrFixture, ConsistencyFromOneOfTheBanksOwnPrograms)
{
    mgr.force_bank_consistancy(bank, bank[2]);  // the reference lives in the bank it changes
    // Compared with the snapshot and not with bank[2]: if the pass damaged its own reference while
    // writing, all four could agree and still be wrong.
    for (int i = 0; i < 4; ++i) { EXPECT_EQ(extra_of(bank[i]), extra_of(before[2])) << i; }
    mppi::BankManager empty(0);
    mgr.force_bank_consistancy(empty, bank[2]);
    EXPECT_EQ(empty.get_nbr_prog(), 0);
}

// One operation on the manager and the number of banks the host must have received after it.
struct SendCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char*                                                   name;
    std::function<void(mppi::PresetStLdMgr&, mppi::BankManager&)> op;
    size_t                                                        nbr_sent;
};

// The count is 1 where the bank changes through a store or a rename, and 0 for loads, the current
// program, a bare consistency pass and places outside 0 to 3. A forced store touches all four
// programs and still counts as 1. StoreBank passes a copy, so the source is not the manager's own
// bank.
const SendCase SEND_CASES[] = {
    {"StoreBank", [](auto& m, auto& b) { m.store(mppi::BankManager(b)); }, 1},
    {"StoreProgram", [](auto& m, auto&) { m.store(0, make_prog(8, 2), false); }, 1},
    {"StoreProgramForced", [](auto& m, auto&) { m.store(3, make_prog(8, 2), true); }, 1},
    {"Rename", [](auto& m, auto&) { m.set_preset_name(1, "New"); }, 1},
    {"LoadProgram",
     [](auto& m, auto&)
     {
         mppi::ProgramSlot p;
         m.load(2, p);
     },
     0},
    {"LoadBank",
     [](auto& m, auto&)
     {
         mppi::BankManager d(4);
         m.load(d);
     },
     0},
    {"Consistency", [](auto& m, auto& b) { m.force_bank_consistancy(b, make_prog(1, 1)); }, 0},
    {"GetCurrent",
     [](auto& m, auto&)
     {
         mppi::ProgramSlot p;
         m.get_cur_program(p);
     },
     0},
    {"SetCurrent", [](auto& m, auto&) { m.set_cur_program(make_prog(1, 1)); }, 0},
    {"StoreOutsideTheBank", [](auto& m, auto&) { m.store(4, make_prog(8, 2), true); }, 0},
    {"RenameOutsideTheBank", [](auto& m, auto&) { m.set_preset_name(-1, "New"); }, 0},
};

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class PresetStLdMgrSend : public PresetStLdMgrFixture,
                          public ::testing::WithParamInterface<SendCase>
{
};

TEST_P(PresetStLdMgrSend, SendsTheBankOncePerChange)
{
    GetParam().op(mgr, bank);
    EXPECT_EQ(host.bank_arr.size(), GetParam().nbr_sent);
    // No operation sends a single program to the host, not even set_cur_program, which goes to the
    // DSP part.
    EXPECT_TRUE(host.prog_arr.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetStLdMgrSend, ::testing::ValuesIn(SEND_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetStLdMgrFixture, LoadsCopyProgramsOut)
{
    mppi::ProgramSlot p;
    mgr.load(2, p);
    EXPECT_STREQ(p.get_name(), "Prog 2");
    EXPECT_EQ(extra_of(p), extra_of(bank[2]));

    mppi::BankManager dst(4);
    mgr.load(dst);
    for (int i = 0; i < 4; ++i) { EXPECT_EQ(values_of(dst[i]), values_of(bank[i])) << i; }
}

TEST_F(PresetStLdMgrFixture, BanksOfOtherSizesAndBadPlacesStayInside)
{
    // Two programs into a bank of four: places 0 and 1 are replaced, 2 and 3 stay.
    mppi::BankManager small(2);
    small[0] = make_prog(20, 1);
    small[1] = make_prog(21, 1);
    mgr.store(small);
    EXPECT_STREQ(bank[1].get_name(), "Prog 21");
    expect_untouched(2);
    expect_untouched(3);

    // The other way round, a destination of one takes program 0 alone, which the store above has
    // made "Prog 20".
    mppi::BankManager dst(1);
    mgr.load(dst);
    EXPECT_STREQ(dst[0].get_name(), "Prog 20");

    mppi::ProgramSlot p = make_prog(30, 1);
    // One before the first place and one past the last: both leave p as it was.
    mgr.load(-1, p);
    mgr.load(4, p);
    EXPECT_STREQ(p.get_name(), "Prog 30");
    mgr.store(-1, make_prog(31, 1), false);
    expect_untouched(2);
}

TEST_F(PresetStLdMgrFixture, CurrentProgramGoesThroughTheDspPart)
{
    dsp.set_program_name("On Stage");
    dsp.cur[1]          = 0.75f;
    // Starts as a different program, so the name and value below can only come from the DSP part.
    mppi::ProgramSlot p = make_prog(3, 2);
    mgr.get_cur_program(p);
    EXPECT_STREQ(p.get_name(), "On Stage");
    EXPECT_EQ(p[1], 0.75f);

    mgr.set_cur_program(make_prog(6, 0));
    EXPECT_EQ(dsp.get_program_name(), "Prog 6");
    ASSERT_EQ(dsp.set_arr.size(), 1u);
    EXPECT_EQ(values_of(dsp.set_arr[0]), values_of(make_prog(6, 0)));
}

TEST_F(PresetStLdMgrFixture, RenameIsCutTo63Characters)
{
    const std::string long_name(80, 'x');
    mgr.set_preset_name(0, long_name.c_str());
    EXPECT_EQ(std::string(bank[0].get_name()), std::string(63, 'x'));
    EXPECT_EQ(values_of(bank[0]), values_of(before[0]));
}

TEST(PresetStLdData, FreshStateHasNoCurrentPreset)
{
    const mppi::PresetStLdData data(12);
    // Places count from 0, so -1 cannot be mistaken for a preset.
    EXPECT_EQ(data.get_cur_preset_nbr(), -1);
    EXPECT_EQ(data.get_transition_time(), 0.0f);
    EXPECT_EQ(data.get_nbr_presets(), 12);
}

}  // namespace
}  // namespace tvx::test
