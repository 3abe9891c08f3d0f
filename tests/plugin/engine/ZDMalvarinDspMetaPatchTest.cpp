#include "engine/ZDMalvarinDsp.h"

#include "presets/codec/PresetChunk.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/MetaPLoaderReqInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include "DspRig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using tvx::test::DspRig;

constexpr int PROBE_ID = 390;  // the voice volume: a plain value no program change puts back

// Program 0 of a product bank as the codec writes it, its values shifted by offset and named.
mppi::BankManager make_product_bank(const char* name_0, float offset, int nbr_prog = 12)
{
    mppi::BankManager bank = tvx::test::make_bank(nbr_prog);
    if (nbr_prog > 0)
    {
        ZdmPreset preset;
        for (int i = 0; i < preset.get_nbr_param(); ++i)
        {
            preset.set_param(i, std::fmod(offset + 0.001f * float(i), 1.f));
        }
        ZdmPresetCodec codec;
        codec.zdm_preset_to_program_slot(preset, bank[0]);
        bank[0].set_name(name_0);
    }
    return bank;
}

void save(const std::string& path, const mppi::BankManager& bank)
{
    ASSERT_EQ(mppi::VtpbFileOp::save_bank(path.c_str(), bank), 0);
}

int count_boxes(const tvx::test::LogCapture& log)
{
    int n = 0;
    for (const std::string& l : log.get_lines())
    {
        n += (l.find("SimpleMessageBoxImpl::do_ask '") != std::string::npos) ? 1 : 0;
    }
    return n;
}

struct MetaCase
{
    const char* _name_0;
    // What b.zdm holds when program change 1 arrives; null keeps the valid bank of the scan.
    void (*_damage)(const std::string& path);
    bool _accepted;
};

const MetaCase meta_case_arr[] = {
    {"ProductBankIsInstalled", nullptr, true},
    {"ElevenPrograms",
     [](const std::string& path) { save(path, make_product_bank("b", 0.25f, 11)); }, false},
    {"ThirteenPrograms",
     [](const std::string& path) { save(path, make_product_bank("b", 0.25f, 13)); }, false},
    {"ProgramZeroWithoutChunkData",
     [](const std::string& path)
     {
         mppi::BankManager bank = make_product_bank("b", 0.25f);
         bank[0].set_extra_byte_size(0);
         save(path, bank);
     },
     false},
    {"ProgramZeroOfAnotherPlugin",
     [](const std::string& path)
     {
         mppi::BankManager bank = make_product_bank("b", 0.25f);
         std::memcpy(bank[0].use_extra_byte_buf() + PresetChunk::POS_PIID + 8, "ABCD", 4);
         save(path, bank);
     },
     false},
    {"DamagedFile", [](const std::string& path) { tvx::test::write_file(path, "VTPB"); }, false},
};

class MetaPatchRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(_rig._init_ret, 0);
        block();  // the host's first render hands over its own starting bank: out of the way
    }

    // One host block: the host's bank hand-over, then the DSP object's block.
    void block()
    {
        _rig.host().render();
        _rig.render(64);
    }
    void prog_change(int chn, long prog)
    {
        _rig.dsp().set_time_stamp(0);
        _rig.dsp().send_midi_program_change(chn, prog);
        block();  // the MIDI chain hands the number to the loader
    }
    // Background pass, block, background pass, block: a loaded bank is in place after this.
    void settle()
    {
        _rig.host().idle();
        block();
        _rig.host().idle();
        block();
    }

    DspRig             _rig;
    tvx::test::TempDir _banks{"tvx_metap_dsp"};
};

class ZDMalvarinDspMetaPatch : public MetaPatchRig, public ::testing::WithParamInterface<MetaCase>
{
};

TEST_P(ZDMalvarinDspMetaPatch, ProgramChangeLoadsOnlyWhatTheConverterAccepts)
{
    const MetaCase&   c   = GetParam();
    ZDMalvarinDsp&    dsp = _rig.dsp();
    const std::string a   = _banks.get_path() + "/a.zdm";
    const std::string b   = _banks.get_path() + "/b.zdm";
    save(a, make_product_bank("a", 0.125f));
    save(b, make_product_bank("b", 0.25f));

    tvx::test::LogCapture log;
    dsp.use_metapatch_loader_req()->dir_scan_req(_banks.get_path());
    ASSERT_TRUE(_rig.host().idle());
    // Both files pass the DSP object's converter at scan time.
    ASSERT_EQ(log.count("INFO", "SimpleMessageBoxImpl::do_ask 'Mapping done' | '2 meta patches "
                                "mapped.'"),
              1);

    if (c._damage != nullptr) { c._damage(b); }
    const mppi::BankManager before     = dsp.use_bank();
    const std::string       name       = dsp.get_program_name();
    const float             probe      = dsp.get_param_ref(PROBE_ID).get_val();
    const size_t            nbr_called = _rig.host()._program_call_arr.size();

    prog_change(4, 1);
    settle();

    EXPECT_EQ(count_boxes(log), 1);  // a refused file is not reported
    const mppi::BankManager& bank = dsp.use_bank();
    if (c._accepted)
    {
        ASSERT_EQ(bank.get_nbr_prog(), 12);
        EXPECT_STREQ(bank[0].get_name(), "b");
        EXPECT_EQ(dsp.get_program_name(), "b");
        EXPECT_FLOAT_EQ(dsp.get_param_ref(PROBE_ID).get_val(), 0.25f + 0.001f * PROBE_ID);
        ASSERT_EQ(_rig.host()._program_call_arr.size(), nbr_called + 1);
        EXPECT_EQ(_rig.host()._program_call_arr.back()._priority, 125);
        return;
    }

    // The bank, the program and the host stay as they were.
    ASSERT_EQ(bank.get_nbr_prog(), before.get_nbr_prog());
    for (int k = 0; k < bank.get_nbr_prog(); ++k)
    {
        EXPECT_STREQ(bank[k].get_name(), before[k].get_name()) << k;
        ASSERT_EQ(bank[k].get_nbr_param(), before[k].get_nbr_param()) << k;
        for (int i = 0; i < bank[k].get_nbr_param(); ++i)
        {
            ASSERT_EQ(bank[k][i], before[k][i]) << k << " " << i;
        }
        ASSERT_EQ(bank[k].get_extra_byte_size(), before[k].get_extra_byte_size()) << k;
    }
    EXPECT_EQ(dsp.get_program_name(), name);
    EXPECT_EQ(dsp.get_param_ref(PROBE_ID).get_val(), probe);
    EXPECT_EQ(_rig.host()._program_call_arr.size(), nbr_called);
    EXPECT_FALSE(_rig.host().use_shared_bank().has_new_data());

    // The loader is not stuck: the next accepted file goes in.
    prog_change(0, 0);
    settle();
    ASSERT_EQ(dsp.use_bank().get_nbr_prog(), 12);
    EXPECT_STREQ(dsp.use_bank()[0].get_name(), "a");
    EXPECT_EQ(dsp.get_program_name(), "a");
    EXPECT_EQ(count_boxes(log), 1);
}

// Smoothed settings whose value is not yet their parameter's.
int nbr_gliding(const ZDMalvarinDsp& dsp)
{
    int n = 0;
    for (const auto& [param_ptr, full_ptr] : dsp.use_zdm_params())
    {
        n += (std::fabs(full_ptr->get_inertia_val() - double(param_ptr->get_val())) > 1e-4) ? 1 : 0;
    }
    return n;
}

// A program change puts the meta-patch's first program in place whole: the first block after
// it plays its notes on the new program's settings, not on settings gliding there from the
// program before (a burst or a click in the first milliseconds, where later strikes have none).
TEST_F(MetaPatchRig, ProgramPutInPlaceLandsBeforeTheNextBlocksNotes)
{
    ZDMalvarinDsp&    dsp = _rig.dsp();
    const std::string a   = _banks.get_path() + "/a.zdm";
    const std::string b   = _banks.get_path() + "/b.zdm";
    save(a, make_product_bank("a", 0.125f));
    save(b, make_product_bank("b", 0.625f));
    dsp.use_metapatch_loader_req()->dir_scan_req(_banks.get_path());
    ASSERT_TRUE(_rig.host().idle());
    prog_change(0, 0);
    settle();
    ASSERT_EQ(dsp.get_program_name(), "a");
    for (int i = 0; i < 64; ++i) { block(); }

    prog_change(0, 1);
    _rig.host().idle();  // loads the file
    block();             // finds it loaded
    _rig.host().idle();  // puts bank and program in place
    ASSERT_EQ(dsp.get_program_name(), "b");
    const int nbr_before = nbr_gliding(dsp);
    EXPECT_GT(nbr_before, 20);  // the program differs in many smoothed settings
    _rig.note_on(0, 60, 0);
    block();
    EXPECT_EQ(nbr_gliding(dsp), 0) << "of " << nbr_before;
    EXPECT_GT(_rig.nbr_active_voices(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZDMalvarinDspMetaPatch, ::testing::ValuesIn(meta_case_arr),
                         [](const ::testing::TestParamInfo<MetaCase>& i)
                         { return std::string(i.param._name_0); });

}  // namespace
