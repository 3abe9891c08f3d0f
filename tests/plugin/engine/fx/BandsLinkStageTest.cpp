/*
 * Checks how the link stage derives the cutoffs and delays of all four bands from the first band.
 * Switches, mode and ratio are registered ahead of the bands' parameters. The stage takes them at
 * its tick, computes one frequency and one delay time per band, and the bands use these in place
 * of their own values while the link is on. The tests therefore look both at the stage and at what
 * the filters and delays really run with.
 */
#include "engine/fx/BandsLinkStage.h"

#include "EffectRig.h"

#include <gtest/gtest.h>

#include <string>

namespace bands_link_stage_test
{
namespace
{

using tvx::test::EffectRig;

constexpr int CUTOFF = 15;  // offsets in a band's parameter table
constexpr int DELAY  = 0;

class BandsLinkStageTest : public ::testing::Test
{
protected:
    // Cutoff of band 0, the link mode and ratio, then long enough for every glide.
    void set_link(double f0, int mode, double ratio)
    {
        // The cutoff is set in the registry of band 0, the band the others follow.
        _rig.param(_rig.band_param(0, CUTOFF)).set_val_nat(f0);
        _rig.param(EffectRig::FREQ_LINK).set_val_nat(1);
        _rig.param(EffectRig::LINK_MODE).set_val_nat(mode);
        _rig.param(EffectRig::LINK_RATIO).set_val_nat(ratio);
        // Forty blocks of 64 are 2560 samples, more than the 2205 of the 50 ms ratio glide.
        _rig.run(40);
    }
    float module_freq(int b)
    {
        // Reads the frequency from the filter module in use, so the check covers the way from the
        // link stage into the band.
        const auto& f = _rig.band(b).use_filter().use_filter();
        return f.use_module(f.get_cur_index()).get_freq();
    }

    EffectRig _rig;
};

TEST_F(BandsLinkStageTest, RegistersSwitchesModeThenRatio)
{
    ASSERT_EQ(_rig._init_ret, 0);
    EXPECT_EQ(_rig._dsp.name_of(EffectRig::DLY_LINK), "Dly Lnk");
    EXPECT_EQ(_rig._dsp.name_of(EffectRig::FREQ_LINK), "Frq Lnk");
    EXPECT_EQ(_rig._dsp.name_of(EffectRig::LINK_MODE), "Frq Lnk Mode");
    EXPECT_EQ(_rig._dsp.name_of(EffectRig::LINK_RATIO), "Frq Lnk Rat");
    // The ratio comes last and fills 14 slots, and the first band starts right after it.
    EXPECT_EQ(_rig._first_band_param, EffectRig::LINK_RATIO + 14);
}

struct LinkRow
{
    const char* name;
    int         mode;  // 0 harmonic, 1 linear
    double      ratio;
    double      f0;
    float       freq[4];
};

class BandsLinkStageTable : public BandsLinkStageTest, public ::testing::WithParamInterface<LinkRow>
{
};

TEST_P(BandsLinkStageTable, BandsFollowTheFirstCutoff)
{
    const LinkRow& r = GetParam();
    set_link(r.f0, r.mode, r.ratio);
    EXPECT_TRUE(_rig._link.get_freq_link_flag());
    EXPECT_EQ(_rig._link.is_harmonic(), r.mode == 0);
    for (int b = 0; b < 4; ++b)
    {
        SCOPED_TRACE(b);
        // The tolerance is relative, since the table spans 20 Hz to 20480 Hz.
        const float tol = r.freq[b] * 2e-5f;
        EXPECT_NEAR(_rig._link.get_link_freq(b), r.freq[b], tol);
        // Computing from the cutoff directly must agree with the value the stage stored at its
        // tick.
        EXPECT_NEAR(_rig._link.compute_linked_freq(float(r.f0), b), r.freq[b], tol);
        EXPECT_NEAR(module_freq(b), r.freq[b], tol);  // what the filters run at
    }
}

// Harmonic multiplies by 2 ^ (ratio * band), so 1000 Hz gives 8000 for the last band. Linear adds
// ratio * f0 per band, but a quarter of that when the ratio is negative, which keeps the last band
// at 250 and not below zero. Results are held within 20 to 20480 Hz: 5000 * 8 becomes 20480 and
// 100 / 8 becomes 20.
INSTANTIATE_TEST_SUITE_P(
    Modes, BandsLinkStageTable,
    ::testing::Values(LinkRow{"HarmonicUp", 0, 1, 1000, {1000, 2000, 4000, 8000}},
                      LinkRow{"HarmonicDown", 0, -1, 1000, {1000, 500, 250, 125}},
                      LinkRow{"LinearUp", 1, 1, 1000, {1000, 2000, 3000, 4000}},
                      LinkRow{"LinearDown", 1, -1, 1000, {1000, 750, 500, 250}},
                      LinkRow{"HarmonicZero", 0, 0, 1000, {1000, 1000, 1000, 1000}},
                      LinkRow{"LinearZero", 1, 0, 1000, {1000, 1000, 1000, 1000}},
                      LinkRow{"CappedHigh", 0, 1, 5000, {5000, 10000, 20000, 20480}},
                      LinkRow{"CappedLow", 0, -1, 100, {100, 50, 25, 20}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BandsLinkStageTest, UnlinkedBandsKeepTheirOwnCutoff)
{
    _rig.param(_rig.band_param(0, CUTOFF)).set_val_nat(1000);
    _rig.param(_rig.band_param(2, CUTOFF)).set_val_nat(300);
    _rig.run(40);
    EXPECT_FALSE(_rig._link.get_freq_link_flag());
    EXPECT_NEAR(module_freq(0), 1000, 0.05);
    // Band 1 was not set, so this is its default cutoff.
    EXPECT_NEAR(module_freq(1), 20480, 0.5);
    EXPECT_NEAR(module_freq(2), 300, 0.02);
}

TEST_F(BandsLinkStageTest, RatioGlidesOver50Ms)
{
    set_link(1000, 0, 0);
    _rig.param(EffectRig::LINK_RATIO).set_val_nat(1);
    _rig.run(1);
    // One block covers 64 of 2205 samples, about 0.029 of the way from 0 to 1.
    EXPECT_NEAR(_rig._link.get_ratio(), 64 / (0.05 * EffectRig::FS), 1e-4);
    _rig.run(16);
    // After 17 blocks, 1088 / 2205 is about 0.49.
    EXPECT_GT(_rig._link.get_ratio(), 0.45f);
    EXPECT_LT(_rig._link.get_ratio(), 0.55f);
    _rig.run(18);  // 35 blocks: past 2205 samples
    EXPECT_EQ(_rig._link.get_ratio(), 1.f);
}

TEST_F(BandsLinkStageTest, DelayLinkPlaysQuartersOfTheFirstBand)
{
    _rig.param(_rig.band_param(0, DELAY)).set_val_nat(2.0);  // 1 s at 120 BPM
    // Gives the last band a delay of its own, which the link must override with a full second.
    _rig.param(_rig.band_param(3, DELAY)).set_val_nat(0.1);
    _rig.run(10);
    EXPECT_NEAR(_rig.band(0).use_tap_delay().get_delay(), EffectRig::FS, 0.05);

    _rig.param(EffectRig::DLY_LINK).set_val_nat(1);
    _rig.run(10);
    EXPECT_TRUE(_rig._link.get_delay_link_flag());
    for (int b = 0; b < 4; ++b)
    {
        SCOPED_TRACE(b);
        // The four delays are 1/4, 2/4, 3/4 and 4/4 of the first band's 1 s.
        EXPECT_NEAR(_rig._link.get_link_delay_time(b), 0.25f * float(b + 1), 1e-6f);
        // the first band too: switching the link moves its own delay
        EXPECT_NEAR(_rig.band(b).use_tap_delay().get_delay(), EffectRig::FS * 0.25 * (b + 1), 0.05);
    }
    // a change of the first band reaches every band at once
    _rig.param(_rig.band_param(0, DELAY)).set_val_nat(1.0);
    // One block is enough, as get_delay returns the target of a transition from its start. The
    // earlier moves are over by now, so nothing holds the new value back.
    _rig.run(1);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_NEAR(_rig.band(b).use_tap_delay().get_delay(), EffectRig::FS * 0.125 * (b + 1),
                    0.05);
    }
}

TEST_F(BandsLinkStageTest, DefaultStateRefreshesTheDelayLinkOnlyAtTheNextTick)
{
    _rig.param(EffectRig::DLY_LINK).set_val_nat(1);
    set_link(1000, 1, 0.5);
    ASSERT_TRUE(_rig._link.get_delay_link_flag());

    // Resets the parameter values at once, while the flags the stage works with keep their old
    // state.
    _rig._link.set_default_state();
    EXPECT_TRUE(_rig._link.get_freq_link_flag());
    EXPECT_FALSE(_rig._link.is_harmonic());
    EXPECT_TRUE(_rig._link.get_delay_link_flag());
    // The registry already reads 0 although the stage still reports the link as on.
    EXPECT_EQ(_rig.param(EffectRig::FREQ_LINK).get_val_nat(), 0.0);

    // This tick refreshes the delay link and the ratio, but not the frequency switch or the mode.
    _rig.tick();
    EXPECT_FALSE(_rig._link.get_delay_link_flag());
    // the frequency switch and the mode were set without telling anyone
    EXPECT_TRUE(_rig._link.get_freq_link_flag());
    EXPECT_FALSE(_rig._link.is_harmonic());
    // The ratio is at 0 after a single tick, without the 50 ms glide from 0.5.
    EXPECT_EQ(_rig._link.get_ratio(), 0.f);

    // Passing true makes the stage read its parameters again even without a change notice, which
    // brings the last two flags in line.
    _rig._link.update_params(true);
    EXPECT_FALSE(_rig._link.get_freq_link_flag());
    EXPECT_TRUE(_rig._link.is_harmonic());
}

}  // namespace
}  // namespace bands_link_stage_test
