/*
 * Tests the complete filter module from the outside, over its 30 types. One group feeds sine
 * probes through a fresh module and compares output levels against what the kind of response
 * demands; another places the cutoff at 0 Hz or above Nyquist. The last sweeps cutoff, resonance
 * and fatness together on noise at two sample rates, then checks that the output dies away in
 * silence. The table of types feeds all three groups, so a new row is picked up by each.
 */
#include "zd_lib/filter/FilterModule.h"

#include "FilterProbe.h"
#include "dsp/TestSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using zd_lib::FilterModule;

// The expected shape of the response, which selects the probes. Types of different construction
// share one kind and thus the same limits.
enum class Kind
{
    LowPass,
    HighPass,
    BandPass,
    Peak,
    Notch,
    CombPlus,
    CombMinus,
    RingMod
};

struct RespRow
{
    const char* name;
    int         type;
    Kind        kind;
};

// The second value is the number handed to set_type(), so it has to follow the module's own
// numbering. The names become test names and must stay unique.
const RespRow resp_rows[] = {
    {"LpSvf12", 0, Kind::LowPass},      {"LpSvf24", 1, Kind::LowPass},
    {"LpSvf36", 2, Kind::LowPass},      {"LpStd6", 3, Kind::LowPass},
    {"LpStd12", 4, Kind::LowPass},      {"LpStd24", 5, Kind::LowPass},
    {"LpStd36", 6, Kind::LowPass},      {"HpSvf12", 7, Kind::HighPass},
    {"HpSvf24", 8, Kind::HighPass},     {"HpSvf36", 9, Kind::HighPass},
    {"HpStd6", 10, Kind::HighPass},     {"HpStd12", 11, Kind::HighPass},
    {"HpStd24", 12, Kind::HighPass},    {"HpStd36", 13, Kind::HighPass},
    {"BpSvf6", 14, Kind::BandPass},     {"BpSvf12", 15, Kind::BandPass},
    {"BpSvf18", 16, Kind::BandPass},    {"BpStd6", 17, Kind::BandPass},
    {"BpStd12", 18, Kind::BandPass},    {"BpStd18", 19, Kind::BandPass},
    {"PeakSvf2p", 20, Kind::Peak},      {"PeakSvf4p", 21, Kind::Peak},
    {"PeakStd2p", 22, Kind::Peak},      {"PeakStd4p", 23, Kind::Peak},
    {"NotchSvf", 24, Kind::Notch},      {"NotchStd", 25, Kind::Notch},
    {"LpMoog", 26, Kind::LowPass},      {"CombPlus", 27, Kind::CombPlus},
    {"CombMinus", 28, Kind::CombMinus}, {"RingMod", 29, Kind::RingMod},
};

constexpr double FS  = 44100;
constexpr double FC  = 1000;
constexpr float  AMP = 0.1f;

// Output amplitude at `out_freq` for a sine probe at `freq`, relative to the probe, once settled.
double response(int type, double freq, double out_freq = -1)
{
    FilterModule m;
    m.set_sample_freq(float(FS));
    m.set_freq(float(FC));
    m.set_reso(0.5f);
    // For the shelf breed this value is the level left at the far end, so 1 would leave nothing
    // attenuated and 0 gives the plain first-order slope.
    m.set_fatness(
        m.get_filter_breed_from_filter_type(type) == FilterModule::FilterBreed_SHELF ? 0.f : 1.f);
    m.set_type(type);
    const std::vector<float> y =
        tvx::test::run_blocks(m, tvx::test::make_sine(16384, freq, FS, AMP));
    // The first 8192 samples are skipped to let the filter and its glides settle. Dividing by the
    // probe's amplitude makes a result of 1 mean unity gain.
    return tvx::test::tone_amp(y, 8192, out_freq < 0 ? freq : out_freq, FS) / AMP;
}

class FilterModuleResponse : public ::testing::TestWithParam<RespRow>
{
};

TEST_P(FilterModuleResponse, ProbesFollowTheShape)
{
    const RespRow& r = GetParam();
    switch (r.kind)
    {
    case Kind::LowPass:
        EXPECT_GT(response(r.type, 30), 0.5);
        EXPECT_LT(response(r.type, 30), 2.0);
        EXPECT_LT(response(r.type, 18000), 0.1);
        break;
    case Kind::HighPass:
        EXPECT_LT(response(r.type, 30), 0.1);
        EXPECT_GT(response(r.type, 18000), 0.5);
        EXPECT_LT(response(r.type, 18000), 2.0);
        break;
    case Kind::BandPass:
    {
        const double at = response(r.type, FC);
        // The side probes lie three octaves away, at 125 Hz and 8 kHz. Comparing them with the
        // centre keeps the test independent of the absolute gain, which differs between band-pass
        // types.
        EXPECT_GT(at, 2 * response(r.type, FC / 8));
        EXPECT_GT(at, 2 * response(r.type, FC * 8));
        break;
    }
    case Kind::Peak:
    {
        const double below = response(r.type, FC / 8);
        EXPECT_GT(below, 0.5);
        EXPECT_LT(below, 2.0);
        // Relative to the level below the peak, so an overall gain factor does not matter.
        EXPECT_GT(response(r.type, FC), 2 * below);
        break;
    }
    case Kind::Notch:
    {
        const double below = response(r.type, FC / 8);
        EXPECT_GT(below, 0.5);
        EXPECT_LT(below, 2.0);
        EXPECT_LT(response(r.type, FC), 0.2 * below);
        break;
    }
    // The delay is one period of FC, so FC returns in phase, while FC / 2 returns half a period
    // late and cancels. FC * 2 would be another peak and no use as a contrast.
    case Kind::CombPlus: EXPECT_GT(response(r.type, FC), 2 * response(r.type, FC / 2)); break;
    // Tuned to twice FC, the delay is half a period of FC; with the inverted feedback the echo
    // adds up at FC and cancels at FC * 2.
    case Kind::CombMinus: EXPECT_GT(response(r.type, FC), 2 * response(r.type, FC * 2)); break;
    case Kind::RingMod:
        // A product of two sines holds only their sum and difference, each at half amplitude: 300
        // Hz in gives 700 and 1300 Hz out, and almost nothing at 300.
        EXPECT_LT(response(r.type, 300), 0.05);
        EXPECT_NEAR(response(r.type, 300, FC + 300), 0.5, 0.05);
        EXPECT_NEAR(response(r.type, 300, FC - 300), 0.5, 0.05);
        break;
    }
}

// A modulated cutoff may land beyond Nyquist; the bilinear designs must not blow up there.
TEST_P(FilterModuleResponse, CutoffBeyondNyquistStaysFinite)
{
    for (float reso : {0.f, 0.7f, 1.f})
    {
        for (float freq : {30000.f, 44100.f, 0.f})
        {
            FilterModule m;
            m.set_sample_freq(float(FS));
            m.set_reso(reso);
            m.set_type(GetParam().type);
            m.set_freq(freq);
            const std::vector<float> y = tvx::test::run_blocks(m, tvx::test::make_noise(8192, 6));
            for (float v : y)
            {
                ASSERT_TRUE(std::isfinite(v)) << freq << " " << reso;
                // A generous bound, there to catch runaway feedback and not to check a gain.
                ASSERT_LT(std::fabs(v), 1e4f) << freq << " " << reso;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FilterModuleResponse, ::testing::ValuesIn(resp_rows),
                         [](const auto& info) { return std::string(info.param.name); });

struct SweepCase
{
    RespRow row;
    float   fs;
};

// Pairs each row with both rates, giving 60 cases.
std::vector<SweepCase> sweep_cases()
{
    std::vector<SweepCase> v;
    for (float fs : {44100.f, 96000.f})
    {
        for (const auto& r : resp_rows) { v.push_back({r, fs}); }
    }
    return v;
}

class FilterModuleSweep : public ::testing::TestWithParam<SweepCase>
{
protected:
    static constexpr long BLK = 64;
    // Block b's noise (BLK samples), the same for every case: made once per process (a
    // generator seeded per block cost more than the filters under the sanitizers).
    static const std::vector<float>& noise_block(long b)
    {
        // Grows on demand, with the block's index as its seed, so the content does not depend on
        // which case asks first. Growing may move the stored vectors and invalidate references
        // returned earlier; use or copy the result before the next call.
        static std::vector<std::vector<float>> block_arr;
        while (long(block_arr.size()) <= b)
        {
            block_arr.push_back(tvx::test::make_noise(size_t(BLK), unsigned(block_arr.size())));
        }
        return block_arr[size_t(b)];
    }
};

// Cutoff 20 Hz to 20480 Hz and back, resonance and fatness over their whole range, on noise;
// then silence at resonance 0, which must die away.
TEST_P(FilterModuleSweep, StaysFiniteAndBounded)
{
    const SweepCase& c = GetParam();
    FilterModule     m;
    m.set_sample_freq(c.fs);
    m.set_type(c.row.type);
    const long         blk      = BLK;
    // Two seconds of sweep and half a second of silence: at 44.1 kHz, 1378 and 344 blocks.
    const long         nbr_blk  = long(2.0 * c.fs) / blk;
    const long         tail_blk = long(0.5 * c.fs) / blk;
    std::vector<float> buf(static_cast<size_t>(blk));
    float              peak = 0;
    for (long b = 0; b < nbr_blk + tail_blk; ++b)
    {
        const bool   tail = (b >= nbr_blk);
        const double p    = tail ? 1.0 : double(b) / double(nbr_blk);
        const double tri  = 1 - std::fabs(2 * p - 1);  // 0 -> 1 -> 0
        // 1024 is ten octaves, so the cutoff runs 20 Hz, 20480 Hz, 20 Hz. In the tail p is held at
        // 1, which keeps it at 20 Hz, where the decay is slow.
        m.set_freq(float(20 * std::pow(1024.0, tri)));
        // Three triangles over the sweep. The middle one peaks at p = 0.5, so full resonance meets
        // the highest cutoff.
        m.set_reso(float(1 - std::fabs(2 * std::fmod(3 * p, 1.0) - 1)) * (tail ? 0.f : 1.f));
        m.set_fatness(float(0.5 + 0.5 * std::cos(5 * p)));
        if (tail) { std::fill(buf.begin(), buf.end(), 0.f); }
        else { buf = noise_block(b); }
        m.update_filter();
        m.process_block(buf.data(), buf.data(), blk);
        // One assertion per block, not per sample: the same failures, without building an
        // assertion result for each of millions of samples.
        bool         finite_flag = true;
        float        blk_peak    = 0;
        const float* buf_ptr     = buf.data();
        for (long i = 0; i < blk; ++i)
        {
            // Needed beside the peak: std::max with a NaN as second argument returns the first, so
            // a NaN would leave blk_peak unchanged.
            finite_flag &= std::isfinite(buf_ptr[i]);
            blk_peak = std::max(blk_peak, std::fabs(buf_ptr[i]));
        }
        ASSERT_TRUE(finite_flag) << "block " << b;
        peak = std::max(peak, blk_peak);
        // Only the last four blocks must be quiet; the rest of the tail is time to decay.
        if (b + 4 >= nbr_blk + tail_blk) { ASSERT_LT(blk_peak, 1e-3f) << "block " << b; }
    }
    EXPECT_LT(peak, 1e4f);
}

INSTANTIATE_TEST_SUITE_P(AllTypesTwoRates, FilterModuleSweep, ::testing::ValuesIn(sweep_cases()),
                         [](const auto& info) {
                             // The rate is part of the name because each row appears twice, and
                             // GoogleTest rejects duplicates: LpSvf12At44100 and LpSvf12At96000.
                             return std::string(info.param.row.name) + "At" +
                                    std::to_string(int(info.param.fs));
                         });

}  // namespace
