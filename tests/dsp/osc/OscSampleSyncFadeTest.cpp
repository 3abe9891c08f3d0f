#include "dsp/osc/OscSampleSyncFade.h"

#include "GuardCheckInterp.h"
#include "SampleFixture.h"
#include "SyncPitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using basic::FixedPoint;
using tvx::test::SampleFixture;
using tvx::test::base_pitch;
using tvx::test::master_for_period;

namespace
{

class OscSampleSyncFadeFixture : public ::testing::Test
{
protected:
    explicit OscSampleSyncFadeFixture(SampleFixture::ValFnc fnc = [](int, long i)
                                      { return static_cast<short>((i % 100) * 50); })
        : _spl(1000, fnc)
    {
        _osc.set_sample_data(_spl.data());
        _osc.set_slave_pitch(0);
        _osc.set_base_pitch(base_pitch(44100));
    }

    std::vector<int> render(long len)
    {
        std::vector<int> out(len);
        _osc.wrap_osc_pos();
        _osc.process_block(out.data(), len);
        return out;
    }

    SampleFixture             _spl;
    dsp::OscSampleSyncFadeMip _osc;
};

}  // namespace

TEST_F(OscSampleSyncFadeFixture, ClearRestartsAtOnceAndCrossfadesOverOnePeriod)
{
    _osc.set_master_pitch(master_for_period(base_pitch(44100), 1000));
    const double period = _osc.get_period().get_val_dbl();
    EXPECT_NEAR(period, 1000, 0.5);
    EXPECT_EQ(_osc.get_fade_step(), std::lround(16384 / period));
    _osc.clear_buffers();
    const int old_active = _osc.get_active();
    render(1);
    const int act = _osc.get_active();
    EXPECT_NE(act, old_active);
    // After the restart before sample 0, sample 0 is rendered with the new gains, then one step.
    EXPECT_EQ(_osc.get_gain(act), _osc.get_fade_step());
    EXPECT_EQ(_osc.get_gain(1 - act), 16384 - _osc.get_fade_step());
    const long n = static_cast<long>(period) - 1;  // up to just before the next restart
    render(n - 1);
    EXPECT_EQ(_osc.get_active(), act);
    EXPECT_EQ(_osc.get_gain(act), n * _osc.get_fade_step());
    EXPECT_EQ(_osc.get_gain(1 - act), 16384 - n * _osc.get_fade_step());
    // The step is rounded to an integer, so the fade ends near, not at, full gain.
    EXPECT_NEAR(_osc.get_gain(act), 16384, period * 0.5 + _osc.get_fade_step());
}

// Two players on a constant sample: whatever the gains, the mix stays at the sample value.
TEST(OscSampleSyncFade, ConstantSampleGivesAConstantMix)
{
    SampleFixture             spl(1000, [](int, long) { return short(8000); });
    dsp::OscSampleSyncFadeMip osc;
    osc.set_sample_data(spl.data());
    osc.set_slave_pitch(12345);
    osc.set_base_pitch(base_pitch(44100));
    osc.set_master_pitch(master_for_period(base_pitch(44100), 90.25));
    osc.set_sync_speed(FixedPoint(0.5));
    osc.clear_buffers();
    std::vector<int> out(64);
    for (int blk = 0; blk < 100; ++blk)
    {
        // player and sync position kept in the sample, as the voice engine does
        FixedPoint p = osc.get_slave_pos();
        p.set_int_val(p.get_int_val() % 1000);
        osc.set_slave_pos(p);
        FixedPoint sp = osc.get_sync_pos();
        sp.set_int_val(sp.get_int_val() % 1000);
        osc.set_sync_pos(sp);
        osc.wrap_osc_pos();
        osc.process_block(out.data(), 64);
        for (int v : out) ASSERT_NEAR(v, 8000, 2) << blk;
    }
}

// From a plateau at 1000 onto one at 0: the restarted player fades in from gain 0 and the other
// fades out from 16384, one fade step per sample, so the mix falls along
// (16384 - m step) x 1000 >> 14.
TEST(OscSampleSyncFade, RestartFadesTheOldPlayerOutAndTheNewOneIn)
{
    SampleFixture             spl(1000, [](int, long i)
                                  { return short((((i % 1000) + 1000) % 1000) >= 500 ? 1000 : 0); });
    dsp::OscSampleSyncFadeMip osc;
    osc.set_sample_data(spl.data());
    osc.set_slave_pitch(0);
    osc.set_slave_pos(FixedPoint(600, 0));
    osc.set_sync_pos(FixedPoint(100, 0));
    osc.set_base_pitch(base_pitch(44100));
    osc.set_master_pitch(master_for_period(base_pitch(44100), 300));
    osc.clear_buffers();
    const int        step = osc.get_fade_step();
    std::vector<int> out;
    for (int blk = 0; blk < 4; ++blk)
    {
        std::vector<int> part(64);
        osc.wrap_osc_pos();
        osc.process_block(part.data(), 64);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (int m = 0; m < 256; ++m) EXPECT_EQ(out[m], ((16384 - m * step) * 1000) >> 14) << m;
}

// A master pitch change keeps the countdown's phase within the period.
TEST_F(OscSampleSyncFadeFixture, PeriodChangeScalesTheCountdown)
{
    const int base = base_pitch(44100);
    _osc.set_master_pitch(master_for_period(base, 1000));
    render(1);
    render(300);
    const double cd  = _osc.get_countdown().get_val_dbl();
    const double old = _osc.get_period().get_val_dbl();
    _osc.set_master_pitch(master_for_period(base, 500));
    const double now = _osc.get_period().get_val_dbl();
    EXPECT_NEAR(_osc.get_countdown().get_val_dbl(), cd * now / old, 1e-6);
}

TEST_F(OscSampleSyncFadeFixture, WrapBringsTheIdlePlayerBackOntoTheLoop)
{
    const struct
    {
        int in;
        int out;
    } rows[] = {{-300, 700}, {1266, 266}, {-265, -265}, {1265, 1265}, {500, 500}, {-2300, 700}};
    const int idle = 1 - _osc.get_active();
    for (const auto& r : rows)
    {
        _osc.use_osc(idle).set_pos(FixedPoint(r.in, 0x80000000u));
        _osc.wrap_osc_pos();
        EXPECT_EQ(_osc.use_osc(idle).get_pos(), FixedPoint(r.out, 0x80000000u)) << r.in;
    }
}

struct SplitCase
{
    const char*       name;
    std::vector<long> blocks;
};

class OscSampleSyncFadeSplit : public OscSampleSyncFadeFixture,
                               public ::testing::WithParamInterface<SplitCase>
{
};

// Without wrapping (positions stay well inside the sample here), block boundaries change
// nothing, also across the 256-sample chunks.
TEST_P(OscSampleSyncFadeSplit, OutputIgnoresBlockBoundaries)
{
    _osc.set_master_pitch(master_for_period(base_pitch(44100), 333.3));
    _osc.set_slave_pitch(-30000);
    _osc.set_sync_pos(FixedPoint(100.0));
    dsp::OscSampleSyncFadeMip whole = _osc;
    std::vector<int>          ref(900);
    whole.process_block(ref.data(), 900);
    std::vector<int> out;
    long             done = 0;
    for (size_t i = 0; done < 900; ++i)
    {
        const long       n = std::min(GetParam().blocks[i % GetParam().blocks.size()], 900 - done);
        std::vector<int> part(n);
        _osc.process_block(part.data(), n);
        out.insert(out.end(), part.begin(), part.end());
        done += n;
    }
    EXPECT_EQ(out, ref);
}

INSTANTIATE_TEST_SUITE_P(Dsp, OscSampleSyncFadeSplit,
                         ::testing::Values(SplitCase{"Single", {1}}, SplitCase{"Odd", {7, 13, 64}},
                                           SplitCase{"LongerThanAChunk", {300, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The voice engine's routine with random pitches and sync settings: no read may leave the guard
// zones, the idle player included.
TEST(OscSampleSyncFadeGuard, RandomPitchRunStaysInsideTheGuardZones)
{
    using Osc = dsp::OscSample<dsp::SampleDataMip, tvx::test::GuardCheckInterp, int>;
    SampleFixture spl(3000, [](int, long i) { return static_cast<short>(i % 77); });
    tvx::test::GuardCheckInterp::_data_ptr     = &spl.data();
    tvx::test::GuardCheckInterp::_nbr_bad_read = 0;
    tvx::test::GuardCheckInterp::_nbr_read     = 0;

    dsp::OscSampleSyncFade<Osc> osc;
    osc.set_sample_data(spl.data());
    tvx::test::run_random_voice(osc, 3000, base_pitch(88200), 11,
                                [](auto& o) { o.wrap_osc_pos(); });
    EXPECT_GT(tvx::test::GuardCheckInterp::_nbr_read, 1000000);
    EXPECT_EQ(tvx::test::GuardCheckInterp::_nbr_bad_read, 0);
}
