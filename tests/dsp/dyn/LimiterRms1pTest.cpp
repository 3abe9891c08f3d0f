/*
 * Feeds sines through an RMS limiter and measures what comes out. The detector yields a smoothed
 * mean square per frame; above the threshold the gain becomes level divided by RMS, otherwise it
 * stays 1. In stereo one detector takes the larger magnitude of the two sides and a single gain
 * scales both. The parameterised test rebuilds that path by hand and demands equal samples.
 */
#include "dsp/dyn/LimiterRms1p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using dsp::LimiterRms1p;

namespace
{

std::vector<float> sine(float amp, long n, float freq = 1000.f)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
    {
        v[i] = amp * static_cast<float>(std::sin(2 * M_PI * freq * i / 44100.0));
    }
    return v;
}

// Leaves out the first samples, where the detector is still settling; from must be below the
// length, or the mean divides by zero.
double rms(const std::vector<float>& v, long from)
{
    double sum = 0;
    for (size_t i = static_cast<size_t>(from); i < v.size(); ++i) { sum += double(v[i]) * v[i]; }
    return std::sqrt(sum / static_cast<double>(v.size() - from));
}

}  // namespace

TEST(LimiterRms1p, LoudSineSettlesToTheTargetRms)
{
    LimiterRms1p             lim;
    // Amplitude 2 has an RMS of 1.41, above the target of 1; the second half is measured.
    const std::vector<float> in = sine(2.f, 44100);
    std::vector<float>       out(in.size());
    lim.process_block(out.data(), in.data(), 44100);
    EXPECT_NEAR(rms(out, 22050), 1.0, 0.02);
}

TEST(LimiterRms1p, QuietSinePassesUnchanged)
{
    LimiterRms1p             lim;
    const std::vector<float> in = sine(1.f, 22050);
    std::vector<float>       out(in.size());
    lim.process_block(out.data(), in.data(), 22050);
    // The mean square of this sine is 0.5, under the default threshold of 1, so the gain is
    // exactly 1 and the samples compare equal.
    EXPECT_EQ(out, in);
}

TEST(LimiterRms1p, StereoSharesOneGainDrivenByTheLouderChannel)
{
    LimiterRms1p             lim;
    std::vector<float>       l    = sine(2.f, 44100);
    std::vector<float>       r    = sine(0.5f, 44100, 300.f);
    // Kept because the in-place call overwrites r.
    const std::vector<float> r_in = r;
    lim.process_block_stereo(l.data(), r.data(), l.data(), r.data(), 44100);  // in place
    EXPECT_NEAR(rms(l, 22050), 1.0, 0.03);
    // Alone, the right channel would pass unchanged. The left one brings the shared gain to about
    // 1 / 1.41 = 0.71, under the 0.8 asked for.
    EXPECT_LT(rms(r, 22050), rms(r_in, 22050) * 0.8);
}

TEST(LimiterRms1p, OwnerSetTargetAndThreshold)
{
    LimiterRms1p lim;
    lim._level                  = 0.5f;
    // The threshold is compared with the mean square, while _level is an RMS value. This input has
    // a mean square of 0.5, so it is limited to 0.5 RMS.
    lim._threshold              = 0.125f;  // RMS 0.35
    const std::vector<float> in = sine(1.f, 44100);
    std::vector<float>       out(in.size());
    lim.process_block(out.data(), in.data(), 44100);
    EXPECT_NEAR(rms(out, 22050), 0.5, 0.01);
}

namespace
{

// Which channel drives the stereo detector: the larger magnitude of each frame, whichever side it
// is on. The reference is a mono limiter fed with that magnitude.
struct DriveCase
{
    const char* name;
    float       amp_l;
    float       amp_r;
    int         swap_every;  // frames between swaps of the two sides, 0 for never
};

class LimiterRms1pStereoDrive : public ::testing::TestWithParam<DriveCase>
{
};

TEST_P(LimiterRms1pStereoDrive, LouderSideOfEachFrameDrivesBothGains)
{
    const DriveCase&   c = GetParam();
    const long         n = 8000;
    std::vector<float> l = sine(c.amp_l, n, 1000.f);
    std::vector<float> r = sine(c.amp_r, n, 770.f);
    // The test for a positive swap_every comes first, which also keeps the division below from
    // dividing by 0. With 37, frames 37 to 73 are swapped, 74 to 110 are not, and so on.
    for (long i = 0; c.swap_every > 0 && i < n; ++i)
    {
        if ((i / c.swap_every) % 2 == 1) { std::swap(l[size_t(i)], r[size_t(i)]); }
    }
    std::vector<float> out_l(n), out_r(n);
    LimiterRms1p       lim;
    lim.process_block_stereo(out_l.data(), out_r.data(), l.data(), r.data(), n);

    // Copied from a new limiter, so the reference has the same coefficients and an empty memory.
    dsp::RmsDetector ref         = LimiterRms1p()._detector;
    long             nbr_limited = 0;
    for (long i = 0; i < n; ++i)
    {
        const size_t k  = size_t(i);
        const double ms = ref.process_sample_ms(std::max(std::fabs(l[k]), std::fabs(r[k])));
        // A mean square of 4 gives a gain of 1/2. The root is taken in double and the division
        // done in float; another order could round differently and fail the exact comparisons
        // below.
        const float  g  = (ms > 1.0) ? 1.f / static_cast<float>(std::sqrt(ms)) : 1.f;
        nbr_limited += (ms > 1.0) ? 1 : 0;
        ASSERT_EQ(out_l[k], l[k] * g) << i;
        ASSERT_EQ(out_r[k], r[k] * g) << i;
    }
    // Makes sure that the limiting branch ran for more than half the frames; a gain stuck at 1
    // would prove little.
    EXPECT_GT(nbr_limited, n / 2);
}

INSTANTIATE_TEST_SUITE_P(Dsp, LimiterRms1pStereoDrive,
                         ::testing::Values(DriveCase{"LoudLeft", 3.f, 0.5f, 0},
                                           DriveCase{"LoudRight", 0.5f, 3.f, 0},
                                           DriveCase{"SidesSwapping", 3.f, 0.5f, 37}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
