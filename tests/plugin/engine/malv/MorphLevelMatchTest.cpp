#include "engine/malv/MorphLevelMatch.h"

#include "engine/voice/osc/OscCompressor.h"
#include "mppi/core/prog/ProgramSlot.h"
#include "presets/codec/ZdmPresetCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr int VCA = 300;

// A program's extra bytes as the codec writes them: sample 0 on, sample 1 off, the VCA modulated
// by a source and once more by an unset one, another parameter modulated.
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

TEST(MorphLevelMatch, ReadsTheSamplesAndTheVcaModulationAProgramNames)
{
    const mppi::ProgramSlot slot = make_slot();
    MorphLevelMatch::Named  named;
    ASSERT_TRUE(MorphLevelMatch::read_named(slot.use_extra_byte_buf(), slot.get_extra_byte_size(),
                                            VCA, named));
    EXPECT_TRUE(named._sample_flag);
    EXPECT_EQ(named._id_arr[0], 11);
    EXPECT_TRUE(named._on_arr[0]);
    EXPECT_FALSE(named._on_arr[1]);
    EXPECT_EQ(named._vca_lvl, 0.5f);
    // Another VCA index: no modulation of it.
    ASSERT_TRUE(MorphLevelMatch::read_named(slot.use_extra_byte_buf(), slot.get_extra_byte_size(),
                                            VCA + 2, named));
    EXPECT_EQ(named._vca_lvl, 0.f);
}

// Values only (a captured or mutated program), damaged or cut bytes: nothing named, nothing read
// past the end.
TEST(MorphLevelMatch, NamesNothingWithoutAProgramsChunks)
{
    const mppi::ProgramSlot slot = make_slot();
    MorphLevelMatch::Named  named;
    EXPECT_FALSE(MorphLevelMatch::read_named(nullptr, 0, VCA, named));
    EXPECT_FALSE(MorphLevelMatch::read_named(slot.use_extra_byte_buf(), 0, VCA, named));
    std::vector<unsigned char> junk(64, 0xA5);
    EXPECT_FALSE(MorphLevelMatch::read_named(junk.data(), long(junk.size()), VCA, named));
    EXPECT_EQ(named._vca_lvl, 0.f);
    EXPECT_FALSE(named._sample_flag);
    for (const long len : {8L, 40L, 1000L, slot.get_extra_byte_size() / 2})
    {
        std::vector<unsigned char> cut(slot.use_extra_byte_buf(), slot.use_extra_byte_buf() + len);
        MorphLevelMatch::read_named(cut.data(), len, VCA, named);
        EXPECT_TRUE(named._vca_lvl == 0.f || named._vca_lvl == 0.5f) << len;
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
