/*
 * Checks which banks a BankConverter accepts and that judging a bank leaves it unchanged. Each
 * table row builds a bank of default presets, may damage program 0, and passes it to convert_bank
 * directly. The same bank then goes to disk and back through the bank file reader with the
 * converter attached, so the reader's handling of a refusal is covered as well. A last test puts
 * single programs through convert_prog.
 */
#include "presets/banks/BankConverter.h"

#include "presets/codec/PresetChunk.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// 12 programs; program 0 holds the codec's chunk data, the others no extra bytes.
mppi::BankManager make_product_bank(int nbr_prog = 12)
{
    mppi::BankManager bank(nbr_prog);
    for (int p = 0; p < nbr_prog; ++p) { bank[p].set_nbr_param(1216); }
    if (nbr_prog > 0)
    {
        ZdmPresetCodec codec;
        codec.zdm_preset_to_program_slot(ZdmPreset(), bank[0]);
    }
    return bank;
}

struct Case
{
    const char* _name_0;
    int         _nbr_prog;
    // Null leaves the bank as built. Otherwise it is applied to program 0, so a row without
    // programs must keep it null.
    void (*_damage)(mppi::ProgramSlot& prog);
    bool _accepted;
};

// The counts 11 and 13 sit one either side of the accepted 12, and 7 bytes is one short of 8.
const Case case_arr[] = {
    {"CodecChunkData", 12, nullptr, true},
    {"ElevenPrograms", 11, nullptr, false},
    {"ThirteenPrograms", 13, nullptr, false},
    {"NoProgram", 0, nullptr, false},
    {"FewerThanEightBytes", 12, [](mppi::ProgramSlot& p) { p.set_extra_byte_size(7); }, false},
    {"DuplicateSampleSet", 12,
     [](mppi::ProgramSlot& p)
     { std::memcpy(p.use_extra_byte_buf() + PresetChunk::POS_MISC, "SPLS", 4); },
     false},
    {"OtherPlugin", 12,
     [](mppi::ProgramSlot& p) { std::memcpy(p.use_extra_byte_buf() + 8, "ABCD", 4); }, false},
};

class BankConverterCase : public ::testing::TestWithParam<Case>
{
};

TEST_P(BankConverterCase, AcceptsOnlyProductBanks)
{
    const Case&       c    = GetParam();
    mppi::BankManager bank = make_product_bank(c._nbr_prog);
    // The count is tested first because an empty bank has no program 0. The fixed size ensures
    // that the damage below starts from complete chunk data.
    ASSERT_EQ(bank.get_nbr_prog() == 0 || bank[0].get_extra_byte_size() == 16788, true);
    if (c._damage != nullptr) { c._damage(bank[0]); }
    // Copied after the damage, so the comparison is with exactly what the converter received.
    const mppi::BankManager before = bank;

    BankConverter conv;
    EXPECT_EQ(conv.convert_bank(bank), c._accepted);
    // Nothing in the bank changes.
    ASSERT_EQ(bank.get_nbr_prog(), before.get_nbr_prog());
    if (bank.get_nbr_prog() > 0)
    {
        // Asserted before the memcmp, which would read past the shorter buffer if the sizes
        // differed.
        ASSERT_EQ(bank[0].get_extra_byte_size(), before[0].get_extra_byte_size());
        EXPECT_EQ(std::memcmp(bank[0].use_extra_byte_buf(), before[0].use_extra_byte_buf(),
                              size_t(bank[0].get_extra_byte_size())),
                  0);
    }

    // Through the bank file reader: a refusal leaves the destination as it was.
    tvx::test::TempDir dir;
    const std::string  path = dir.get_path() + "/b.zdm";
    ASSERT_EQ(mppi::VtpbFileOp::save_bank(path.c_str(), bank), 0);
    // Three programs, one of them named, so that a partial overwrite would show in the count or in
    // the name.
    mppi::BankManager dst(3);
    dst[1].set_name("Kept");
    const int ret = mppi::VtpbFileOp::load_bank(path.c_str(), dst, &conv, false);
    if (c._accepted)
    {
        EXPECT_EQ(ret, 0);
        EXPECT_EQ(dst.get_nbr_prog(), 12);
    }
    else
    {
        EXPECT_EQ(ret, -1013);
        ASSERT_EQ(dst.get_nbr_prog(), 3);
        EXPECT_STREQ(dst[1].get_name(), "Kept");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BankConverterCase, ::testing::ValuesIn(case_arr),
                         [](const ::testing::TestParamInfo<Case>& i)
                         { return std::string(i.param._name_0); });

TEST(BankConverter, ProgramCheckLooksOnlyAtTheChunkData)
{
    BankConverter     conv;
    mppi::ProgramSlot prog;
    // A fresh slot has no chunk data yet and is refused. The codec call is all that separates it
    // from the accepted slot below.
    EXPECT_FALSE(conv.convert_prog(prog));
    ZdmPresetCodec codec;
    codec.zdm_preset_to_program_slot(ZdmPreset(), prog);
    EXPECT_TRUE(conv.convert_prog(prog));
}

}  // namespace
