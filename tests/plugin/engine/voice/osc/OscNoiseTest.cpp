/*
 * Drives OscNoise through its public setters and filter_block, one block at a time, and checks
 * what lands in the two voice channels of an audio bus. A test double answers the noise requests
 * by writing into the bus's raw noise buffers, so a test can choose the input, count the requests
 * and compare the voice channels with the filtered buffers left on the same bus. Tests that want
 * settled gains call kill_ramps after the setters; without it the first block still ramps from the
 * earlier gains.
 */
#include "engine/voice/osc/OscNoise.h"

#include "engine/CpuOpt.h"
#include "engine/voice/osc/NoiseMgrInterface.h"

#include "dsp/lfo/GenWhiteNoiseFast.h"

#include "support/AllocGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace osc_noise_test
{
namespace
{

constexpr float FS = 44100.f;

// Stands in for the synth core: white noise per channel (distinct generators), or a sine on
// channel 0 to measure the colour filter; counts the requests.
class TestNoiseMgr : public NoiseMgrInterface
{
public:
    explicit TestNoiseMgr(AudioBus& bus) : _bus(bus)
    {
        _gen[0].set_rough_level(0.5f);
        _gen[1].set_rough_level(0.5f);
        for (int k = 0; k < 977; ++k)  // a different stretch of the sequence for channel 1
        {
            float dummy;
            _gen[1].process_block(&dummy, 1);
        }
    }

    void use_sine(float freq) { _sine_freq = freq; }

    // Nothing resets these counts, so a test either starts from its fresh fixture or compares with
    // a count it took earlier.
    int  _nbr_req[2] = {};
    // Runs on from block to block so the sine has no phase jump at block edges, which would spread
    // its energy to other frequencies.
    long _pos        = 0;

protected:
    // Only channel 0 can carry the sine; channel 1 gets white noise whatever _sine_freq is.
    void do_prepare_noise_buf(int chn, long n) noexcept override
    {
        ++_nbr_req[chn];
        float* dst = _bus[AudioBusIdx_NOISE_0 + chn].data();
        if (_sine_freq > 0 && chn == 0)
        {
            for (long i = 0; i < n; ++i)
            {
                dst[i] = float(std::sin(2 * std::numbers::pi * _sine_freq * double(_pos++) / FS));
            }
        }
        else { _gen[chn].process_block(dst, n); }
    }

private:
    AudioBus&              _bus;
    dsp::GenWhiteNoiseFast _gen[2];
    float                  _sine_freq = 0.f;
};

class OscNoiseFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CpuOpt::setup();
        _noise.init(_bus, _mgr);
        _noise.set_sample_freq(FS);
    }

    // One block onto zeroed voice channels.
    void render(long n)
    {
        // With the channels zeroed first, what they hold after the call comes from this block
        // alone, and a block that writes nothing reads as silence.
        for (long i = 0; i < n; ++i)
        {
            _bus[AudioBusIdx_OSC_1][i] = _bus[AudioBusIdx_OSC_2][i] = 0;
        }
        _noise.filter_block(n);
    }

    // The order of these members matters: _bus refers into _store and _mgr keeps a reference to
    // _bus, so each must be built after the one it uses.
    AudioBusStore _store = create_audio_bus_store();
    AudioBus&     _bus   = _store[0];
    TestNoiseMgr  _mgr{_bus};
    OscNoise      _noise;
};

// |H| of the bilinear design at freq: the analog curve at the prewarped frequency.
double designed_gain(double freq, double f0, double makeup, int kind)
{
    // At freq = f0 the ratio w is 1 and both filter curves give 1/sqrt(2), about 0.707. The flat
    // cases pass f0 = 0, which makes w infinite, but kind 0 never reads it.
    const double w = std::tan(std::numbers::pi * freq / FS) / std::tan(std::numbers::pi * f0 / FS);
    const std::complex<double> s(0, w);
    switch (kind)
    {
    case -1: return makeup * std::abs(1.0 / (1.0 + s));
    case 1: return makeup * std::abs(s / (1.0 + s));
    default: return makeup * 0.5;
    }
}

struct ColourCase
{
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    float       colour;
    float       volume;
    float       freq;
    // Output amplitude for an input sine of amplitude 1, with the volume already counted in.
    double      expected;
};

class OscNoiseColour : public OscNoiseFixture, public ::testing::WithParamInterface<ColourCase>
{
};

TEST_P(OscNoiseColour, MagnitudeFollowsTheDesignedCurve)
{
    const ColourCase& c = GetParam();
    _mgr.use_sine(c.freq);
    _noise.set_volume(c.volume);
    _noise.set_color(c.colour);
    _noise.kill_ramps();
    // 65536 samples are about 1.5 s, so the fit starts some 0.74 s in, long after a 40 Hz
    // first-order filter (time constant about 4 ms) has settled.
    const long         total = 64 * 1024;
    std::vector<float> out;
    for (long done = 0; done < total; done += 64)
    {
        render(64);
        out.insert(out.end(), _bus[AudioBusIdx_OSC_1].data(), _bus[AudioBusIdx_OSC_1].data() + 64);
    }
    // Amplitude by a least-squares fit of a sine and a cosine over the settled second half.
    double ss = 0, sc = 0, cc = 0, os = 0, oc = 0;
    // The window need not hold whole periods: at 20 Hz its 32768 samples span about 14.86. Sine
    // and cosine are then not quite orthogonal, so sc has to be kept in the equations.
    for (long i = total / 2; i < total; ++i)
    {
        const double ph = 2 * std::numbers::pi * c.freq * double(i) / FS;
        const double si = std::sin(ph);
        const double co = std::cos(ph);
        ss += si * si;
        sc += si * co;
        cc += co * co;
        os += out[i] * si;
        oc += out[i] * co;
    }
    // Solves the 2 x 2 normal equations for the sine and cosine weights; their hypot is the
    // amplitude, whatever phase shift the filter adds.
    const double det = ss * cc - sc * sc;
    const double amp = std::hypot((os * cc - oc * sc) / det, (oc * ss - os * sc) / det);
    // The absolute part keeps a little room when the expected gain is small: LowPassAt400 expects
    // about 0.0995 and allows about 0.0011.
    EXPECT_NEAR(c.expected, amp, 0.01 * c.expected + 1e-4);
}

std::vector<ColourCase> colour_cases()
{
    std::vector<ColourCase> v;
    for (float f : {60.f, 1000.f, 15000.f})
    {
        v.push_back({"FlatAt" + std::to_string(int(f)), 0.f, 1.f, f, designed_gain(f, 0, 1, 0)});
    }
    for (float f : {1000.f, 10240.f, 16000.f})
    {
        v.push_back(
            {"HighPassAt" + std::to_string(int(f)), 1.f, 1.f, f, designed_gain(f, 10240, 1, 1)});
    }
    for (float f : {20.f, 40.f, 400.f})
    {
        // The make-up of 5 times the volume of 0.2 is 1, so the expected values are the bare
        // low-pass curve, about 0.707 at 40 Hz.
        v.push_back({"LowPassAt" + std::to_string(int(f)), -1.f, 0.2f, f,
                     designed_gain(f, 40, 5 * 0.2, -1)});
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Colours, OscNoiseColour, ::testing::ValuesIn(colour_cases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(OscNoiseFixture, QuietNoiseCostsNothingAndAddsNothing)
{
    for (float vol : {0.f, 0.0004f})
    {
        _noise.set_volume(vol);
        _noise.kill_ramps();
        // 7 is a marker: if it is still there after the render, the filter wrote nothing to its
        // output buffer.
        for (long i = 0; i < 128; ++i) { _bus[AudioBusIdx_NOISE_FLT_L][i] = 7.f; }
        for (int blk = 0; blk < 2; ++blk)
        {
            render(64);
            for (long i = 0; i < 64; ++i)
            {
                ASSERT_EQ(0.f, _bus[AudioBusIdx_OSC_1][i]);
                ASSERT_EQ(0.f, _bus[AudioBusIdx_OSC_2][i]);
                ASSERT_EQ(7.f, _bus[AudioBusIdx_NOISE_FLT_L][i]);  // no filtering either
            }
        }
        // The counts cover both volumes so far, so a request made in either pass fails here.
        EXPECT_EQ(0, _mgr._nbr_req[0] + _mgr._nbr_req[1]) << vol;
    }
}

// A noise left silent for blocks sounds again as soon as its gains call for it: after a change
// of volume, of balance or of colour (the make-up), and when a small volume, silent in its first
// block, adds up over two.
TEST_F(OscNoiseFixture, QuietNoiseSoundsOnceItsGainsMove)
{
    struct Case
    {
        const char*                      name;
        float                            start_vol;
        std::function<void(OscNoise& n)> move;
        int                              silent_blocks;  // after the move, before it sounds
    };
    // In the balance case the right gain goes from 0.0004 to 1.9 x 0.0004 = 0.00076 while the left
    // one falls, so the right channel alone has to wake the noise.
    const Case case_arr[] = {
        {"volume", 0.f, [](OscNoise& n) { n.set_volume(0.8f); }, 0},
        {"balance", 0.0004f, [](OscNoise& n) { n.set_balance(0.9f); }, 0},
        {"colour", 0.0004f, [](OscNoise& n) { n.set_color(-0.5f); }, 0},
        {"small volume", 0.f, [](OscNoise& n) { n.set_volume(0.0006f); }, 1},
    };
    const auto heard = [this]
    {
        for (long i = 0; i < 64; ++i)
        {
            if (_bus[AudioBusIdx_OSC_1][i] != 0.f || _bus[AudioBusIdx_OSC_2][i] != 0.f)
            {
                return true;
            }
        }
        return false;
    };
    for (const Case& c : case_arr)
    {
        // The cases share one _noise, so each resets all three settings and snaps the ramps;
        // otherwise the gains of the case before would still sound in the first block.
        _noise.set_balance(0.f);
        _noise.set_color(0.f);
        _noise.set_volume(c.start_vol);
        _noise.kill_ramps();
        for (int blk = 0; blk < 3; ++blk)
        {
            render(64);
            ASSERT_FALSE(heard()) << c.name << ", block " << blk;
        }
        c.move(_noise);
        for (int blk = 0; blk < c.silent_blocks; ++blk)
        {
            render(64);
            ASSERT_FALSE(heard()) << c.name << ", block " << blk << " after the move";
        }
        render(64);
        EXPECT_TRUE(heard()) << c.name;
    }
}

TEST_F(OscNoiseFixture, RaisedVolumeRampsInOverOneBlock)
{
    // With volume 0.8 the settled gains are 0.8 x (1 - 0.5) = 0.4 on the left and 0.8 x (1 + 0.5)
    // = 1.2 on the right.
    _noise.set_balance(0.5f);
    render(64);  // silent
    _noise.set_volume(0.8f);
    render(48);
    const float* flt = _bus[AudioBusIdx_NOISE_FLT_L].data();
    for (long i = 0; i < 48; ++i)
    {
        // The ramp spans the actual block length and starts at 0: sample 24 has half the gain,
        // sample 47 has 47/48 of it, and the full gain comes with the next block.
        const float r = float(i) / 48;
        ASSERT_NEAR(flt[i] * 0.4f * r, _bus[AudioBusIdx_OSC_1][i], 1e-6f) << i;
        ASSERT_NEAR(flt[i] * 1.2f * r, _bus[AudioBusIdx_OSC_2][i], 1e-6f) << i;
    }
    render(48);  // settled
    for (long i = 0; i < 48; ++i)
    {
        ASSERT_FLOAT_EQ(flt[i] * 0.4f, _bus[AudioBusIdx_OSC_1][i]) << i;
        ASSERT_FLOAT_EQ(flt[i] * 1.2f, _bus[AudioBusIdx_OSC_2][i]) << i;
    }
}

double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    // The means are not removed. An all-zero input would give 0/0, which is why the fully right
    // row below does not come here.
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab / std::sqrt(aa * bb);
}

TEST_F(OscNoiseFixture, StereoGivesIndependentChannelsMonoTheSameNoiseScaled)
{
    struct Row
    {
        bool  stereo;
        float balance;
    };
    // At volume 0.6, balance -0.25 gives gains of 0.75 left and 0.45 right; balance 1 gives 0 and
    // 1.2.
    for (const Row& r : {Row{false, -0.25f}, Row{true, -0.25f}, Row{false, 1.f}})
    {
        _noise.set_stereo(r.stereo);
        EXPECT_EQ(r.stereo, _noise.is_stereo());
        _noise.set_balance(r.balance);
        _noise.set_volume(0.6f);
        _noise.set_color(0.3f);
        _noise.kill_ramps();
        // The count runs on through the rows, so the check after the loop uses the difference.
        const int          req_1 = _mgr._nbr_req[1];
        std::vector<float> left, right;
        for (int blk = 0; blk < 64; ++blk)
        {
            render(64);
            // In mono both voice channels are scaled from the left filtered buffer.
            const float* src =
                _bus[r.stereo ? AudioBusIdx_NOISE_FLT_R : AudioBusIdx_NOISE_FLT_L].data();
            for (long i = 0; i < 64; ++i)
            {
                ASSERT_FLOAT_EQ(_bus[AudioBusIdx_NOISE_FLT_L][i] * (1 - r.balance) * 0.6f,
                                _bus[AudioBusIdx_OSC_1][i]);
                ASSERT_FLOAT_EQ(src[i] * (1 + r.balance) * 0.6f, _bus[AudioBusIdx_OSC_2][i]);
            }
            left.insert(left.end(), _bus[AudioBusIdx_OSC_1].data(),
                        _bus[AudioBusIdx_OSC_1].data() + 64);
            right.insert(right.end(), _bus[AudioBusIdx_OSC_2].data(),
                         _bus[AudioBusIdx_OSC_2].data() + 64);
        }
        // Stereo asks for channel 1 once per block; mono must not ask for it at all.
        EXPECT_EQ(r.stereo ? 64 : 0, _mgr._nbr_req[1] - req_1);
        if (r.balance < 1.f)
        {
            // Scaling does not change a correlation, so mono gives 1 despite the unequal gains.
            // Over 4096 samples independent noise stays near 0, and 0.1 leaves room for chance.
            const double c = correlation(left, right);
            if (r.stereo) { EXPECT_LT(std::fabs(c), 0.1) << "stereo"; }
            else { EXPECT_NEAR(1.0, c, 1e-6) << "mono"; }
        }
        else
        {
            for (float s : left) { ASSERT_EQ(0.f, s); }  // fully right
        }
    }
}

TEST_F(OscNoiseFixture, RenderingTakesNoMemory)
{
    _noise.set_volume(0.5f);
    _noise.set_stereo(true);
    // Counting starts here, after the first settings; the colour change, both renders and the
    // clearing between them must all run without an allocation.
    tvx::test::AllocGuard guard;
    _noise.set_color(-0.4f);
    render(64);
    _noise.clear_buffers();
    render(64);
    EXPECT_EQ(0u, guard.get_count());
}

}  // namespace
}  // namespace osc_noise_test
