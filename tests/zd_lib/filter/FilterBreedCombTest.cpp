/*
 * Checks a feedback comb filter: how its parameters map to tuning, feedback and gain, and how it
 * moves between settings. update_filter() only computes targets; the delay line takes them over
 * during the next process_block(), gliding across that block. clear_buffers() is the shortcut that
 * jumps to the targets and empties the line, so tests needing a settled comb call it after the
 * update.
 */
#include "zd_lib/filter/FilterBreedComb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using zd_lib::FilterBreedComb;

struct CombRow
{
    const char*               name;
    FilterBreedComb::Polarity pol;
    float                     fs;
    float                     freq;
    float                     reso;
    float                     aux;
    float                     comb_freq;
    float                     feedback;
    float                     gain;
};

class FilterBreedCombDesign : public ::testing::TestWithParam<CombRow>
{
};

TEST_P(FilterBreedCombDesign, TuningFeedbackAndGain)
{
    const CombRow&  r = GetParam();
    FilterBreedComb f;
    f.set_sample_freq(r.fs);
    f.set_polarity(r.pol);
    f.set_freq(r.freq);
    f.set_reso(r.reso);
    f.set_aux(r.aux);
    f.update_filter();
    // The tuning is compared exactly, since doubling or limiting these values leaves no rounding
    // error. Feedback and gain come from power functions and get a tolerance.
    EXPECT_EQ(f.get_comb_freq(), r.comb_freq);
    EXPECT_NEAR(f.get_feedback(), r.feedback, 5e-4f);
    EXPECT_NEAR(f.get_gain(), r.gain, 5e-4f);
}

constexpr auto POS = FilterBreedComb::Polarity_POSITIVE;
constexpr auto NEG = FilterBreedComb::Polarity_NEGATIVE;

// The feedback is sin(reso * pi / 2)^(160 / comb frequency), so higher tunings feed back more per
// pass: resonance 0.5 gives 0.7071 at 160 Hz and 0.7071^0.1 = 0.9659 at 1600 Hz. It is capped at
// 0.999, and negative polarity doubles the tuning and flips the sign. The tuning is held between
// 20 Hz and a quarter of the sample rate.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterBreedCombDesign,
    ::testing::Values(
        CombRow{"MinusTunesToDouble", NEG, 44100.f, 500.f, 0.5f, 1.f, 1000.f,
                -std::pow(0.70710678f, 0.16f), 1.f},
        CombRow{"PlusLimitedToQuarterRate", POS, 44100.f, 20000.f, 0.f, 1.f, 11025.f, 0.f, 1.f},
        CombRow{"ResoZeroFatZero", POS, 44100.f, 440.f, 0.f, 0.f, 440.f, 0.f, 1.f},
        CombRow{"HalfAt160", POS, 44100.f, 160.f, 0.5f, 1.f, 160.f, 0.7071f, 1.f},
        CombRow{"HalfAt1600", POS, 44100.f, 1600.f, 0.5f, 1.f, 1600.f, 0.9659f, 1.f},
        CombRow{"FullIsLimited", POS, 44100.f, 1000.f, 1.f, 1.f, 1000.f, 0.999f, 1.f},
        CombRow{"FatZeroTamesPeaks", POS, 44100.f, 160.f, 0.5f, 0.f, 160.f, 0.7071f, 0.7071f},
        CombRow{"BelowLineRange", POS, 44100.f, 5.f, 0.f, 1.f, 20.f, 0.f, 1.f}),
    [](const auto& info) { return std::string(info.param.name); });

// Gain ramp from the previous gain, 0 after construction.
TEST(FilterBreedComb, FirstBlockFadesIn)
{
    FilterBreedComb    f;
    std::vector<float> buf(64, 1.f);
    f.update_filter();
    f.process_block(buf.data(), buf.data(), 64);
    // The 10 Hz DC blocker takes a little off the step.
    EXPECT_EQ(buf[0], 0.f);
    // Halfway through the 64-sample ramp the gain is 0.5; the margin leaves room for the DC
    // blocker.
    EXPECT_NEAR(buf[32], 0.5f, 0.03f);
    for (int i = 1; i < 16; ++i) { EXPECT_GT(buf[size_t(i)], buf[size_t(i - 1)]); }
    std::vector<float> next(64, 1.f);
    f.process_block(next.data(), next.data(), 64);
    EXPECT_NEAR(next[0], 1.f, 0.1f);
}

// At 441 Hz and 44.1 kHz the delay is exactly 100 samples: an impulse comes back there, scaled
// by the feedback.
TEST(FilterBreedComb, EchoAtTheTunedDelay)
{
    FilterBreedComb f;
    f.set_freq(441.f);
    f.set_reso(0.5f);
    f.update_filter();
    // Without this the comb would still glide towards 441 Hz during the first block.
    f.clear_buffers();
    std::vector<float> buf(256, 0.f);
    f.process_block(buf.data(), buf.data(), 64);  // fade-in done
    buf[64] = 1.f;
    f.process_block(buf.data() + 64, buf.data() + 64, 192);
    // The expected echo is 0.7071^0.3628, about 0.882. The impulse is at 64, so it returns at 164,
    // and the neighbouring samples must stay near zero, which shows that the delay is not smeared
    // by interpolation.
    const float fb = std::pow(std::sin(0.25f * 3.14159265f), 160.f / 441.f);
    EXPECT_NEAR(buf[164], fb, 0.01f);
    EXPECT_NEAR(buf[163], 0.f, 0.01f);
    EXPECT_NEAR(buf[165], 0.f, 0.01f);
}

TEST(FilterBreedComb, CutoffChangeGlidesOverOneBlock)
{
    FilterBreedComb f;
    f.set_freq(1000.f);
    f.set_reso(0.5f);
    f.update_filter();
    std::vector<float> buf(64, 0.1f);
    f.process_block(buf.data(), buf.data(), 64);
    // The stored period is one sample longer than fs / freq: 45.1 at 1000 Hz and 89.2 at 500 Hz.
    EXPECT_FLOAT_EQ(f.use_comb()._per, 44100.f / 1000.f + 1);

    f.set_freq(500.f);
    f.update_filter();
    EXPECT_FLOAT_EQ(f.use_comb()._per, 44100.f / 1000.f + 1);  // not before the block
    f.process_block(buf.data(), buf.data(), 64);
    EXPECT_FLOAT_EQ(f.use_comb()._per, 44100.f / 500.f + 1);
    // Exact equality: the glide has to land on the target, with no rounding error carried into the
    // next block.
    EXPECT_EQ(f.use_comb()._freq, 500.f);
    EXPECT_EQ(f.use_comb()._feedback, f.get_feedback());
    for (float v : buf) { ASSERT_TRUE(std::isfinite(v)); }
}

TEST(FilterBreedComb, ClearJumpsToTargetsAndSilencesTheLine)
{
    FilterBreedComb f;
    f.set_freq(700.f);
    f.set_reso(0.8f);
    f.update_filter();
    std::vector<float> buf(128, 0.5f);
    // Fills the line with signal first, so that the zero check at the end means something.
    f.process_block(buf.data(), buf.data(), 128);
    f.set_freq(300.f);
    f.update_filter();
    f.clear_buffers();
    EXPECT_EQ(f.use_comb()._freq, 300.f);
    EXPECT_EQ(f.use_comb()._feedback, f.get_feedback());
    EXPECT_EQ(f.use_comb()._dly._pos_w, 0);
    for (float v : f.use_comb()._dly._buf) { ASSERT_EQ(v, 0.f); }
}

}  // namespace
