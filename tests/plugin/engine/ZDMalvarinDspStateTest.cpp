#include "engine/ZDMalvarinDsp.h"

#include "engine/fx/Effect.h"
#include "engine/voice/SynthCore.h"
#include "presets/codec/StateChunk.h"
#include "presets/codec/ZdmPreset.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "basic/BigEndian.h"
#include "basic/SerializableInterface.h"
#include "mppi/core/morph/PMorpherDspInterface.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/PresetDescMidiMod.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/hp/HPDspMgrInterface.h"
#include "mppi/hp/HPLayout.h"
#include "mppi/mpc/MPCMgrInterface.h"

#include "DspRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;
using tvx::test::DspRig;

constexpr long MAX_SIZE = 282544;

Bytes write_state(ZDMalvarinDsp& dsp)
{
    basic::SerializableInterface* ser_ptr = dsp.get_serializer();
    Bytes                         img(size_t(ser_ptr->get_object_size()), 0x5A);
    EXPECT_EQ(ser_ptr->write_to_memory(img.data()), 0);
    return img;
}

int read_state(ZDMalvarinDsp& dsp, const Bytes& img)
{
    return dsp.get_serializer()->read_from_memory(img.data(), long(img.size()));
}

// A bank of 12 full-size programs handed to the DSP part as the editor would.
void install_full_bank(DspRig& rig)
{
    mppi::BankManager bank = tvx::test::make_bank(12);
    for (int p = 0; p < 12; ++p)
    {
        bank[p].set_extra_byte_size(16788);
        bank[p].set_extra_byte(100, uint8_t(p + 1));
    }
    rig.host().update_bank_from_gui(bank);
    rig.host().render();
    rig.render(64);
}

class ZDMalvarinDspState : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(_rig._init_ret, 0); }

    // The next host block: the pending bank first, then the block.
    void block()
    {
        _rig.host().render();
        _rig.render(64);
    }

    DspRig _rig;
};

TEST_F(ZDMalvarinDspState, FullBankFillsTheImageAndRoundTrips)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    install_full_bank(_rig);
    // A current program with a sample, MIDI modulations and LFO phases.
    {
        mppi::ProgramSlot prog;
        dsp.get_program(prog);
        ZdmPresetCodec codec;
        ZdmPreset      preset;
        codec.program_slot_to_zdm_preset(prog, preset);
        preset.get_spl_set(0).set_activity(true);
        preset.get_spl_set(0).set_id(31);
        preset.get_spl_set(0).set_name("Lib/Choir.wav");
        for (int i = 0; i < 85; ++i) { preset.set_lfo_phase(i, 0.005 * i); }
        int n = 0;
        for (int i = 1; i < 1216 && n < 3; ++i)
        {
            if (!dsp.use_mpc_mgr().is_param_midi(i)) { continue; }
            mppi::PresetDescMidiMod mod;
            mod.set_param(i);
            mod.set_src(4);
            mod.set_curve(0);
            mod.set_lvl(0.25);
            preset.set_midi_mod(n++, mod);
        }
        ASSERT_GT(n, 0);
        preset.set_nbr_midi_mod(n);
        codec.zdm_preset_to_program_slot(preset, prog);
        dsp.set_program(prog);
    }
    dsp.set_program_name("Before");
    dsp.get_param_ref(390).set_val(0.125f);
    dsp.use_hp_dsp_cmd().set_param(StateChunk::HP_SENSIT, 0.75f);
    dsp.set_ovrspl(2);
    dsp.set_synth_channel(6);
    block();

    EXPECT_EQ(dsp.get_serializer()->get_object_size(), MAX_SIZE);
    const Bytes img = write_state(dsp);
    EXPECT_EQ(std::memcmp(img.data() + MAX_SIZE - 44, "Malv", 4), 0);
    EXPECT_EQ(img[size_t(MAX_SIZE - 36 + 4)], 2);
    EXPECT_EQ(img[size_t(MAX_SIZE - 36 + 5)], 6);

    // Change everything, then read the image back.
    dsp.set_program_name("After");
    dsp.get_param_ref(390).set_val(0.9f);
    dsp.use_hp_dsp_cmd().set_param(StateChunk::HP_SENSIT, 0.1f);
    dsp.set_ovrspl(1);
    dsp.set_synth_channel(-1);
    _rig.host().update_bank_from_gui(tvx::test::make_bank(3));
    block();

    EXPECT_EQ(read_state(dsp, img), 0);
    EXPECT_EQ(dsp.get_program_name(), "Before");
    block();
    EXPECT_FLOAT_EQ(dsp.get_param_ref(390).get_val(), 0.125f);
    EXPECT_FLOAT_EQ(dsp.use_hp_dsp_mgr().use_param_ref(StateChunk::HP_SENSIT).get_val(), 0.75f);
    EXPECT_EQ(dsp.use_synth_core()->get_ovrspl(), 2);
    EXPECT_EQ(dsp.get_synth_channel(), 6);
    ASSERT_EQ(dsp.use_bank().get_nbr_prog(), 12);
    EXPECT_EQ(dsp.use_bank()[11].get_extra_byte(100), 12);
    long        id     = 0;
    const char* path_0 = nullptr;
    ASSERT_TRUE(dsp.use_spl_dsp().get_requested_sample(0, id, path_0));
    EXPECT_STREQ(path_0, "Lib/Choir.wav");
    const Bytes again = write_state(dsp);
    const auto  diff  = std::mismatch(again.begin(), again.end(), img.begin());
    EXPECT_EQ(diff.first - again.begin(), long(img.size()));
}

TEST_F(ZDMalvarinDspState, BankWaitsForTheHostsHandOver)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    dsp.get_param_ref(404).set_val(0.5f);
    const Bytes img = write_state(dsp);
    dsp.get_param_ref(404).set_val(0.25f);
    _rig.host().update_bank_from_gui(tvx::test::make_bank(2));
    block();
    ASSERT_EQ(dsp.use_bank().get_nbr_prog(), 2);

    EXPECT_EQ(read_state(dsp, img), 0);
    // The program is in the parameters, which the next block takes; the bank the audio thread
    // reads stays until the host hands the new one over.
    EXPECT_FLOAT_EQ(dsp.get_param_ref(404).get_val(), 0.5f);
    EXPECT_EQ(dsp.use_bank().get_nbr_prog(), 2);
    block();
    EXPECT_EQ(dsp.use_bank().get_nbr_prog(), 12);
}

// Saved before the host's next block, the state holds the bank the image brought, though the
// audio thread still plays the old one; the block then installs that bank.
TEST_F(ZDMalvarinDspState, ImageWrittenBeforeTheHandOverHoldsItsBank)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    install_full_bank(_rig);
    const Bytes img = write_state(dsp);
    _rig.host().update_bank_from_gui(tvx::test::make_bank(2));
    block();

    EXPECT_EQ(read_state(dsp, img), 0);
    EXPECT_EQ(write_state(dsp), img);
    EXPECT_EQ(dsp.use_bank().get_nbr_prog(), 2);
    block();
    EXPECT_EQ(dsp.use_bank().get_nbr_prog(), 12);
    // From the bank chunk on, behind the identifier and the program, which the block moves on.
    size_t bank_pos = 0;
    while (bank_pos + 8 <= img.size() && std::memcmp(&img[bank_pos], "Bank", 4) != 0)
    {
        bank_pos += 8 + basic::read_be_u32(&img[bank_pos + 4]);
    }
    ASSERT_LT(bank_pos, img.size());
    const Bytes again = write_state(dsp);
    EXPECT_TRUE(
        std::equal(again.begin() + long(bank_pos), again.end(), img.begin() + long(bank_pos)));
}

TEST_F(ZDMalvarinDspState, BankFromAnImageReachesTheSampleBankerOnTheAudioThread)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    // Every program of the bank plays sample 55 on oscillator 0.
    mppi::BankManager bank = tvx::test::make_bank(12);
    ZdmPresetCodec    codec;
    for (int p = 0; p < 12; ++p)
    {
        ZdmPreset preset;
        codec.program_slot_to_zdm_preset(bank[p], preset);
        preset.get_spl_set(0).set_activity(true);
        preset.get_spl_set(0).set_id(55);
        preset.get_spl_set(0).set_name("Lib/Organ.wav");
        codec.zdm_preset_to_program_slot(preset, bank[p]);
    }
    _rig.host().update_bank_from_gui(bank);
    block();
    const Bytes img = write_state(dsp);

    _rig.host().update_bank_from_gui(tvx::test::make_bank(2));
    block();
    EXPECT_FALSE(
        SampleBanker::is_spl_in_preset_list(dsp.use_sample_banker().use_current_list(), 55));

    EXPECT_EQ(read_state(dsp, img), 0);
    EXPECT_FALSE(
        SampleBanker::is_spl_in_preset_list(dsp.use_sample_banker().use_current_list(), 55));
    block();
    EXPECT_TRUE(
        SampleBanker::is_spl_in_preset_list(dsp.use_sample_banker().use_current_list(), 55));
}

// A host restoring the state under a held note: the image sets the oversampling factor it
// already has, which is no change; the note plays on in the voice it had. It stopped with every
// other voice at the next block, and its key never came back.
TEST_F(ZDMalvarinDspState, RestoreUnderAHeldNoteKeepsItsVoice)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    _rig.note_on(0, 60);
    for (int b = 0; b < 8; ++b) { block(); }
    int voice = -1;
    for (int i = 0; i < SynthCore::NBR_VOICES && voice < 0; ++i)
    {
        if (dsp.use_synth_core()->use_voice(i).is_key_on()) { voice = i; }
    }
    ASSERT_GE(voice, 0);
    ASSERT_EQ(read_state(dsp, write_state(dsp)), 0);
    for (int b = 0; b < 16; ++b)
    {
        block();
        ASSERT_TRUE(dsp.use_synth_core()->use_voice(voice).is_key_on()) << "block " << b;
        ASSERT_EQ(dsp.use_synth_core()->use_voice(voice).get_note_id(), 60);
    }
    EXPECT_EQ(dsp.use_synth_core()->get_ovrspl(), 1);
}

TEST_F(ZDMalvarinDspState, RefusedImageChangesNothing)
{
    ZDMalvarinDsp& dsp = _rig.dsp();
    Bytes          img = write_state(dsp);
    dsp.get_param_ref(404).set_val(0.75f);
    // A second "Sett" where the zero tail starts.
    const long tail = 72 + 21728 + 8 + 12 * (76 + 4 * 1216);
    std::memcpy(img.data() + tail, "Sett", 4);
    EXPECT_EQ(read_state(dsp, img), -3);
    block();
    EXPECT_FLOAT_EQ(dsp.get_param_ref(404).get_val(), 0.75f);
    EXPECT_EQ(dsp.get_serializer()->read_from_memory(img.data(), 11), -1);
    EXPECT_EQ(dsp.get_serializer()->read_from_memory(img.data(), 7), -4);
}

enum class Change
{
    KEY_ZONE_OFF,
    PROGRAM,
    POLYPHONY
};

struct RestoreCase
{
    const char* name;
    Change      change;
    long        frame;  // of the notes in the first block after the restore
    int         nbr_notes;
};

class ZDMalvarinDspRestoreNotes : public ::testing::TestWithParam<RestoreCase>
{
};

// A fresh instance's state with one setting changed, restored into another fresh instance: the
// notes of the first block after it sound, from its first frame on too (the change takes
// effect before them, its all-notes-off included).
TEST_P(ZDMalvarinDspRestoreNotes, NotesOfTheFirstBlockAfterARestoreSound)
{
    const RestoreCase& c = GetParam();
    DspRig             saver;
    ASSERT_EQ(saver._init_ret, 0);
    ZDMalvarinDsp& src = saver.dsp();
    switch (c.change)
    {
    case Change::KEY_ZONE_OFF:
        src.use_hp_dsp_mgr().use_param_ref(mppi::hp::MALV_OFFSET).set_val_nat(-1);
        break;
    case Change::PROGRAM:
        ASSERT_GE(src.use_bank().get_nbr_prog(), 4);
        src.set_program(src.use_bank()[3]);
        break;
    case Change::POLYPHONY:
        src.use_hp_dsp_mgr().use_param_ref(mppi::hp::POLYPHONY).set_val_nat(16);
        break;
    }
    saver.host().render();
    saver.render(64);
    const Bytes img = write_state(src);

    DspRig player;
    ASSERT_EQ(player._init_ret, 0);
    ASSERT_EQ(read_state(player.dsp(), img), 0);
    for (int i = 0; i < c.nbr_notes; ++i) { player.note_on(0, 48 + i, c.frame); }
    player.host().render();
    // A stopped note leaves only the anti-denormal offsets, far below -60 dBFS.
    float peak = 0.f;
    for (int b = 0; b < 16; ++b)
    {
        player.render(64);
        for (size_t i = 0; i < 64; ++i)
        {
            peak = std::max({peak, std::fabs(player._left[i]), std::fabs(player._right[i])});
        }
    }
    EXPECT_GT(peak, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZDMalvarinDspRestoreNotes,
    ::testing::Values(RestoreCase{"KeyZoneOffFrame0", Change::KEY_ZONE_OFF, 0, 1},
                      RestoreCase{"KeyZoneOffFrame1", Change::KEY_ZONE_OFF, 1, 1},
                      RestoreCase{"KeyZoneOffChordFrame0", Change::KEY_ZONE_OFF, 0, 32},
                      RestoreCase{"ProgramFrame0", Change::PROGRAM, 0, 1},
                      RestoreCase{"PolyphonyFrame0", Change::POLYPHONY, 0, 1},
                      RestoreCase{"PolyphonyChordFrame0", Change::POLYPHONY, 0, 32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZDMalvarinDspStateAlloc, BlockAfterReadingAnImageAllocatesNothing)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    const Bytes    img = write_state(dsp);
    EXPECT_EQ(read_state(dsp, img), 0);
    rig.host().render();  // the bank: its own hand-over is tested elsewhere
    std::vector<float> l(64), r(64);
    float*             out[2] = {l.data(), r.data()};
    {
        tvx::test::AllocGuard guard;
        dsp.process_replacing(out, nullptr, 64, false);
        EXPECT_EQ(guard.get_count(), 0u);
    }
}

TEST(ZDMalvarinDspStateConcurrency, ImagesReadAndWrittenWhileTheAudioThreadRenders)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    dsp.get_param_ref(404).set_val(0.5f);
    const Bytes       img_a = write_state(dsp);
    std::atomic<bool> stop{false};

    std::thread host_main(
        [&]
        {
            Bytes             img(static_cast<size_t>(MAX_SIZE), 0);
            mppi::ProgramSlot prog;
            for (int k = 0; k < 40; ++k)
            {
                EXPECT_EQ(read_state(dsp, img_a), 0);
                // Programs from the editor too, with phases and parameters changing.
                dsp.get_program(prog);
                prog[277] = float(k % 4) * 0.25f;
                dsp.set_program(prog);
                EXPECT_EQ(dsp.get_serializer()->write_to_memory(img.data()), 0);
                EXPECT_EQ(std::memcmp(img.data(), "PIID", 4), 0);
            }
            stop.store(true);
        });

    int k = 0;
    while (!stop.load() || k < 10)
    {
        rig.note_on(0, 50 + (k % 20), 5);
        rig.note_off(0, 50 + ((k + 10) % 20), 30);
        rig.host().render();
        rig.render(64);
        ++k;
    }
    host_main.join();
    rig.host().render();
    rig.render(64);
    EXPECT_FLOAT_EQ(dsp.get_param_ref(404).get_val(), 0.5f);
    EXPECT_EQ(dsp.use_bank().get_nbr_prog(), 12);
}

// A program put in place while a zone key's morph runs is what plays: the morph stops at once,
// its rising levels with it, and the morph guard ends. Slow (velocity 19: about 0.85 s) and fast
// (velocity 127: 8 ms, its louder levels rising over 0.2 s) morphs, the program given by the
// editor or host (set_program) or a restored state.
struct PutCase
{
    const char* _name_0;
    float       _velo;
    double      _at;  // s after the key
    bool        _state_flag;
    int         _mode = 0;  // 1: "Morphing Back&Forth", whose release would go back
    // Another zone key struck after the program and released before the first: the gesture
    // morphs again, and its last release comes back to the program put in place.
    bool _second_key_flag = false;
};

class ZDMalvarinDspPutProgram : public ::testing::TestWithParam<PutCase>
{
};

std::vector<float> param_values(ZDMalvarinDsp& dsp)
{
    std::vector<float> arr;
    for (int i = 0; i < dsp.get_nbr_param(); ++i) { arr.push_back(dsp.get_param_ref(i).get_val()); }
    return arr;
}

bool is_morphing(ZDMalvarinDsp& dsp) { return dsp.use_preset_morpher_dsp()->is_morphing(); }

// The first parameter whose value differs, or -1.
int first_difference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    {
        if (!(a[i] == b[i])) { return int(i); }
    }
    return (a.size() == b.size()) ? -1 : int(std::min(a.size(), b.size()));
}

TEST_P(ZDMalvarinDspPutProgram, ProgramPutInPlaceDuringAMorphPlaysAsLoaded)
{
    const PutCase& c = GetParam();
    DspRig         rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    dsp.use_hp_dsp_mgr().use_param_ref(mppi::hp::MALV_MODE).set_val_nat(c._mode);
    rig.note_on(0, 60);
    rig.render(64);
    rig.note_on(0, 36 + 9, 0, c._velo);  // zone key: program 9
    const long nbr_blocks = std::lround(c._at * DspRig::FS / 64);
    for (long b = 0; b < nbr_blocks; ++b) { rig.render(64); }
    ASSERT_TRUE(is_morphing(dsp));
    ASSERT_TRUE(dsp.use_effect()->is_morph_guard_on());

    mppi::ProgramSlot prog = dsp.use_bank()[4];
    if (c._state_flag) { dsp.apply_state_program(prog); }
    else { dsp.set_program(prog); }
    const std::vector<float> put = param_values(dsp);
    rig.render(64);
    EXPECT_FALSE(is_morphing(dsp));
    EXPECT_FALSE(dsp.use_effect()->is_morph_guard_on());
    if (c._second_key_flag)
    {
        rig.note_on(0, 36 + 2, 0, c._velo);
        for (int b = 0; b < 100; ++b) { rig.render(64); }
        EXPECT_TRUE(dsp.use_effect()->is_morph_guard_on());
        rig.note_off(0, 36 + 2);
    }
    // Past the morph's end and its levels' rise, the key released.
    for (int b = 0; b < 700; ++b) { rig.render(64); }
    rig.note_off(0, 36 + 9);
    for (int b = 0; b < 700; ++b) { rig.render(64); }
    if (c._second_key_flag)
    {
        // The way back, then the guard's release.
        for (int b = 0; b < 4000 && is_morphing(dsp); ++b) { rig.render(64); }
        for (int b = 0; b < 1500; ++b) { rig.render(64); }
    }
    EXPECT_EQ(first_difference(param_values(dsp), put), -1);
    EXPECT_FALSE(dsp.use_effect()->is_morph_guard_on());
    EXPECT_FLOAT_EQ(dsp.use_effect()->get_guard_gain(), 1.f);
}

const PutCase put_case_arr[] = {
    {"SlowMorphEditor", 19.f / 64, 0.3, false},
    {"SlowMorphState", 19.f / 64, 0.3, true},
    {"FastMorphEditor", 127.f / 64, 0.1, false},
    {"FastMorphState", 127.f / 64, 0.1, true},
    {"BackAndForthSlowMorphEditor", 19.f / 64, 0.3, false, 1},
    {"BackAndForthFastMorphState", 127.f / 64, 0.1, true, 1},
    {"BackAndForthSecondKeyEditor", 19.f / 64, 0.3, false, 1, true},
    {"BackAndForthSecondKeyState", 127.f / 64, 0.1, true, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Morphs, ZDMalvarinDspPutProgram, ::testing::ValuesIn(put_case_arr),
                         [](const auto& info) { return std::string(info.param._name_0); });

// "Morphing Back&Forth" gives back, at the last key's release, the sound it captured at the
// first: a program as stored plays unguarded again once the way back has got there, a sound a
// morph had made keeps its guard.
TEST(ZDMalvarinDspGuard, BackAndForthReturnEndsTheGuardOnlyOnAProgramAsStored)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp  = rig.dsp();
    const auto     wait = [&]
    {
        for (int b = 0; b < 2000 && is_morphing(dsp); ++b) { rig.render(64); }
        ASSERT_FALSE(is_morphing(dsp));
    };
    const auto gesture = [&](int key)
    {
        rig.note_on(0, key, 0, 127.f / 64);
        rig.render(64);
        wait();
        EXPECT_TRUE(dsp.use_effect()->is_morph_guard_on());
        rig.note_off(0, key);
        rig.render(64);
        wait();
    };
    dsp.use_hp_dsp_mgr().use_param_ref(mppi::hp::MALV_MODE).set_val_nat(1);
    rig.render(64);
    gesture(36 + 9);
    EXPECT_FALSE(dsp.use_effect()->is_morph_guard_on());

    // A key of "Morphing" leaves a morphed sound; Back&Forth comes back to it, guarded.
    dsp.use_hp_dsp_mgr().use_param_ref(mppi::hp::MALV_MODE).set_val_nat(0);
    rig.render(64);
    rig.note_on(0, 36 + 3, 0, 127.f / 64);
    rig.render(64);
    wait();
    rig.note_off(0, 36 + 3);
    rig.render(64);
    dsp.use_hp_dsp_mgr().use_param_ref(mppi::hp::MALV_MODE).set_val_nat(1);
    rig.render(64);
    gesture(36 + 9);
    EXPECT_TRUE(dsp.use_effect()->is_morph_guard_on());
}

// The host puts a program in place while the audio thread runs a slow morph and its ticks write
// the same parameters: whatever a tick wrote meanwhile, the program is what stays.
TEST(ZDMalvarinDspPutProgramConcurrency, ProgramPutWhileAMorphTicksIsWhatStays)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp&          dsp   = rig.dsp();
    const mppi::ProgramSlot start = dsp.use_bank()[0];
    const mppi::ProgramSlot prog  = dsp.use_bank()[4];
    // What the program gives with no morph running.
    dsp.set_program(prog);
    rig.render(64);
    const std::vector<float> put = param_values(dsp);
    dsp.set_program(start);
    rig.render(64);

    std::atomic<bool> morph_flag{false};
    std::atomic<bool> stop{false};
    std::thread       host_main(
        [&]
        {
            while (!morph_flag.load()) { std::this_thread::yield(); }
            dsp.set_program(prog);
            stop.store(true);
        });
    rig.note_on(0, 36 + 9, 0, 1.f / 64);  // a morph of about a second
    int nbr_after = 0;
    while (nbr_after < 4)
    {
        rig.render(64);
        morph_flag.store(true);
        if (stop.load()) { ++nbr_after; }
    }
    host_main.join();
    EXPECT_FALSE(is_morphing(dsp));
    EXPECT_FALSE(dsp.use_effect()->is_morph_guard_on());
    EXPECT_EQ(first_difference(param_values(dsp), put), -1);
}

}  // namespace
