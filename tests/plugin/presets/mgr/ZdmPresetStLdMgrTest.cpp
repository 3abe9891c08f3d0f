/*
 * Merges programs between a bank, a slot passed in and the running DSP, with an exclusion filter
 * whose set bits keep the destination's data. Loading and reading the current program stamp the
 * manager's author on the result, while storing leaves the source's author in place and sends the
 * bank to the host. The test programs are made from seed numbers that show up in their names,
 * sample ids and authors, so each check can tell where a part came from.
 */
#include "presets/mgr/ZdmPresetStLdMgr.h"

#include "presets/ZdmProgMaker.h"
#include "core/PresetDoubles.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace tvx::test
{
namespace
{

constexpr int NBR_PARAM = ZDM_NBR_PARAM;

mppi::ProgramSlot make_prog(int seed) { return make_zdm_prog(seed); }

ZdmPreset decode(const mppi::ProgramSlot& prog) { return decode_zdm(prog); }

// The bank is made from seeds 1 to 3 and the running program from seed 7, while the tests mostly
// pass in a slot from seed 5. Sample id 101 thus points to the bank, 501 to the slot and 701 to
// the DSP.
class ZdmPresetStLdMgrFixture : public ::testing::Test
{
protected:
    ZdmPresetStLdMgrFixture()
    {
        for (int i = 0; i < 3; ++i) { bank[i] = make_prog(i + 1); }
        dsp.cur = make_prog(7);
        // Bank, host and DSP are connected before init(), which takes the author name to stamp.
        mgr.set_bank_man(bank);
        mgr.set_host(host);
        mgr.set_dsp(dsp);
        mgr.init("Me");
    }

    // Declared before the manager, so that it outlives the manager that was given it.
    mppi::BankManager bank{3};
    RecHostGui        host;
    ProgDsp           dsp{std::string(NBR_PARAM, 'c')};
    ZdmPresetStLdMgr  mgr;
};

TEST_F(ZdmPresetStLdMgrFixture, LoadWithoutFilterCopiesAndStamps)
{
    mppi::ProgramSlot slot = make_prog(5);
    mgr.load_part(1, slot, 0);
    EXPECT_STREQ(slot.get_name(), "Prog 2");
    EXPECT_EQ(values_of(slot), values_of(bank[1]));
    const ZdmPreset got = decode(slot);
    const ZdmPreset src = decode(bank[1]);
    EXPECT_EQ(got.get_spl_set(0).get_id(), src.get_spl_set(0).get_id());
    EXPECT_EQ(got.get_polyphony(), src.get_polyphony());
    EXPECT_EQ(author_of(got), "Me");
}

TEST_F(ZdmPresetStLdMgrFixture, LoadKeepingSamplesTakesTheRest)
{
    mppi::ProgramSlot slot = make_prog(5);
    // Excludes the samples, so ids 501 and 502 of the slot remain. The slot's name remains too,
    // whereas a load with filter 0 replaces it.
    mgr.load_part(1, slot, 0x2000);
    EXPECT_STREQ(slot.get_name(), "Prog 5");
    EXPECT_EQ(values_of(slot), values_of(bank[1]));
    const ZdmPreset got = decode(slot);
    EXPECT_EQ(got.get_spl_set(0).get_id(), 501);
    EXPECT_EQ(got.get_spl_set(1).get_id(), 502);
    EXPECT_EQ(got.get_polyphony(), decode(bank[1]).get_polyphony());
    EXPECT_EQ(author_of(got), "Me");
}

TEST_F(ZdmPresetStLdMgrFixture, LoadExcludingAllOnlyStamps)
{
    const mppi::ProgramSlot before = make_prog(5);
    mppi::ProgramSlot       slot   = before;
    // Even with everything excluded the author is replaced, so a load never leaves the slot
    // entirely as it was.
    mgr.load_part(1, slot, 0xFFFF);
    EXPECT_EQ(values_of(slot), values_of(before));
    const ZdmPreset got = decode(slot);
    EXPECT_EQ(got.get_spl_set(0).get_id(), 501);
    EXPECT_EQ(got.get_nbr_midi_mod(), 6);
    EXPECT_EQ(got.get_polyphony(), 9);
    EXPECT_EQ(author_of(got), "Me");
}

TEST_F(ZdmPresetStLdMgrFixture, StoreWithConsistencyGivesEveryProgramTheChunkData)
{
    const mppi::ProgramSlot slot = make_prog(5);
    // The last argument spreads the extra data of the stored program over the whole bank. The
    // stored program takes the slot's data but keeps its own name, Prog 3.
    mgr.store_part(2, slot, 0, true);
    EXPECT_STREQ(bank[2].get_name(), "Prog 3");
    for (int i = 0; i < 3; ++i) { EXPECT_EQ(extra_of(bank[i]), extra_of(bank[2])) << i; }
    const ZdmPreset got = decode(bank[0]);
    EXPECT_EQ(got.get_spl_set(1).get_id(), 502);
    EXPECT_EQ(got.get_nbr_midi_mod(), 6);
    EXPECT_EQ(got.get_polyphony(), 9);
    // Seed 5 gives this phase as (5 + 1) / 16 = 0.375.
    EXPECT_DOUBLE_EQ(got.get_lfo_phase(1), 6.0 / 16.0);
    EXPECT_EQ(author_of(got), "author 5");
    ASSERT_EQ(host.bank_arr.size(), 1u);
    EXPECT_EQ(extra_of(host.bank_arr[0][0]), extra_of(bank[2]));
}

TEST_F(ZdmPresetStLdMgrFixture, CurProgramNamesOrKeepsTheSlotName)
{
    mppi::ProgramSlot slot = make_prog(5);
    mgr.get_cur_program_part(slot, 0);
    EXPECT_STREQ(slot.get_name(), "Running");
    EXPECT_EQ(decode(slot).get_spl_set(0).get_id(), 701);

    mppi::ProgramSlot kept = make_prog(5);
    // This bit keeps the slot's name; the samples still come from the running program.
    mgr.get_cur_program_part(kept, 0x4000);
    EXPECT_STREQ(kept.get_name(), "Prog 5");
    EXPECT_EQ(decode(kept).get_spl_set(0).get_id(), 701);
    EXPECT_EQ(author_of(decode(kept)), "Me");
}

TEST_F(ZdmPresetStLdMgrFixture, SetCurProgramWithParameterToggleTakesSamplesAndMidiOnly)
{
    const mppi::ProgramSlot slot = make_prog(5);
    // Here the running program is the destination: the excluded parameters and polyphony stay as
    // they are, and samples and modulations come from the slot.
    mgr.set_cur_program(slot, 0x87FF);
    ASSERT_EQ(dsp.set_arr.size(), 1u);
    EXPECT_EQ(dsp.get_program_name(), "Running");
    const mppi::ProgramSlot& applied = dsp.set_arr[0];
    const ZdmPreset          got     = decode(applied);
    const ZdmPreset          cur     = decode(dsp.cur);
    const ZdmPreset          src     = decode(slot);
    // The tempo sits outside the toggle, so it follows the preset.
    EXPECT_EQ(got.get_param(0), src.get_param(0));
    // Fatal, so a wrong merge stops at the first parameter instead of reporting each one.
    for (int i = 1; i < NBR_PARAM; ++i) { ASSERT_EQ(got.get_param(i), cur.get_param(i)) << i; }
    EXPECT_EQ(got.get_spl_set(0).get_id(), 501);
    EXPECT_EQ(got.get_nbr_midi_mod(), 6);
    EXPECT_EQ(got.get_polyphony(), cur.get_polyphony());
}

TEST_F(ZdmPresetStLdMgrFixture, LongAuthorIsStampedAsItsFirst63Characters)
{
    const std::string author(80, 'a');
    // init() may be called again and replaces the author given by the fixture.
    mgr.init(author);
    mppi::ProgramSlot slot;
    mgr.load_part(0, slot, 0);
    EXPECT_EQ(author_of(decode(slot)), author.substr(0, 63));
}

TEST_F(ZdmPresetStLdMgrFixture, BankFormsMergeKeepingTheDestinationNames)
{
    mppi::BankManager other{4};
    for (int i = 0; i < 4; ++i) { other[i] = make_prog(i + 5); }
    // The bank has three programs and the destination four, so the fourth is left alone and keeps
    // its own author.
    mgr.load_part(other, 0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(other[i].get_name(), ("Prog " + std::to_string(i + 5)).c_str()) << i;
        EXPECT_EQ(values_of(other[i]), values_of(bank[i])) << i;
        EXPECT_EQ(author_of(decode(other[i])), "Me") << i;
    }
    EXPECT_EQ(author_of(decode(other[3])), "author 8");

    mppi::BankManager copy{3};
    // Without a filter the names are copied as well, and the author is still stamped.
    mgr.load(copy);
    EXPECT_STREQ(copy[1].get_name(), "Prog 2");
    EXPECT_EQ(author_of(decode(copy[1])), "Me");

    mppi::BankManager src{3};
    for (int i = 0; i < 3; ++i) { src[i] = make_prog(i + 5); }
    // Storing keeps the bank's names and, through this filter, its samples, and takes the values
    // and the author from the source.
    mgr.store_part(src, 0x2000);
    ASSERT_EQ(host.bank_arr.size(), 1u);
    EXPECT_STREQ(bank[0].get_name(), "Prog 1");
    EXPECT_EQ(values_of(bank[0]), values_of(src[0]));
    EXPECT_EQ(decode(bank[0]).get_spl_set(0).get_id(), 101);
    EXPECT_EQ(author_of(decode(bank[0])), "author 5");
}

TEST(ZdmPresetStLdMgr, EmptyBankFormsDoNothing)
{
    mppi::BankManager empty{0};
    RecHostGui        host;
    ZdmPresetStLdMgr  mgr;
    mgr.set_bank_man(empty);
    mgr.set_host(host);
    mppi::BankManager other{2};
    other[0]                     = make_prog(1);
    const mppi::BankManager kept = other;
    mgr.store_part(other, 0);
    mgr.load_part(other, 0);
    // Index 0 is already out of range in an empty bank, so the call must return without storing or
    // sending anything to the host.
    mgr.store_part(0, other[0], 0, true);
    EXPECT_TRUE(host.bank_arr.empty());
    EXPECT_EQ(extra_of(other[0]), extra_of(kept[0]));
}

}  // namespace
}  // namespace tvx::test
