#include "engine/malv/MorphLevelMatch.h"

#include "engine/ZDMalvarinDsp.h"
#include "engine/fx/Effect.h"
#include "engine/voice/osc/OscCompressor.h"
#include "mppi/core/morph/PMorpherDspInterface.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "mppi/param/NormalizedParamInterface.h"
#include "presets/codec/ZdmPresetCodec.h"

#include "basic/SerializableInterface.h"

#include "engine/DspRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

constexpr int VCA = 300;

// A program's extra bytes as the codec writes them: sample 0 on, sample 1 off, MIDI modulations
// (the VCA's among them).
mppi::ProgramSlot make_slot()
{
    ZdmPreset preset;
    preset.get_spl_set(0).set_activity(true);
    preset.get_spl_set(0).set_id(11);
    preset.get_spl_set(0).set_name("/s/a.wav");
    preset.get_spl_set(1).set_id(22);
    preset.set_nbr_midi_mod(3);
    const int    param_arr[] = {VCA + 1, VCA, VCA};
    const int    src_arr[]   = {5, 6, -1};
    const double lvl_arr[]   = {0.9, 0.5, 0.75};
    for (int k = 0; k < 3; ++k)
    {
        preset.get_midi_mod(k).set_param(param_arr[k]);
        preset.get_midi_mod(k).set_src(src_arr[k]);
        preset.get_midi_mod(k).set_curve(0);
        preset.get_midi_mod(k).set_lvl(lvl_arr[k]);
    }
    ZdmPresetCodec    codec;
    mppi::ProgramSlot slot;
    codec.zdm_preset_to_program_slot(preset, slot);
    return slot;
}

TEST(MorphLevelMatch, ReadsTheSamplesAProgramNames)
{
    const mppi::ProgramSlot slot = make_slot();
    MorphLevelMatch::Named  named;
    ASSERT_TRUE(
        MorphLevelMatch::read_named(slot.use_extra_byte_buf(), slot.get_extra_byte_size(), named));
    EXPECT_TRUE(named._sample_flag);
    EXPECT_EQ(named._id_arr[0], 11);
    EXPECT_TRUE(named._on_arr[0]);
    EXPECT_FALSE(named._on_arr[1]);
}

// Values only (a captured or mutated program), damaged or cut bytes: nothing named, nothing read
// past the end.
TEST(MorphLevelMatch, NamesNothingWithoutAProgramsChunks)
{
    const mppi::ProgramSlot slot = make_slot();
    MorphLevelMatch::Named  named;
    EXPECT_FALSE(MorphLevelMatch::read_named(nullptr, 0, named));
    EXPECT_FALSE(MorphLevelMatch::read_named(slot.use_extra_byte_buf(), 0, named));
    std::vector<unsigned char> junk(64, 0xA5);
    EXPECT_FALSE(MorphLevelMatch::read_named(junk.data(), long(junk.size()), named));
    EXPECT_FALSE(named._sample_flag);
    for (const long len : {8L, 40L, 1000L, slot.get_extra_byte_size() / 2})
    {
        std::vector<unsigned char> cut(slot.use_extra_byte_buf(), slot.use_extra_byte_buf() + len);
        MorphLevelMatch::read_named(cut.data(), len, named);
        EXPECT_TRUE(named._id_arr[0] == 0 || named._id_arr[0] == 11) << len;
    }
}

// What a sine of amplitude `amp` (full scale 1) comes out of an oscillator's compressor at, RMS
// over its second half second.
double compressed_rms(float amp, float amount)
{
    constexpr float FS  = 44100.f;
    constexpr long  BLK = 64;
    OscCompressor   comp;
    comp.set_sample_freq(FS);
    comp.set_autogain(amount);
    alignas(16) int   src[BLK];
    alignas(16) float dst[BLK];
    double            sum2 = 0;
    long              nbr  = 0;
    for (long pos = 0; pos < long(FS); pos += BLK)
    {
        for (long i = 0; i < BLK; ++i)
        {
            src[i] =
                int(std::lround(32767 * amp * std::sin(2 * M_PI * 220 * double(pos + i) / FS)));
        }
        comp.process_block(dst, src, BLK);
        for (long i = 0; pos >= long(FS) / 2 && i < BLK; ++i, ++nbr)
        {
            sum2 += double(dst[i]) * dst[i];
        }
    }
    return std::sqrt(sum2 / double(nbr));
}

// Two samples 11 dB apart, through an oscillator's compressor: the estimate of the level ratio it
// passes follows the compressor, from the raw ratio without auto-gain to none at full auto-gain.
TEST(MorphLevelMatch, SamplesCountAsFarAsTheAutoGainPassesThem)
{
    constexpr float LOUD  = 0.9f;
    constexpr float QUIET = 0.25f;
    const auto      db    = [](double r) { return 20 * std::log10(r); };
    for (const float amount : {0.f, 0.25f, 0.5f, 0.75f, 1.f})
    {
        const double heard = db(compressed_rms(LOUD, amount) / compressed_rms(QUIET, amount));
        // A sine's RMS and peak.
        const double est = db(MorphLevelMatch::osc_level(LOUD * float(M_SQRT1_2), LOUD, amount) /
                              MorphLevelMatch::osc_level(QUIET * float(M_SQRT1_2), QUIET, amount));
        EXPECT_NEAR(est, heard, 0.5) << amount;
    }
    EXPECT_NEAR(db(MorphLevelMatch::osc_level(0.5f, 0.7f, 0.f) / 0.5f), 0.0, 1e-6);
    EXPECT_NEAR(db(MorphLevelMatch::osc_level(LOUD, LOUD, 1.f) /
                   MorphLevelMatch::osc_level(QUIET, QUIET, 1.f)),
                0.0, 1e-4);
}

}  // namespace

namespace
{

using tvx::test::DspRig;

constexpr int   MASTER_VOL = 630;
constexpr float KEY_FAST   = 127.f / 64;  // a zone key at velocity 127: a morph of about 8 ms

bool morph_running(ZDMalvarinDsp& dsp) { return dsp.use_preset_morpher_dsp()->is_morphing(); }

// A zone key struck and its morph run to its end, the key held.
void morph_to(DspRig& rig, int prog, float velo = KEY_FAST)
{
    rig.note_on(0, 36 + prog, 0, velo);
    rig.render(64);
    for (int b = 0; b < 2000 && morph_running(rig.dsp()); ++b) { rig.render(64); }
    ASSERT_FALSE(morph_running(rig.dsp()));
}

// Notes at full velocity under a loud master volume, so that the guard works; its lowest gain.
float play_loud(DspRig& rig, int nbr_blocks)
{
    for (int note = 60; note < 68; ++note) { rig.note_on(0, note, 0, 2.f); }
    float low = 1.f;
    for (int b = 0; b < nbr_blocks; ++b)
    {
        rig.render(64);
        low = std::min(low, rig.dsp().use_effect()->get_guard_gain());
    }
    for (int note = 60; note < 68; ++note) { rig.note_off(0, note); }
    return low;
}

mppi::ProgramSlot saved_program(ZDMalvarinDsp& dsp)
{
    mppi::ProgramSlot prog;
    dsp.get_state_program(prog);
    return prog;
}

std::vector<unsigned char> state_image(ZDMalvarinDsp& dsp)
{
    basic::SerializableInterface* ser_ptr = dsp.get_serializer();
    std::vector<unsigned char>    img(size_t(ser_ptr->get_object_size()), 0);
    EXPECT_EQ(ser_ptr->write_to_memory(img.data()), 0);
    return img;
}

bool guard_on(DspRig& rig) { return rig.dsp().use_effect()->is_morph_guard_on(); }

// A morph's sound is saved marked as one, and a state holding it reopens guarded; a program put
// in place over it, or an unmarked state (an older version's, a librarian's program), plays
// unguarded.
TEST(MorphLevelMatchSave, AMorphsSoundReopensGuardedAndAProgramAsStoredDoesNot)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    EXPECT_FALSE(MorphLevelMatch::is_morph_sound(saved_program(dsp)));
    morph_to(rig, 9);
    ASSERT_TRUE(guard_on(rig));
    EXPECT_TRUE(MorphLevelMatch::is_morph_sound(saved_program(dsp)));
    const std::vector<unsigned char> morphed = state_image(dsp);

    dsp.set_program(dsp.use_bank()[4]);
    rig.render(64);
    EXPECT_FALSE(guard_on(rig));
    EXPECT_FALSE(MorphLevelMatch::is_morph_sound(saved_program(dsp)));
    const std::vector<unsigned char> plain = state_image(dsp);

    ASSERT_EQ(dsp.get_serializer()->read_from_memory(morphed.data(), long(morphed.size())), 0);
    rig.render(64);
    EXPECT_TRUE(guard_on(rig));
    EXPECT_TRUE(MorphLevelMatch::is_morph_sound(saved_program(dsp)));
    // Played on, it stays a morph's sound until a program is put in place.
    for (int b = 0; b < 100; ++b) { rig.render(64); }
    EXPECT_TRUE(guard_on(rig));
    dsp.set_program(dsp.use_bank()[4]);
    rig.render(64);
    EXPECT_FALSE(guard_on(rig));

    ASSERT_EQ(dsp.get_serializer()->read_from_memory(morphed.data(), long(morphed.size())), 0);
    rig.render(64);
    ASSERT_TRUE(guard_on(rig));
    ASSERT_EQ(dsp.get_serializer()->read_from_memory(plain.data(), long(plain.size())), 0);
    rig.render(64);
    EXPECT_FALSE(guard_on(rig));
}

// What the guard takes off a morph's sound once the morph is over goes into the master volume a
// state saves, so that the loudest peak it held comes back at -1 dBFS; what it took on the way
// there, or off a sound before the next morph, does not.
TEST(MorphLevelMatchSave, WhatTheGuardTakesAfterTheMorphGoesIntoTheSavedMasterVolume)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp&                        dsp    = rig.dsp();
    const mppi::NormalizedParamInterface& master = dsp.get_param_ref(MASTER_VOL);
    const auto db = [&](float n) { return 20.0 * std::log10(master.denormalize_val(n)); };

    morph_to(rig, 9);
    dsp.get_param_ref(MASTER_VOL).set_val(1.f);  // +20 dB: every note goes over
    rig.render(64);
    // Nothing played yet: the live volume is what is saved.
    EXPECT_EQ(saved_program(dsp)[MASTER_VOL], 1.f);
    const float low = play_loud(rig, 200);
    ASSERT_LT(low, 0.7f) << "the notes do not reach the guard";
    // Seen at the blocks' ends, the guard's gain is up to 0.06 dB above its lowest.
    const double taken_db = db(1.f) - db(saved_program(dsp)[MASTER_VOL]);
    const double held_db  = -20.0 * std::log10(double(low));
    EXPECT_NEAR(taken_db, held_db + 20.0 * std::log10(double(Effect::GUARD_CEIL)) + 1.0 + 0.05,
                0.06);
    // Saved twice, the same.
    EXPECT_EQ(saved_program(dsp)[MASTER_VOL], saved_program(dsp)[MASTER_VOL]);

    // A new morph starts from nothing taken; on its way there nothing is taken.
    rig.note_off(0, 36 + 9);
    rig.note_on(0, 36 + 3, 0, 1.f / 64);  // about a second
    rig.render(64);
    ASSERT_TRUE(morph_running(dsp));
    dsp.get_param_ref(MASTER_VOL).set_val(1.f);
    play_loud(rig, 100);
    ASSERT_TRUE(morph_running(dsp));
    EXPECT_EQ(saved_program(dsp)[MASTER_VOL], dsp.get_param_ref(MASTER_VOL).get_val());
}

// A saved morph's sound restored while the guard holds another: what the guard took off that one
// is not taken off the restored one.
TEST(MorphLevelMatchSave, ARestoredSoundKeepsItsSavedLevel)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    morph_to(rig, 9);
    const std::vector<unsigned char> morphed = state_image(dsp);
    const float                      saved   = saved_program(dsp)[MASTER_VOL];
    dsp.get_param_ref(MASTER_VOL).set_val(1.f);
    for (int note = 60; note < 68; ++note) { rig.note_on(0, note, 0, 2.f); }
    for (int b = 0; b < 50; ++b) { rig.render(64); }
    ASSERT_LT(dsp.use_effect()->get_guard_gain(), 0.7f);
    ASSERT_EQ(dsp.get_serializer()->read_from_memory(morphed.data(), long(morphed.size())), 0);
    for (int note = 60; note < 68; ++note) { rig.note_off(0, note); }
    // Under the notes it lands once the output has dipped, and plays on.
    for (int b = 0; b < 40; ++b)
    {
        rig.render(64);
        EXPECT_TRUE(guard_on(rig));
        EXPECT_EQ(saved_program(dsp)[MASTER_VOL], saved) << "block " << b;
    }
}

// The host saves its project while the audio thread plays a morph's sound the guard holds:
// every saved program is marked, and its master volume lies between the live one and what the
// guard has taken off it by the end.
TEST(MorphLevelMatchSaveConcurrency, StatesSavedWhileTheGuardWorksAreWhole)
{
    DspRig rig;
    ASSERT_EQ(rig._init_ret, 0);
    ZDMalvarinDsp& dsp = rig.dsp();
    morph_to(rig, 9);
    dsp.get_param_ref(MASTER_VOL).set_val(1.f);
    rig.render(64);

    std::atomic<bool>              start{false};
    std::atomic<bool>              stop{false};
    std::vector<mppi::ProgramSlot> saved_arr(40);
    std::thread                    host_main(
        [&]
        {
            while (!start.load()) { std::this_thread::yield(); }
            for (mppi::ProgramSlot& prog : saved_arr) { dsp.get_state_program(prog); }
            stop.store(true);
        });
    for (int note = 60; note < 68; ++note) { rig.note_on(0, note, 0, 2.f); }
    int nbr_after = 0;
    while (nbr_after < 4)
    {
        rig.render(64);
        start.store(true);
        if (stop.load()) { ++nbr_after; }
    }
    host_main.join();
    const float last = saved_program(dsp)[MASTER_VOL];
    ASSERT_LT(last, 1.f) << "the notes do not reach the guard";
    for (const mppi::ProgramSlot& prog : saved_arr)
    {
        EXPECT_TRUE(MorphLevelMatch::is_morph_sound(prog));
        EXPECT_LE(prog[MASTER_VOL], 1.f);
        EXPECT_GE(prog[MASTER_VOL], last);
    }
}

}  // namespace
