/*
 * Tests the stage that mixes four source buses into four bands through a 4 x 4 gain matrix. With
 * constants on the sources, a band sample shows the gain in force at that moment. Gain changes
 * take effect as 64-sample ramps, so tests of steady values settle the rig first, while the ramp
 * tests count sub-blocks. In each sub-block process_block_pre() comes before process_block(),
 * because it takes up changes and decides whether the sub sources are in use.
 */
#include "engine/fx/MixStage.h"

#include "engine/fx/ParamMatrixMixGain.h"

#include "ForcedKernels.h"
#include "MixRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{

using tvx::test::MixRig;

class MixStageTest : public ::testing::Test
{
protected:
    MixRig _rig;
};

TEST(MixStageGain, CurveAndInverse)
{
    struct Row
    {
        double pos;
        double gain;
    };
    // The rows fit gain = (100^pos - 1) / 99: position 0.5 gives (10 - 1) / 99 = 0.0909, and gain
    // 0.25 needs 100^pos = 25.75, hence 0.70538862.
    for (const Row& r : {Row{0.0, 0.0}, Row{1.0, 1.0}, Row{0.70538862, 0.25}, Row{0.5, 9.0 / 99}})
    {
        EXPECT_NEAR(MixStage::conv_pos_to_gain(float(r.pos)), r.gain, 1e-7) << r.pos;
        EXPECT_NEAR(MixStage::conv_gain_to_pos(r.gain), r.pos, 1e-8) << r.gain;
    }
    EXPECT_EQ(MixStage::conv_pos_to_gain(0.f), 0.0);
    EXPECT_EQ(MixStage::conv_pos_to_gain(1.f), 1.0);
    for (int s = 0; s < 4; ++s)
    {
        for (int b = 0; b < 4; ++b)
        {
            // The default is a position on the curve, not a gain: 0.70538862 on the diagonal means
            // a gain of 0.25.
            EXPECT_NEAR(MixStage::get_default_vol(s, b), (s == b) ? 0.70538862 : 0.0, 1e-8);
        }
    }
}

TEST_F(MixStageTest, RegistersSixteenGainsSourceMajor)
{
    ASSERT_EQ(_rig._dsp.get_next_param_id(), 16 * 14);
    const char* src[4] = {"Bus1", "Bus2", "Sub", "RM"};
    for (int s = 0; s < 4; ++s)
    {
        for (int b = 0; b < 4; ++b)
        {
            // Each gain takes 14 ids and the band index moves fastest: gain (2, 1) has id 14 x 9 =
            // 126 and the name "Mix Sub-B2".
            const int id = 14 * (4 * s + b);
            EXPECT_EQ(_rig._dsp.name_of(id),
                      std::string("Mix ") + src[s] + "-B" + std::to_string(b + 1));
            auto& p = _rig._dsp.get_param_ref(id);
            EXPECT_EQ(_rig._dsp.get_zdm_param(&p), &_rig._mix.use_gain_param(s, b));
            EXPECT_NEAR(p.get_val_nat(), MixStage::get_default_vol(s, b), 1e-7);
        }
    }
}

TEST_F(MixStageTest, DefaultRoutingSendsAQuarterOfSourceKToBandK)
{
    for (int s = 0; s < 4; ++s) { _rig.fill(AudioBusIdx_SUM_L + s, float(s + 1)); }
    _rig.run(64);
    EXPECT_TRUE(_rig._mix.is_using_sub());
    for (int b = 0; b < 4; ++b)
    {
        for (int i = 0; i < 64; ++i) { EXPECT_NEAR(_rig.band(b)[i], 0.25f * float(b + 1), 1e-6f); }
        EXPECT_NEAR(_rig.band(b)[5], 0.25f * float(b + 1), 1e-6f);
    }
}

TEST_F(MixStageTest, MatrixSumsEverySourceIntoEveryBand)
{
    // Rows are sources, columns are bands. With source levels 1, 2, 4 and 8, band 0 gets 1 x 1 +
    // 0.5 x 4 = 3 and band 3 gets 0.25 x 1 + 1 x 8 = 8.25.
    const float gain[4][4] = {{1.f, 0.5f, 0.f, 0.25f},
                              {0.f, 1.f, 0.125f, 0.f},
                              {0.5f, 0.f, 1.f, 0.f},
                              {0.f, 0.25f, 0.f, 1.f}};
    for (int s = 0; s < 4; ++s)
    {
        for (int b = 0; b < 4; ++b) { _rig.set_gain(s, b, gain[s][b]); }
        _rig.fill(AudioBusIdx_SUM_L + s, float(1 << s));
    }
    _rig.settle();
    for (int b = 0; b < 4; ++b)
    {
        float expected = 0.f;
        for (int s = 0; s < 4; ++s) { expected += gain[s][b] * float(1 << s); }
        EXPECT_NEAR(_rig.band(b)[7], expected, 1e-5f) << b;
    }
}

// The length has to divide 64, because the tests count 64 / len sub-blocks per ramp: one or four
// here.
struct RampRow
{
    const char* name;
    long        len;  // sub-block length
};

class MixStageRamp : public ::testing::TestWithParam<RampRow>
{
protected:
    MixRig _rig;
};

// The ramp advances by the sub-block length and reaches the new gain after exactly 64 samples.
TEST_P(MixStageRamp, ChangeRampsOverSixtyFourSamples)
{
    const long len = GetParam().len;
    _rig.fill(AudioBusIdx_SUM_L, 1.f);
    _rig.set_gain(0, 0, 1.0);
    std::vector<float> out;
    for (int k = 0; k < 64 / len; ++k)
    {
        _rig.run(len);
        out.insert(out.end(), _rig.band(0), _rig.band(0) + len);
        const bool last = (k + 1 == 64 / len);
        EXPECT_EQ(_rig._mix.is_ramping(), !last) << k;
        if (!last) { EXPECT_EQ(_rig._mix.get_ramp_pos(), (k + 1) * len); }
    }
    for (int i = 0; i < 64; ++i)
    {
        // The ramp's first sample still has the old gain and sample 63 is at 0.98828; the full
        // gain of 1 is first heard in the next sub-block.
        EXPECT_NEAR(out[size_t(i)], 0.25f + float(i) * 0.75f / 64, 2e-6f) << i;
    }
    _rig.run(len);
    EXPECT_FALSE(_rig._mix.is_ramping());
    EXPECT_EQ(_rig.band(0)[1], 1.f);
}

// A change during a ramp waits for the ramp's end; the next ramp starts from where it ended.
TEST_P(MixStageRamp, SecondChangeWaitsForTheRampEnd)
{
    const long len = GetParam().len;
    _rig.fill(AudioBusIdx_SUM_L, 1.f);
    _rig.set_gain(0, 0, 1.0);
    _rig.run(len);
    // With 16-sample sub-blocks the first ramp is at position 16 and must still run on to 1. With
    // 64 it is already over and the loop below does nothing.
    _rig.set_gain(0, 0, 0.5);
    for (long done = len; done < 64; done += len) { _rig.run(len); }
    EXPECT_NEAR(_rig.band(0)[len - 1], 0.25f + float(63) * 0.75f / 64, 2e-6f);
    _rig.run(len);
    // A 64-sample sub-block completes the second ramp within one call, so is_ramping() may be
    // false again.
    EXPECT_TRUE(_rig._mix.is_ramping() || len == 64);
    EXPECT_NEAR(_rig.band(0)[1], 1.f - 0.5f / 64, 1e-6f);
    for (int k = 0; k < 64 / len; ++k) { _rig.run(len); }
    EXPECT_NEAR(_rig.band(0)[1], 0.5f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(SubBlocks, MixStageRamp,
                         ::testing::Values(RampRow{"Whole", 64}, RampRow{"Quarters", 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixStageTest, SubStaysInUseThroughARampDownAndReturnsAtOnce)
{
    _rig.fill(AudioBusIdx_SUB_SUM, 1.f);
    _rig.fill(AudioBusIdx_SUB_PROD, 1.f);
    _rig.set_gain(2, 2, 0.0);
    _rig.set_gain(3, 3, 0.0);
    // Four sub-blocks of 16 make up the ramp. The sub sources are still audible while their gains
    // fall, so they must stay in use until the last process_block() has ended it.
    for (int k = 0; k < 4; ++k)
    {
        _rig._mix.process_block_pre(16);
        EXPECT_TRUE(_rig._mix.is_using_sub()) << k;
        // Both gains fall from 0.25 to 0, together 0.5; one of them alone would not reach 0.4.
        EXPECT_GT(_rig._mix.get_pending_sub_change(), 0.4f);
        _rig._mix.process_block(16);
    }
    EXPECT_FALSE(_rig._mix.is_using_sub());
    EXPECT_FALSE(_rig._mix.check_sub_activity());
    // Not mixed from now on, even with something on the sub buses.
    _rig.run(16);
    for (int i = 1; i < 16; ++i)
    {
        // In a 16-sample block the anti-denormal offsets land on samples 0, 4, 8 and 12, which are
        // therefore not exactly zero.
        if (i % 4 == 0) { continue; }
        EXPECT_EQ(_rig.band(2)[i], 0.f) << i;
        EXPECT_EQ(_rig.band(3)[i], 0.f) << i;
    }
    // Turning one up counts in the very sub-block of the change.
    _rig.set_gain(3, 0, 0.5);
    // The flag has to be up after the pre step alone, before this sub-block is mixed. Sample 15
    // then carries about 0.5 x 15 / 64 = 0.117.
    _rig._mix.process_block_pre(16);
    EXPECT_TRUE(_rig._mix.is_using_sub());
    _rig._mix.process_block(16);
    EXPECT_GT(_rig.band(0)[15], 0.f);
}

TEST_F(MixStageTest, TinySubGainsCountAsOff)
{
    for (int b = 0; b < 4; ++b)
    {
        _rig.set_gain(2, b, 0.0);
        _rig.set_gain(3, b, 0.0);
    }
    // The sub gains count together: 0.00009 is still off, but 0.00002 more on another band makes
    // 0.00011 and switches the sub sources on.
    _rig.set_gain(2, 0, 0.00009);
    _rig.settle();
    EXPECT_FALSE(_rig._mix.is_using_sub());
    _rig.set_gain(2, 1, 0.00002);
    _rig.settle();
    EXPECT_TRUE(_rig._mix.is_using_sub());
}

struct OffsetRow
{
    const char* name;
    long        len;
};

class MixStageOffsets : public ::testing::TestWithParam<OffsetRow>
{
protected:
    MixRig _rig;
};

TEST_P(MixStageOffsets, AntiDenormalOffsetsAtQuarterPoints)
{
    const long len = GetParam().len;
    _rig.run(len);
    const long         q = len / 4;
    // Offsets are added one by one since they can share a sample. For 64 samples they fall on 0,
    // 16, 32 and 48; for 3 or 1, q is 0 and all meet on sample 0, leaving 7 - 2 + 1 - 3 = 3, that
    // is 3e-10. The exact comparison below makes the order of these float additions matter.
    std::vector<float> expected(size_t(len), 0.f);
    expected[0] += 7e-10f;
    expected[size_t(q)] -= 2e-10f;
    expected[size_t(2 * q)] += 1e-10f;
    expected[size_t(3 * q)] -= 3e-10f;
    for (int b = 0; b < 4; ++b)
    {
        for (long i = 0; i < len; ++i)
        {
            EXPECT_EQ(_rig.band(b)[i], expected[size_t(i)]) << b << " " << i;
        }
    }
    if (len < 4) { EXPECT_NEAR(_rig.band(0)[0], 3e-10f, 1e-16f); }
}

INSTANTIATE_TEST_SUITE_P(Lengths, MixStageOffsets,
                         ::testing::Values(OffsetRow{"Full", 64}, OffsetRow{"Five", 5},
                                           OffsetRow{"Three", 3}, OffsetRow{"One", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MixStageTest, EmptyBlockLeavesBandsAndRampAlone)
{
    _rig.fill(AudioBusIdx_BAND_0, 0.5f);
    _rig.set_gain(0, 0, 1.0);
    // Even without samples the waiting change opens its ramp, but the position stays 0, so no part
    // of the ramp is skipped.
    _rig.run(0);
    EXPECT_EQ(_rig.band(0)[0], 0.5f);
    EXPECT_TRUE(_rig._mix.is_ramping());
    EXPECT_EQ(_rig._mix.get_ramp_pos(), 0);
}

TEST_F(MixStageTest, SourceMetersReadZeroWhileOff)
{
    const float lvl[4] = {0.5f, 0.25f, 0.125f, 1.f};
    for (int s = 0; s < 4; ++s) { _rig.fill(AudioBusIdx_SUM_L + s, lvl[s]); }
    for (int k = 0; k < 20; ++k) { _rig.run(64); }
    for (int s = 0; s < 4; ++s) { EXPECT_EQ(_rig._mix.get_rms_val_input(s), 0.f); }
    _rig._mix.activate_rms_detection(true);
    // The meters need time to rise: 100 sub-blocks are 6400 samples, about 145 ms at 44.1 kHz.
    for (int k = 0; k < 100; ++k) { _rig.run(64); }
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_NEAR(_rig._mix.get_rms_val_input(s), lvl[s], 0.01f * lvl[s]) << s;
    }
    _rig._mix.activate_rms_detection(false);
    for (int s = 0; s < 4; ++s) { EXPECT_EQ(_rig._mix.get_rms_val_input(s), 0.f); }
    EXPECT_EQ(_rig._mix.get_rms_val_input(4), 0.f);
}

TEST_F(MixStageTest, ClearStartsAFreshRampFromTheCurrentGains)
{
    _rig.fill(AudioBusIdx_SUM_L, 1.f);
    // This ramp starts and ends at the same gains, so the output stays at 0.25 throughout.
    _rig._mix.clear_buffers();
    EXPECT_TRUE(_rig._mix.is_ramping());
    EXPECT_EQ(_rig._mix.get_ramp_pos(), 0);
    _rig.run(64);
    EXPECT_NEAR(_rig.band(0)[1], 0.25f, 1e-6f);
    EXPECT_NEAR(_rig.band(0)[63], 0.25f, 1e-6f);
}

// Noise through a ramp and an odd sub-block, once with each kernel set.
std::vector<float> render_noise(bool plain_flag)
{
    // Declared before the rig, so the kernel choice is in force while the rig is built and
    // outlives it.
    tvx::test::ForcedKernels              kernels(plain_flag);
    MixRig                                rig;
    std::mt19937                          rnd(7);
    std::uniform_real_distribution<float> dist(-1.f, 1.f);
    std::vector<float>                    out;
    // 13 and 7 are not multiples of four, so vector code has leftover samples to handle. The ramp
    // begun in the second sub-block has used 16 + 13 = 29 samples when a 64-sample one follows.
    const long                            lens[] = {64, 16, 13, 64, 7, 64};
    for (int k = 0; k < 6; ++k)
    {
        for (int s = 0; s < 4; ++s)
        {
            for (float& x : rig._bus[size_t(AudioBusIdx_SUM_L + s)]) { x = dist(rnd); }
        }
        if (k == 1)
        {
            for (int s = 0; s < 4; ++s)
            {
                for (int b = 0; b < 4; ++b) { rig.set_gain(s, b, 0.1 * (s + 1) + 0.05 * b); }
            }
        }
        rig.run(lens[k]);
        for (int b = 0; b < 4; ++b) { out.insert(out.end(), rig.band(b), rig.band(b) + lens[k]); }
    }
    return out;
}

TEST(MixStageKernels, PlainAndSseGiveTheSameResult)
{
    const std::vector<float> plain = render_noise(true);
    const std::vector<float> sse   = render_noise(false);
    ASSERT_EQ(plain.size(), sse.size());
    for (size_t i = 0; i < plain.size(); ++i) { EXPECT_NEAR(plain[i], sse[i], 2e-6f) << i; }
}

}  // namespace
