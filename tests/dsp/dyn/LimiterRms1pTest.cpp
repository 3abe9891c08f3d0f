#include "dsp/dyn/LimiterRms1p.h"

#include <gtest/gtest.h>

#include <cmath>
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
    EXPECT_EQ(out, in);
}

TEST(LimiterRms1p, StereoSharesOneGainDrivenByTheLouderChannel)
{
    LimiterRms1p             lim;
    std::vector<float>       l    = sine(2.f, 44100);
    std::vector<float>       r    = sine(0.5f, 44100, 300.f);
    const std::vector<float> r_in = r;
    lim.process_block_stereo(l.data(), r.data(), l.data(), r.data(), 44100);  // in place
    EXPECT_NEAR(rms(l, 22050), 1.0, 0.03);
    EXPECT_LT(rms(r, 22050), rms(r_in, 22050) * 0.8);
}

TEST(LimiterRms1p, OwnerSetTargetAndThreshold)
{
    LimiterRms1p lim;
    lim._level                  = 0.5f;
    lim._threshold              = 0.125f;  // RMS 0.35
    const std::vector<float> in = sine(1.f, 44100);
    std::vector<float>       out(in.size());
    lim.process_block(out.data(), in.data(), 44100);
    EXPECT_NEAR(rms(out, 22050), 0.5, 0.01);
}
