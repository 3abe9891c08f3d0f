#include "engine/fx/Effect.h"

#include "engine/fx/OutputLimiter.h"
#include "engine/fx/ParamLimiterAmount.h"
#include "zd_lib/param/ParamFxGlobal.h"

#include "ChainRig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <typeinfo>
#include <vector>

namespace effect_test
{
namespace
{

using tvx::test::ChainRig;

constexpr long  BLK  = ChainRig::BLK;
constexpr float STEP = 0.0009765625f;  // 0.25 / 256

class EffectTest : public ::testing::Test
{
protected:
    // The master volume alone, on a constant 1 in both final buses: the output is the gain.
    std::vector<float> volume_gains(const std::vector<long>& lens)
    {
        std::vector<float> g;
        for (long len : lens)
        {
            _rig.fill(AudioBusIdx_FINAL_L, 1.f);
            _rig.fill(AudioBusIdx_FINAL_R, 1.f);
            _rig._fx.process_final_vol_stereo(len);
            for (long i = 0; i < len; ++i)
            {
                EXPECT_EQ(_rig.buf(AudioBusIdx_FINAL_L)[i], _rig.buf(AudioBusIdx_FINAL_R)[i]);
                g.push_back(_rig.buf(AudioBusIdx_FINAL_L)[i]);
            }
        }
        return g;
    }

    // nbr_blk sub-blocks of a 500 Hz sine of amplitude amp into one band, the others silent;
    // returns the left output of the last keep sub-blocks.
    std::vector<float> run_tone(int band, float amp, int nbr_blk, int keep = 0, bool stereo = true)
    {
        std::vector<float> out;
        for (int k = 0; k < nbr_blk; ++k)
        {
            for (int j = 0; j < 4; ++j) { _rig.fill(AudioBusIdx_BAND_0 + j, 0.f); }
            float* dst = _rig.buf(AudioBusIdx_BAND_0 + band);
            for (long i = 0; i < BLK; ++i, ++_pos)
            {
                dst[i] =
                    amp * float(std::sin(2 * std::numbers::pi * 500 * double(_pos) / ChainRig::FS));
            }
            _rig.run_fx(BLK, stereo);
            if (k >= nbr_blk - keep)
            {
                out.insert(out.end(), _rig.buf(AudioBusIdx_FINAL_L),
                           _rig.buf(AudioBusIdx_FINAL_L) + BLK);
            }
        }
        return out;
    }
    void settle() { run_tone(0, 0.f, 8); }

    ChainRig _rig;
    long     _pos = 0;
};

TEST_F(EffectTest, DefaultsGiveAQuarterAndNoLimiter)
{
    EXPECT_EQ(_rig._init_ret, 0);
    EXPECT_EQ(_rig._fx.get_target_vol(), 0.25f);
    EXPECT_FALSE(_rig._fx.use_limiter().is_active());
    ASSERT_EQ(_rig._hp.get_nbr_param(), 1);
    auto& vol_2 = _rig._hp.use_param_ref(0);
    EXPECT_EQ(typeid(vol_2), typeid(zd_lib::ParamMasterVol));
    EXPECT_EQ(&vol_2, _rig._fx.use_master_vol_2());
    EXPECT_EQ(vol_2.get_val_nat(), 0.5);
    EXPECT_EQ(_rig.param(ChainRig::MASTER_VOL).get_val_nat(), 0.5);
    EXPECT_EQ(_rig.param(ChainRig::LIMITER).get_val_nat(), 0.0);
}

TEST_F(EffectTest, SecondMasterVolumeMultiplies)
{
    _rig._hp.set_param(0, _rig._fx.use_master_vol_2()->normalize_val(0.2));
    const std::vector<float> g = volume_gains(std::vector<long>(10, BLK));
    EXPECT_NEAR(g.back(), 0.1f, 1e-6f);
    _rig._fx.set_default_state();
    EXPECT_NEAR(_rig._fx.use_master_vol_2()->get_val_nat(), 0.2, 1e-6) << "kept by the default";
}

// The morph guard holds a sound over full scale below its ceiling from the first sample on, lets
// quieter sound through untouched, and once switched off returns to unity gain and stops.
TEST_F(EffectTest, MorphGuardHoldsLoudSoundBelowItsCeilingAndThenLetsGo)
{
    _rig._fx.clear_buffers();
    settle();
    // Amplitude 8 at the band: the default master volume (a quarter) gives 2 at the output.
    const std::vector<float> open      = run_tone(0, 8.f, 8, 8);
    float                    open_peak = 0.f;
    for (const float v : open) { open_peak = std::max(open_peak, std::fabs(v)); }
    ASSERT_GT(open_peak, 1.5f);

    _rig._fx.set_morph_guard(true);
    for (const bool stereo : {true, false})
    {
        for (const float v : run_tone(0, 8.f, 16, 16, stereo))
        {
            ASSERT_LE(std::fabs(v), Effect::GUARD_CEIL * 1.0001f) << stereo;
        }
    }
    // A tone below the ceiling under the guard: once the gain has come back it stays at unity.
    run_tone(0, 0.f, 1000);
    EXPECT_EQ(_rig._fx.get_guard_gain(), 1.f);
    run_tone(0, 2.f, 8);
    EXPECT_EQ(_rig._fx.get_guard_gain(), 1.f);

    // Off while holding a loud sound back: the gain rises to 1 and stays there.
    run_tone(0, 8.f, 4);
    EXPECT_LT(_rig._fx.get_guard_gain(), 0.5f);
    _rig._fx.set_morph_guard(false);
    float last = _rig._fx.get_guard_gain();
    for (int k = 0; k < 2000 && _rig._fx.get_guard_gain() < 1.f; ++k)
    {
        run_tone(0, 8.f, 1);
        EXPECT_GE(_rig._fx.get_guard_gain(), last);
        last = _rig._fx.get_guard_gain();
    }
    EXPECT_EQ(_rig._fx.get_guard_gain(), 1.f);
    run_tone(0, 8.f, 8);
    EXPECT_EQ(_rig._fx.get_guard_gain(), 1.f);
}

// What the guard takes, as the morph's level match reads it: the lowest gain it set on a peak
// since the last reading; its release from an earlier peak, and quieter sound under that release,
// count for nothing.
TEST_F(EffectTest, MorphGuardTellsTheGainItSetOnPeaks)
{
    _rig._fx.clear_buffers();
    settle();
    // The steady peak, past the tone's onset.
    float open_peak = 0.f;
    for (const float v : run_tone(0, 16.f, 32, 16))
    {
        open_peak = std::max(open_peak, std::fabs(v));
    }
    ASSERT_GT(open_peak, Effect::GUARD_CEIL * 1.05f);

    _rig._fx.set_morph_guard(true);
    EXPECT_EQ(_rig._fx.take_guard_low(), 1.f);
    run_tone(0, 16.f, 16);
    // The band's level moves a little from one stretch of the tone to the next.
    const float low = _rig._fx.take_guard_low();
    EXPECT_NEAR(low, Effect::GUARD_CEIL / open_peak, 0.03f * low);
    // Louder by the master volume: twice the gain, half the guard's.
    _rig.param(ChainRig::MASTER_VOL).set_val_nat(1.0);
    run_tone(0, 16.f, 16);
    EXPECT_NEAR(_rig._fx.take_guard_low(), low / 2.f, 0.005f * low);
    run_tone(0, 0.f, 8);
    ASSERT_LT(_rig._fx.get_guard_gain(), 0.7f);
    EXPECT_EQ(_rig._fx.take_guard_low(), 1.f) << "a release is no peak";
    run_tone(0, 2.f, 2);  // well below the ceiling, under a gain still below 0.7
    EXPECT_EQ(_rig._fx.take_guard_low(), 1.f);
}

// The dip around a switch: on, the output falls to silence within DUCK_LEN samples and stays
// there; off, it comes back over DUCK_IN_LEN, not at the speed it went.
TEST_F(EffectTest, DuckFadesToSilenceAndBack)
{
    _rig._fx.clear_buffers();
    settle();
    run_tone(0, 2.f, 8);
    _rig._fx.set_duck(true);
    const int                nbr_down = Effect::DUCK_LEN / int(BLK) + 2;
    const std::vector<float> down     = run_tone(0, 2.f, nbr_down, nbr_down);
    EXPECT_NE(down[0], 0.f);
    for (size_t i = Effect::DUCK_LEN; i < down.size(); ++i) { ASSERT_EQ(down[i], 0.f) << i; }
    EXPECT_TRUE(_rig._fx.is_ducked());

    _rig._fx.set_duck(false);
    const int                nbr_up = Effect::DUCK_IN_LEN / int(BLK) + 4;
    const std::vector<float> up     = run_tone(0, 2.f, nbr_up, nbr_up);
    EXPECT_FALSE(_rig._fx.is_ducked());
    float early = 0.f, mid = 0.f, late = 0.f;
    for (size_t i = 0; i < 16; ++i) { early = std::max(early, std::fabs(up[i])); }
    // Half the fade-out's length in: at its speed the level would be back to half.
    for (size_t i = Effect::DUCK_LEN / 2; i < Effect::DUCK_LEN / 2 + 16; ++i)
    {
        mid = std::max(mid, std::fabs(up[i]));
    }
    for (size_t i = Effect::DUCK_IN_LEN; i < up.size(); ++i)
    {
        late = std::max(late, std::fabs(up[i]));
    }
    EXPECT_GT(late, 0.3f);
    EXPECT_LT(early, late * 0.3f);
    EXPECT_LT(mid, late * 0.4f);
}

// The bands' inputs dip with the output: what the delay memories and filters take in fades out
// by the time the switch cuts the voices, so no echo of the cut comes later.
TEST_F(EffectTest, DuckFadesTheBandInputsWithTheOutput)
{
    _rig._fx.clear_buffers();
    settle();
    run_tone(2, 1.f, 8);
    _rig._fx.set_duck(true);
    std::vector<float> in;
    for (int k = 0; k < Effect::DUCK_LEN / int(BLK) + 2; ++k)
    {
        run_tone(2, 1.f, 1);
        in.insert(in.end(), _rig.buf(AudioBusIdx_BAND_2), _rig.buf(AudioBusIdx_BAND_2) + BLK);
    }
    EXPECT_NE(in[0], 0.f);
    for (size_t i = 0; i < size_t(Effect::DUCK_LEN); ++i)
    {
        // The tone's amplitude under a straight fade, never a cut.
        ASSERT_LE(std::fabs(in[i]), 1.f - float(i) / Effect::DUCK_LEN + 1e-4f) << i;
    }
    for (size_t i = Effect::DUCK_LEN; i < in.size(); ++i) { ASSERT_EQ(in[i], 0.f) << i; }
    float largest = 0.f;
    for (size_t i = 1; i < in.size(); ++i)
    {
        largest = std::max(largest, std::fabs(in[i] - in[i - 1]));
    }
    // A 500 Hz tone of amplitude 1 moves at most 0.0713 a sample at 44.1 kHz; a cut would be 1.
    EXPECT_LT(largest, 0.08f);
}

struct SplitRow
{
    const char* name;
    long        len;
};

class EffectVolume : public EffectTest, public ::testing::WithParamInterface<SplitRow>
{
protected:
    // Sub-blocks of the row's length, the last one shorter, total samples in all.
    std::vector<long> lens(long total) const
    {
        std::vector<long> v(size_t(total / GetParam().len), GetParam().len);
        if (total % GetParam().len != 0) { v.push_back(total % GetParam().len); }
        return v;
    }
};

// After a clear the output has its volume from the first sample, however the host splits it:
// the engine is silent then, a fade in would only soften the first notes struck.
TEST_P(EffectVolume, HasItsVolumeFromTheFirstSampleAfterClear)
{
    const std::vector<float> g = volume_gains(lens(320));
    for (size_t k = 0; k < g.size(); ++k) { ASSERT_EQ(g[k], 0.25f) << k; }
}

// 0.25 to 0.5: gain 0.25 + k / 1024 at sample k; a change during the ramp waits for its end.
TEST_P(EffectVolume, ChangeRampsOver256SamplesAndTheNextWaits)
{
    volume_gains(lens(320));
    _rig.param(ChainRig::MASTER_VOL).set_val_nat(1.0);
    const long         len = GetParam().len;
    std::vector<float> g   = volume_gains({len});
    _rig.param(ChainRig::MASTER_VOL).set_val_nat(0.2);
    for (float x : volume_gains(lens(256 - len))) { g.push_back(x); }
    ASSERT_EQ(g.size(), 256u);
    for (size_t k = 0; k < g.size(); ++k) { ASSERT_EQ(g[k], 0.25f + float(k) * STEP) << k; }
    EXPECT_EQ(_rig._fx.get_target_vol(), 0.5f) << "the second change is not taken yet";
    const std::vector<float> next = volume_gains(lens(BLK));
    EXPECT_NEAR(_rig._fx.get_target_vol(), 0.1f, 1e-7f);
    for (size_t k = 0; k < next.size(); ++k)
    {
        EXPECT_NEAR(next[k], 0.5f - float(k) * 0.4f / 256, 1e-6f) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, EffectVolume,
                         ::testing::Values(SplitRow{"Whole", 64}, SplitRow{"Quarter", 16},
                                           SplitRow{"Odd", 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectTest, LimiterSwitchesOnAtOnePercent)
{
    struct Row
    {
        double amount;
        bool   active;
    };
    settle();
    for (const Row& r : {Row{0.009, false}, Row{0.01, true}, Row{0.0, false}, Row{1.0, true}})
    {
        _rig.param(ChainRig::LIMITER).set_val_nat(r.amount);
        _rig.run_fx(BLK);
        EXPECT_EQ(_rig._fx.use_limiter().is_active(), r.active) << r.amount;
    }
}

// A loud tone: the limiter at 0.009 leaves the output to the volume alone; at 1.0 it pulls the
// RMS down to its level.
TEST_F(EffectTest, LimiterActsOnlyWhenOn)
{
    _rig.param(ChainRig::MASTER_VOL).set_val_nat(10.0);  // with the hidden 0.5: gain 5
    _rig.param(ChainRig::LIMITER).set_val_nat(0.009);
    std::vector<float> out = run_tone(2, 1.f, 80, 20);
    EXPECT_FALSE(_rig._fx.use_limiter().is_active());
    const double open_rms = tvx::test::rms_of(out.data(), long(out.size()));
    EXPECT_GT(open_rms, 2.0);
    _rig.param(ChainRig::LIMITER).set_val_nat(1.0);
    out = run_tone(2, 1.f, 200, 50);
    EXPECT_TRUE(_rig._fx.use_limiter().is_active());
    EXPECT_NEAR(tvx::test::rms_of(out.data(), long(out.size())), 0.354167, 0.02);
}

// Which bands carry an impulse fed into band k's input, by routing (global, 1-2, 3-4): each
// band's own input plus what the connection table feeds it.
struct RouteRow
{
    const char* name;
    bool        g, a, b;
    // reach[k][j]: band j's output carries band k's input
    std::array<std::array<bool, 4>, 4> reach;
};

constexpr bool T = true;
constexpr bool F = false;

const RouteRow route_rows[] = {
    {"Parallel", F, F, F, {{{T, F, F, F}, {F, T, F, F}, {F, F, T, F}, {F, F, F, T}}}},
    {"ThreeIntoFour", F, F, T, {{{T, F, F, F}, {F, T, F, F}, {F, F, T, T}, {F, F, F, T}}}},
    {"OneIntoTwo", F, T, F, {{{T, T, F, F}, {F, T, F, F}, {F, F, T, F}, {F, F, F, T}}}},
    {"TwoPairs", F, T, T, {{{T, T, F, F}, {F, T, F, F}, {F, F, T, T}, {F, F, F, T}}}},
    {"SumIntoBoth", T, F, F, {{{T, F, T, T}, {F, T, T, T}, {F, F, T, F}, {F, F, F, T}}}},
    {"SumIntoChain", T, F, T, {{{T, F, T, T}, {F, T, T, T}, {F, F, T, T}, {F, F, F, T}}}},
    {"ChainThenSplit", T, T, F, {{{T, T, T, T}, {F, T, T, T}, {F, F, T, F}, {F, F, F, T}}}},
    {"FullChain", T, T, T, {{{T, T, T, T}, {F, T, T, T}, {F, F, T, T}, {F, F, F, T}}}},
};

class EffectRouting : public ::testing::TestWithParam<RouteRow>
{
};

TEST_P(EffectRouting, ImpulseReachesTheBandsTheTableFeeds)
{
    const RouteRow& row = GetParam();
    for (int k = 0; k < 4; ++k)
    {
        ChainRig rig;
        rig.set_routing(row.g, row.a, row.b);
        rig._fx.activate_signal_detection(true);
        for (int blk = 0; blk < 3; ++blk)
        {
            for (int j = 0; j < 4; ++j) { rig.fill(AudioBusIdx_BAND_0 + j, 0.f); }
            if (blk == 1) { rig.buf(AudioBusIdx_BAND_0 + k)[0] = 1.f; }
            rig.run_fx(BLK);
        }
        for (int j = 0; j < 4; ++j)
        {
            const float lvl = rig._fx.get_rms_band_val_output(j);
            if (row.reach[size_t(k)][size_t(j)])
            {
                EXPECT_GT(lvl, 1e-3f) << "from " << k << " to " << j;
            }
            else { EXPECT_LT(lvl, 1e-6f) << "from " << k << " to " << j; }
        }
        EXPECT_GT(tvx::test::rms_of(rig.buf(AudioBusIdx_FINAL_L), BLK) +
                      tvx::test::rms_of(rig.buf(AudioBusIdx_FINAL_R), BLK),
                  0.0)
            << "every band reaches the output";
    }
}

INSTANTIATE_TEST_SUITE_P(Routings, EffectRouting, ::testing::ValuesIn(route_rows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectTest, ClipLatchHoldsUntilCleared)
{
    auto& clip = _rig._fx.use_clip_detector();
    run_tone(2, 40.f, 10);
    EXPECT_FALSE(clip.is_clipping()) << "off until the editor switches it on";
    clip.activate_detection(true);
    run_tone(2, 1.f, 10);
    EXPECT_FALSE(clip.is_clipping()) << "below full scale";
    run_tone(2, 40.f, 1);
    EXPECT_TRUE(clip.is_clipping());
    run_tone(2, 0.f, 4);
    EXPECT_TRUE(clip.is_clipping()) << "latched";
    clip.clear_state();
    run_tone(2, 0.f, 1);
    EXPECT_FALSE(clip.is_clipping());
}

TEST_F(EffectTest, PeaksFreezeAndBandLevelsReadZeroWhileDetectionIsOff)
{
    _rig._fx.activate_signal_detection(true);
    run_tone(0, 1.f, 20);
    const float l = _rig._fx.get_peak_out_val(0);
    const float r = _rig._fx.get_peak_out_val(1);
    EXPECT_GT(l, r) << "band 1 sits left";
    EXPECT_GT(r, 0.05f);
    EXPECT_GT(_rig._fx.get_rms_band_val_output(0), 0.1f);
    _rig._fx.activate_signal_detection(false);
    run_tone(0, 0.5f, 10);
    EXPECT_EQ(_rig._fx.get_peak_out_val(0), l);
    EXPECT_EQ(_rig._fx.get_peak_out_val(1), r);
    for (int b = 0; b < 4; ++b) { EXPECT_EQ(_rig._fx.get_rms_band_val_output(b), 0.f); }
    EXPECT_EQ(_rig._fx.get_peak_out_val(2), 0.f);
}

TEST_F(EffectTest, MonoGivesEqualPeaks)
{
    _rig._fx.activate_signal_detection(true);
    run_tone(0, 1.f, 20, 0, false);
    EXPECT_GT(_rig._fx.get_peak_out_val(0), 0.1f);
    EXPECT_EQ(_rig._fx.get_peak_out_val(0), _rig._fx.get_peak_out_val(1));
}

}  // namespace
}  // namespace effect_test
