#include "dsp/osc/OscSampleSync.h"

#include "GuardCheckInterp.h"
#include "SampleFixture.h"
#include "SyncPitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using basic::FixedPoint;
using tvx::test::SampleFixture;
using tvx::test::base_pitch;
using tvx::test::master_for_period;

namespace osc_sample_sync_test
{
namespace
{

short saw_val(int, long i) { return static_cast<short>(((i % 200) + 200) % 200 * 100 - 10000); }

class OscSampleSyncFixture : public ::testing::Test
{
protected:
    OscSampleSyncFixture()
    {
        dsp::OscSampleSyncMip::build_steptable(_table);
        _osc.set_steptable(_table);
        _osc.set_sample_data(_spl.data());
        _osc.set_slave_pitch(0);
        _osc.set_base_pitch(base_pitch(44100));
    }

    std::vector<int> render(long len)
    {
        std::vector<int> out(len);
        _osc.process_block(out.data(), len);
        return out;
    }

    SampleFixture                    _spl{1000, saw_val};
    dsp::OscSampleSyncMip::StepTable _table;
    dsp::OscSampleSyncMip            _osc;
};

}  // namespace

TEST(OscSampleSyncStepTable, RaisedCosineMinusIdealStep)
{
    dsp::OscSampleSyncMip::StepTable t;
    dsp::OscSampleSyncMip::build_steptable(t);
    EXPECT_EQ(t.use_row(0)[0], 0);       // i = 0
    EXPECT_EQ(t.use_row(0)[8], -8192);   // i = 2048, the middle: -0.5
    EXPECT_EQ(t.use_row(255)[7], 8185);  // i = 2047: 0.5 - 0.5 sin(pi / 4096), truncated
    EXPECT_EQ(t.use_row(255)[15], 0);    // i = 4095
    EXPECT_EQ(t.use_row(128)[4],
              static_cast<short>((-0.5 * std::cos(std::numbers::pi * 1152 / 4096) + 0.5) * 16384));
}

TEST_F(OscSampleSyncFixture, MasterPeriodFollowsThePitchDifference)
{
    const int base = base_pitch(44100);
    _osc.set_master_pitch(master_for_period(base, 100.5));
    EXPECT_NEAR(_osc.get_period().get_val_dbl(), 100.5, 0.01);
    _osc.set_master_pitch(base - 65536);  // one octave: 2^(1 + 1) samples
    EXPECT_NEAR(_osc.get_period().get_val_dbl(), 4.0, 1e-6);
}

// Without a restart in the block, the output is the player's, 8 samples late.
TEST_F(OscSampleSyncFixture, OutputIsThePlayerDelayedByEight)
{
    _osc.set_master_pitch(master_for_period(base_pitch(44100), 1000));
    _osc.set_sync_pos(FixedPoint(50, 0));
    render(1);  // the first sample restarts
    dsp::OscSampleMip ref = _osc.use_osc();
    std::vector<int>  ref_out(300);
    ref.process_block(ref_out.data(), 300);
    const auto out = render(300);
    for (int j = 16; j < 300; ++j) EXPECT_EQ(out[j], ref_out[j - 8]) << j;
}

// A period of 100.5 samples restarts after 100 and 101 samples in turn.
TEST_F(OscSampleSyncFixture, RestartsAlternateAroundAFractionalPeriod)
{
    _osc.set_master_pitch(master_for_period(base_pitch(44100), 100.5));
    const double     period = _osc.get_period().get_val_dbl();
    std::vector<int> restart_at;
    double           prev_cd = _osc.get_countdown().get_val_dbl();
    for (int i = 0; i < 2000; ++i)
    {
        render(1);
        const double cd = _osc.get_countdown().get_val_dbl();
        if (cd > prev_cd) { restart_at.push_back(i); }
        prev_cd = cd;
    }
    ASSERT_GE(restart_at.size(), 19u);
    for (size_t r = 1; r < restart_at.size(); ++r)
    {
        const int gap = restart_at[r] - restart_at[r - 1];
        EXPECT_TRUE(gap == 100 || gap == 101) << r << " " << gap;
    }
    const double mean = double(restart_at.back() - restart_at.front()) / (restart_at.size() - 1);
    EXPECT_NEAR(mean, period, 0.1);
}

// The correction spans the 16 samples around each restart and nothing else; with equal values
// before and after a restart there is nothing to correct.
TEST_F(OscSampleSyncFixture, CorrectionOnlyAroundRestarts)
{
    dsp::OscSampleSyncMip::StepTable zero;  // all 0: plain hard sync without smoothing
    dsp::OscSampleSyncMip            plain = _osc;
    plain.set_steptable(zero);
    const int master = master_for_period(base_pitch(44100), 77.3);
    _osc.set_master_pitch(master);
    plain.set_master_pitch(master);
    _osc.set_sync_pos(FixedPoint(33.25));
    plain.set_sync_pos(FixedPoint(33.25));

    std::vector<int> restart_at;
    std::vector<int> diff;
    std::vector<int> a(1);
    std::vector<int> b(1);
    for (int i = 0; i < 1000; ++i)
    {
        const double cd = _osc.get_countdown().get_val_dbl();
        _osc.process_block(a.data(), 1);
        plain.process_block(b.data(), 1);
        if (_osc.get_countdown().get_val_dbl() > cd) { restart_at.push_back(i + 1); }
        diff.push_back(a[0] - b[0]);
    }
    int nbr_nonzero = 0;
    for (int i = 0; i < 1000; ++i)
    {
        if (diff[i] == 0) { continue; }
        ++nbr_nonzero;
        bool near = false;
        for (int r : restart_at) near |= (i >= r && i < r + 16);
        EXPECT_TRUE(near) << i;
    }
    EXPECT_GT(nbr_nonzero, 100);

    // A constant sample: restarts change nothing at all.
    SampleFixture         flat(1000, [](int, long) { return short(1234); });
    dsp::OscSampleSyncMip osc = _osc;
    osc.set_sample_data(flat.data());
    osc.set_slave_pitch(3000);
    std::vector<int> out(500);
    osc.process_block(out.data(), 500);
    for (int i = 16; i < 500; ++i) EXPECT_EQ(out[i], 1234) << i;
}

// A restart from a plateau at 1000 onto one at 0: the 16 samples around it are the old run and
// the new one (8 samples late) plus the step table row of the restart's sub-sample phase times
// the jump, -1000.
struct JumpCase
{
    const char* name;
    double      period;  // 0: no master pitch, the first sample restarts
};

class OscSampleSyncJump : public OscSampleSyncFixture,
                          public ::testing::WithParamInterface<JumpCase>
{
};

TEST_P(OscSampleSyncJump, CorrectionIsTheStepRowOfThePhaseTimesTheJump)
{
    SampleFixture plateaus(1000, [](int, long i)
                           { return short((((i % 1000) + 1000) % 1000) >= 500 ? 1000 : 0); });
    _osc.set_sample_data(plateaus.data());
    _osc.set_slave_pitch(0);
    _osc.set_slave_pos(FixedPoint(600, 0));
    _osc.set_sync_pos(FixedPoint(100, 0));
    if (GetParam().period > 0)
    {
        _osc.set_master_pitch(master_for_period(base_pitch(44100), GetParam().period));
    }
    std::vector<int> out;
    long             r     = -1;  // the sample during which the first restart happened
    int              phase = 0;
    for (long j = 0; j < 260; ++j)
    {
        const int64_t cd = _osc.get_countdown().get_raw();
        out.push_back(render(1)[0]);
        if (r < 0 && cd <= (int64_t(1) << 32))
        {
            r = j;
            // e = 1 - countdown before the sample; the phase is the top 8 bits of its fraction.
            phase = static_cast<int>(static_cast<uint32_t>((int64_t(1) << 32) - cd) >> 24);
        }
    }
    ASSERT_GE(r, 0);
    const short* row = _table.use_row(phase);
    for (int t = 0; t < 16; ++t)
    {
        const long j    = r + 1 + t;
        const long src  = j - 8;  // the player sample that comes out at j
        const int  base = (src >= 0 && src <= r) ? 1000 : 0;
        EXPECT_EQ(out[j], base + ((row[t] * -1000) >> 14)) << "t " << t << " phase " << phase;
    }
    // Later restarts jump from 0 to 0: nothing to correct.
    for (long j = r + 17; j < 260; ++j) EXPECT_EQ(out[j], 0) << j;
}

INSTANTIATE_TEST_SUITE_P(Dsp, OscSampleSyncJump,
                         ::testing::Values(JumpCase{"FirstSample", 0.0},
                                           JumpCase{"AfterAPeriod", 100.3},
                                           JumpCase{"AfterAnotherPeriod", 113.77}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SplitCase
{
    const char*       name;
    std::vector<long> blocks;
};

class OscSampleSyncSplit : public OscSampleSyncFixture,
                           public ::testing::WithParamInterface<SplitCase>
{
};

TEST_P(OscSampleSyncSplit, OutputIgnoresBlockBoundaries)
{
    _osc.set_master_pitch(master_for_period(base_pitch(44100), 37.7));
    _osc.set_slave_pitch(20000);
    _osc.set_sync_speed(FixedPoint(0.3));
    dsp::OscSampleSyncMip whole = _osc;
    std::vector<int>      ref(1000);
    whole.process_block(ref.data(), 1000);
    std::vector<int> out;
    long             done = 0;
    for (size_t i = 0; done < 1000; ++i)
    {
        const long n    = std::min(GetParam().blocks[i % GetParam().blocks.size()], 1000 - done);
        const auto part = render(n);
        out.insert(out.end(), part.begin(), part.end());
        done += n;
    }
    EXPECT_EQ(out, ref);
}

INSTANTIATE_TEST_SUITE_P(Dsp, OscSampleSyncSplit,
                         ::testing::Values(SplitCase{"Single", {1}}, SplitCase{"Odd", {7, 13, 64}},
                                           SplitCase{"Long", {128, 65}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OscSampleSyncFixture, OverdueRestartHappensAtTheNextSample)
{
    const int base = base_pitch(44100);
    _osc.set_master_pitch(master_for_period(base, 1000));
    render(1);
    render(500);                                          // 499.x samples to go
    _osc.set_master_pitch(master_for_period(base, 100));  // the change of period is -900
    EXPECT_EQ(_osc.get_countdown().get_raw(), 1);
    _osc.clear_buffers();
    EXPECT_EQ(_osc.get_countdown().get_raw(), 1);
}

// The voice engine's routine with random pitches and sync settings: no read may leave the guard
// zones.
TEST(OscSampleSyncGuard, RandomPitchRunStaysInsideTheGuardZones)
{
    using Osc  = dsp::OscSample<dsp::SampleDataMip, tvx::test::GuardCheckInterp, int>;
    using Sync = dsp::OscSampleSync<Osc, 16, 8>;
    SampleFixture spl(3000, saw_val);
    tvx::test::GuardCheckInterp::_data_ptr     = &spl.data();
    tvx::test::GuardCheckInterp::_nbr_bad_read = 0;
    tvx::test::GuardCheckInterp::_nbr_read     = 0;

    Sync::StepTable table;
    Sync::build_steptable(table);
    Sync osc;
    osc.set_steptable(table);
    osc.set_sample_data(spl.data());
    tvx::test::run_random_voice(osc, 3000, base_pitch(88200), 7, [](auto&) {});
    EXPECT_GT(tvx::test::GuardCheckInterp::_nbr_read, 1000000);
    EXPECT_EQ(tvx::test::GuardCheckInterp::_nbr_bad_read, 0);
}

// At a restart the player goes to the sync position plus the distance it has covered since the
// restart instant, a fraction e of a sample before the end of the sample that restarted.
struct OffsetCase
{
    const char* name;
    double      period;
    int         slave_pitch;
};

class OscSampleSyncOffset : public OscSampleSyncFixture,
                            public ::testing::WithParamInterface<OffsetCase>
{
};

TEST_P(OscSampleSyncOffset, RestartPositionAddsTheSubSampleDistance)
{
    _osc.set_slave_pitch(GetParam().slave_pitch);
    _osc.set_sync_pos(FixedPoint(100, 0));
    _osc.set_master_pitch(master_for_period(base_pitch(44100), GetParam().period));
    constexpr double one         = 4294967296.0;  // 2^32: raw units per sample
    double           step        = 0;             // raw position units per output sample
    int              nbr_checked = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const int64_t cd  = _osc.get_countdown().get_raw();
        const int64_t pos = _osc.get_slave_pos().get_raw();
        render(1);
        const bool restart_flag = _osc.get_countdown().get_raw() > cd - int64_t(1LL << 32);
        if (!restart_flag)
        {
            step = double(_osc.get_slave_pos().get_raw() - pos);
            continue;
        }
        if (step <= 0) { continue; }                  // no step measured yet
        const double e   = (one - double(cd)) / one;  // 0 <= e < 1
        const double exp = 100 * one + e * step;
        EXPECT_NEAR(double(_osc.get_slave_pos().get_raw()), exp, 2048.0)
            << "sample " << i << ", e " << e;
        ++nbr_checked;
    }
    EXPECT_GE(nbr_checked, 5);
}

INSTANTIATE_TEST_SUITE_P(Dsp, OscSampleSyncOffset,
                         ::testing::Values(OffsetCase{"Period100p3", 100.3, 0},
                                           OffsetCase{"Period113p77", 113.77, 0},
                                           OffsetCase{"SlowerSlave", 57.41, -30000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace osc_sample_sync_test
