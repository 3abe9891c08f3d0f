/*
 * Checks the last stage of a band, which turns volume and pan into a left and a right gain and
 * puts the band on the final stereo buses. The first band overwrites those buses and the other
 * three add to them, so band 0 has to run first in a block. With a source of constant 1 the buses
 * show the gains directly. New values are taken at a tick and reached over a ramp of 256 samples,
 * whereas a clear lands on them at once.
 */
#include "engine/fx/BandStereoLevelUnit.h"

#include "BandRig.h"
#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace band_stereo_level_unit_test
{
namespace
{

constexpr int BLK = 64;
constexpr int L   = AudioBusIdx_FINAL_L;
constexpr int R   = AudioBusIdx_FINAL_R;

// The four bands' units on one rig, in parallel routing (every band's output is bus 11).
class BandStereoLevelUnitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int b = 0; b < 4; ++b)
        {
            // Units register in band order, which fixes the parameter numbers the tests use. A
            // failed ASSERT in SetUp makes the framework skip the test body.
            ASSERT_EQ(_unit[b].init(_rig._dsp, _rig._bus, _rig._path, _rig._mod_chn, b), 0);
            _unit[b].set_sample_freq(tvx::test::BandRig::FS);
            _unit[b].set_default_state();
        }
    }
    BandStereoLevelUnit& unit(int b) { return _unit[size_t(b)]; }
    void                 set(int b, double vol, double pan)
    {
        unit(b).use_volume().use_param()->set_val_nat(vol);
        unit(b).use_pan().use_param()->set_val_nat(pan);
    }
    // Runs the band on a source of 1: the final buses then hold its gains.
    void run(int b, int len = BLK, bool stereo = true)
    {
        // The source is refilled for each call, but L and R are not cleared here. Bands 1 to 3 add
        // to them, so a caller that wants one band's gain zeroes them first.
        _rig.fill(AudioBusIdx_BAND_WORK_0, 1.f);
        unit(b).tick(len);
        if (stereo) { unit(b).process_block_stereo(len); }
        else { unit(b).process_block_mono(len); }
    }
    // The parameter wrappers take new values at their tick, so a clear comes after one.
    void clear(int b)
    {
        unit(b).tick(BLK);
        unit(b).clear_buffers();
    }
    // Past the fade-in of the clear.
    void settle(int b)
    {
        clear(b);
        // Four blocks of 64 samples make up the 256 samples of a ramp.
        for (int k = 0; k < 4; ++k) { run(b); }
    }

    tvx::test::BandRig                 _rig;
    std::array<BandStereoLevelUnit, 4> _unit;
};

TEST_F(BandStereoLevelUnitTest, RegistersVolumeThenPan)
{
    // Numbers 0 to 2 are the routing flags. Gain and pan take 14 slots each, so a band spans 28
    // and band 4 starts at 3 + 84 = 87.
    EXPECT_EQ(_rig._dsp.name_of(3), "B1 Gain");
    EXPECT_EQ(_rig._dsp.name_of(17), "B1 Pan");
    EXPECT_EQ(_rig._dsp.name_of(3 + 3 * 28), "B4 Gain");
    EXPECT_FALSE(unit(0).is_adding());
    for (int b = 1; b < 4; ++b) { EXPECT_TRUE(unit(b).is_adding()); }
}

TEST_F(BandStereoLevelUnitTest, DefaultsPlaceTheFirstBandsApart)
{
    // These pairs fit a volume of 1 with pans of -0.4, 0.4, 0 and 0.
    const float expect[4][2] = {{1.4f, 0.6f}, {0.6f, 1.4f}, {1.f, 1.f}, {1.f, 1.f}};
    for (int b = 0; b < 4; ++b)
    {
        SCOPED_TRACE(b);
        settle(b);
        EXPECT_NEAR(unit(b).get_gain()._l, expect[b][0], 1e-6f);
        EXPECT_NEAR(unit(b).get_gain()._r, expect[b][1], 1e-6f);
    }
}

// One case of the pan law: left is vol * (1 - pan) and right is vol * (1 + pan).
struct PanRow
{
    const char* name;
    double      vol;
    double      pan;
    float       l;
    float       r;
};

class BandStereoPanLaw : public BandStereoLevelUnitTest,
                         public ::testing::WithParamInterface<PanRow>
{
};

TEST_P(BandStereoPanLaw, GainsFollowVolumeAndPan)
{
    const PanRow& r = GetParam();
    set(2, r.vol, r.pan);
    settle(2);
    EXPECT_NEAR(unit(2).get_gain()._l, r.l, 1e-6f);
    EXPECT_NEAR(unit(2).get_gain()._r, r.r, 1e-6f);
    // Band 2 adds to the buses, so what settling left there has to go before the measured block.
    _rig.fill(L, 0.f);
    _rig.fill(R, 0.f);
    run(2);
    EXPECT_NEAR(_rig.buf(L)[5], r.l, 1e-6f);
    EXPECT_NEAR(_rig.buf(R)[5], r.r, 1e-6f);
}

// HalfLeft, for example, gives 2 * 1.5 = 3 on the left and 2 * 0.5 = 1 on the right. A hard pan
// doubles one side and silences the other.
INSTANTIATE_TEST_SUITE_P(Table, BandStereoPanLaw,
                         ::testing::Values(PanRow{"Centre", 1.0, 0.0, 1.f, 1.f},
                                           PanRow{"HardRight", 1.0, 1.0, 0.f, 2.f},
                                           PanRow{"HardLeft", 0.5, -1.0, 1.f, 0.f},
                                           PanRow{"HalfLeft", 2.0, -0.5, 3.f, 1.f},
                                           PanRow{"Silent", 0.0, 0.3, 0.f, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BandStereoLevelUnitTest, FirstBandWritesOthersAdd)
{
    set(0, 0.0, 0.0);  // zeros are written too
    for (int b = 0; b < 4; ++b) { settle(b); }
    // The 7 stands for old content. It would survive if band 0 skipped its write at zero gain or
    // added instead.
    _rig.fill(L, 7.f);
    _rig.fill(R, 7.f);
    run(0);
    EXPECT_EQ(_rig.buf(L)[3], 0.f);
    EXPECT_EQ(_rig.buf(R)[3], 0.f);
    run(1);
    run(2);
    run(3);
    // Band 0 contributes 0, so the left sum is 2.6 and the right one 3.4.
    EXPECT_NEAR(_rig.buf(L)[3], 0.6f + 1.f + 1.f, 1e-6f);
    EXPECT_NEAR(_rig.buf(R)[3], 1.4f + 1.f + 1.f, 1e-6f);
}

TEST_F(BandStereoLevelUnitTest, ChangeRampsAcrossSubBlocksAndNextWaits)
{
    set(0, 1.0, 0.0);
    settle(0);
    set(0, 0.5, 0.0);
    std::vector<float> l;
    // The first four lengths add up to 256, one full ramp, with uneven cuts to show that it
    // carries on across blocks. The fifth block belongs to the next ramp.
    for (int len : {100, 28, 64, 64, 64})
    {
        if (l.size() == 128) { set(0, 0.25, 0.0); }  // waits for the ramp's end
        run(0, len);
        l.insert(l.end(), _rig.buf(L), _rig.buf(L) + len);
    }
    // A ramp starts from the old value: sample 0 is still 1.0, sample 128 is 0.75, and 0.5 is
    // reached at sample 256.
    for (int k = 0; k < 256; ++k) { ASSERT_NEAR(l[size_t(k)], 1.0 - 0.5 * k / 256, 1e-6) << k; }
    EXPECT_NEAR(l[256], 0.5f, 1e-6f);
    // The change to 0.25 was written at sample 128 but starts at 256, so its first step shows one
    // sample later.
    EXPECT_NEAR(l[257], 0.5f - 0.25f / 256, 1e-6f);
}

// With the pan hard right, stereo would leave the left bus silent, so 0.8 there proves that mono
// ignores the pan.
TEST_F(BandStereoLevelUnitTest, MonoWritesTheVolumeIntoTheLeftBusOnly)
{
    set(0, 0.8, 1.0);
    clear(0);
    _rig.fill(R, 5.f);
    std::vector<float> l;
    for (int b = 0; b < 5; ++b)
    {
        run(0, BLK, false);
        l.insert(l.end(), _rig.buf(L), _rig.buf(L) + BLK);
    }
    for (int k = 0; k < 300; ++k) { ASSERT_NEAR(l[size_t(k)], 0.8, 1e-6) << k; }
    EXPECT_EQ(_rig.buf(R)[10], 5.f);
}

// A clear lands on the level: every buffer is silent after it, there is nothing to fade.
TEST_F(BandStereoLevelUnitTest, ClearLandsOnTheLevel)
{
    // No tick is needed first, as no parameter was written since the default state.
    unit(1).clear_buffers();
    EXPECT_EQ(unit(1).get_ramp_cnt(), 0);
    std::vector<float> r;
    for (int b = 0; b < 4; ++b)
    {
        // Band 1 adds, so without this the right bus would grow block by block.
        _rig.fill(R, 0.f);
        run(1);
        r.insert(r.end(), _rig.buf(R), _rig.buf(R) + BLK);
    }
    const double g = unit(1).get_gain()._r;
    // Keeps the comparison below from passing on silence.
    EXPECT_GT(g, 0.0);
    for (int k = 0; k < 256; ++k) { ASSERT_NEAR(r[size_t(k)], g, 1e-6) << k; }
}

TEST_F(BandStereoLevelUnitTest, ProcessingAllocatesNothing)
{
    unit(0).clear_buffers();
    tvx::test::AllocGuard guard;
    for (int b = 0; b < 100; ++b)
    {
        // A change every third block arrives after 192 samples, inside the running 256-sample
        // ramp, so the waiting path is covered as well.
        if (b % 3 == 0) { set(0, 0.1 * (b % 7), 0.1 * (b % 5) - 0.2); }
        run(0, BLK, (b & 1) != 0);
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

}  // namespace
}  // namespace band_stereo_level_unit_test
