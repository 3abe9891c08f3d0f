// The sync players' block kernels against their sample-by-sample form: the same integers, block
// after block, whatever the block lengths, pitches, restart rates and sync speeds.

#include "dsp/osc/OscSampleSync.h"
#include "dsp/osc/OscSampleSyncFade.h"

#include "SampleFixture.h"
#include "SyncPitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using basic::FixedPoint;
using tvx::test::SampleFixture;
using tvx::test::base_pitch;
using tvx::test::master_for_period;

namespace
{

// A wave with a corner every 37 frames and a different value on every level.
short wave_val(int level, long i)
{
    const long m = ((i % 37) + 37) % 37;
    return static_cast<short>((m * 811 + level * 97) % 20000 - 10000);
}

struct FastCase
{
    const char* name;
    double      period;       // output samples between restarts
    int         slave_pitch;  // 16.16 octaves
    double      sync_speed;   // level-0 frames per sample
};

class OscSampleSyncFast : public ::testing::TestWithParam<FastCase>
{
protected:
    // Blocks of every length from 1 to 128 in a scrambled order, the same for both forms.
    static std::vector<long> lengths()
    {
        std::vector<long> v;
        for (long k = 0; k < 128; ++k) { v.push_back(1 + (k * 53) % 128); }
        return v;
    }

    template <class P> void set(P& osc)
    {
        const FastCase& c = GetParam();
        osc.set_sample_data(_spl.data());
        osc.set_base_pitch(base_pitch(44100));
        osc.set_slave_pitch(c.slave_pitch);
        osc.set_master_pitch(master_for_period(base_pitch(44100), c.period));
        osc.set_sync_pos(FixedPoint(1200.25));
        osc.set_sync_speed(FixedPoint(c.sync_speed));
        osc.set_slave_pos(FixedPoint(1500.5));
    }

    SampleFixture _spl{4000, wave_val};
};

}  // namespace

TEST_P(OscSampleSyncFast, StepKernelMatchesTheSampleBySampleForm)
{
    dsp::OscSampleSyncMip::StepTable table;
    dsp::OscSampleSyncMip::build_steptable(table);
    dsp::OscSampleSyncMip plain;
    dsp::OscSampleSyncMip fast;
    for (dsp::OscSampleSyncMip* o : {&plain, &fast})
    {
        o->set_steptable(table);
        set(*o);
    }
    long blk = 0;
    for (long n : lengths())
    {
        std::vector<int> ref(size_t(n), 7);
        std::vector<int> got(size_t(n), 7);
        plain.process_block(ref.data(), n);
        fast.process_block_fast(got.data(), n);
        ASSERT_EQ(ref, got) << "block " << blk << ", length " << n;
        ++blk;
    }
}

TEST_P(OscSampleSyncFast, FadeKernelMatchesTheSampleBySampleForm)
{
    dsp::OscSampleSyncFadeMip plain;
    dsp::OscSampleSyncFadeMip fast;
    for (dsp::OscSampleSyncFadeMip* o : {&plain, &fast}) { set(*o); }
    long blk = 0;
    for (long n : lengths())
    {
        std::vector<int> ref(size_t(n), 7);
        std::vector<int> got(size_t(n), 7);
        plain.wrap_osc_pos();
        fast.wrap_osc_pos();
        plain.process_block(ref.data(), n);
        fast.process_block_fast(got.data(), n);
        ASSERT_EQ(ref, got) << "block " << blk << ", length " << n;
        ++blk;
    }
}

// Restarts several times a block and once in many; level 0, a fractional pitch, a higher
// level and a pitch below the sample's; the restart position still, forward and backward.
INSTANTIATE_TEST_SUITE_P(
    Dsp, OscSampleSyncFast,
    ::testing::Values(FastCase{"ShortPeriodLevel0", 9.3, 0, 0.0},
                      FastCase{"FractionalPitchMoving", 37.7, 20000, 0.05},
                      FastCase{"HighLevelBackward", 61.1, 2 * 65536 + 1234, -0.07},
                      FastCase{"SlowPitchLongPeriod", 700.0, -30000, 0.02},
                      FastCase{"OneRestartPerBlock", 64.0, 65536, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });
