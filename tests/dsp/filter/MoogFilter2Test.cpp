/*
 * Tests a four-pole ladder low-pass made of two second-order stages in series, whose gains
 * multiply. Setters change the stages' inputs and raise a flag, and update_filter() has to follow
 * before the filter runs. The tests check the stage polynomials, the gain at DC and at the
 * cut-off, self-oscillation and a restart after clearing.
 */
#include "dsp/filter/MoogFilter2.h"

#include "FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Moog = dsp::MoogFilter2<1, 1>;
using tvx::test::gain_at;

// Sets everything first and calls update_filter() once at the end, so the filter returned has no
// update pending.
Moog make_moog(float reso, float comp)
{
    Moog m;
    m.set_sample_freq(44100.f);
    m.set_freq(1000.f);
    m.set_reso(reso);
    m.set_gain_comp(comp);
    m.update_filter();
    return m;
}

// Product of two quadratics, coefficients lowest power first.
std::vector<double> mul(const float a[3], const float b[3])
{
    std::vector<double> p(5, 0.0);
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j) { p[size_t(i + j)] += double(a[i]) * b[j]; }
    }
    return p;
}

TEST(MoogFilter2, ZeroResonanceGivesTwoEqualStages)
{
    Moog m;
    m.set_reso(0.f);
    for (int i = 0; i < 3; ++i) { EXPECT_EQ(m._s1_a[i], m._s2_a[i]); }
    EXPECT_EQ(m._s1_a[0], 1.f);
    EXPECT_EQ(m._s1_a[1], 2.f);
    EXPECT_EQ(m._s1_a[2], 1.f);
}

TEST(MoogFilter2, DenominatorsMakeTheLadder)
{
    for (float r : {0.25f, 0.5f, 1.f})
    {
        Moog m;
        m.set_reso(r);
        const std::vector<double> p      = mul(m._s1_a, m._s2_a);
        // Resonance adds to the constant term alone; 1, 4, 6, 4, 1 are the binomial coefficients.
        const double              ref[5] = {1 + 4.05 * r, 4, 6, 4, 1};  // (s + 1)^4 + 4.05 r
        for (int i = 0; i < 5; ++i) { EXPECT_NEAR(p[size_t(i)], ref[i], 1e-5) << r << " " << i; }
        EXPECT_TRUE(m.is_update_needed());
    }
}

TEST(MoogFilter2, GainCompensationRestoresDc)
{
    const Moog   plain    = make_moog(0.8f, 0.f);
    const Moog   comp     = make_moog(0.8f, 1.f);
    const double dc_plain = gain_at(plain._stage_1, 0, 44100) * gain_at(plain._stage_2, 0, 44100);
    const double dc_comp  = gain_at(comp._stage_1, 0, 44100) * gain_at(comp._stage_2, 0, 44100);
    // At s = 0 the ladder leaves 1 / (1 + 3.24), about 0.236, which full compensation brings back
    // to 1.
    EXPECT_NEAR(dc_plain, 1 / (1 + 4.05 * 0.8), 1e-3);
    EXPECT_NEAR(dc_comp, 1, 1e-3);
    EXPECT_FALSE(comp.is_update_needed());
}

TEST(MoogFilter2, LowPassAtCutoff)
{
    Moog m = make_moog(0.f, 0.f);
    // (s + 1)^4 at s = j: |1 + j|^4 = 4, so -12 dB at the cut-off.
    const double g = gain_at(m._stage_1, 1000, 44100) * gain_at(m._stage_2, 1000, 44100);
    EXPECT_NEAR(g, 0.25, 1e-3);

    std::vector<float> buf(4000, 0.5f);
    m.process_block(buf.data(), buf.data(), long(buf.size()));
    EXPECT_NEAR(buf.back(), 0.5f, 1e-3);
}

TEST(MoogFilter2, SelfOscillationStaysBounded)
{
    // (1 + j)^4 is -4, so a linear ladder starts to oscillate at a feedback of 4. Full resonance
    // gives 4.05, which would grow without end unless the processing limits it.
    Moog               m = make_moog(1.f, 1.f);
    std::vector<float> buf(44100, 0.f);
    buf[0] = 1.f;
    m.process_block(buf.data(), buf.data(), long(buf.size()));
    float peak = 0;
    for (float v : buf)
    {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    // Two samples are added up so that a single zero at the very end does not pass for silence.
    EXPECT_GT(std::fabs(buf.back()) + std::fabs(buf[buf.size() - 20]), 0.f);  // still ringing
    EXPECT_LT(peak, 100.f);
}

TEST(MoogFilter2, SetFreqRaisesUpdateAndClearRestarts)
{
    Moog m = make_moog(0.5f, 0.f);
    m.set_freq(2000.f);
    EXPECT_TRUE(m.is_update_needed());
    EXPECT_EQ(m._stage_1._f0, 2000.f);
    EXPECT_EQ(m._stage_2._f0, 2000.f);
    m.update_filter();

    std::vector<float> a(64, 0.f);
    a[0]                 = 1.f;
    // Copied before a is processed in place, so both runs get the same impulse.
    std::vector<float> b = a;
    m.process_block(a.data(), a.data(), 64);
    m.clear_buffers();
    m.process_block(b.data(), b.data(), 64);
    EXPECT_EQ(a, b);
}

}  // namespace
