#include "dsp/lfo/LfoModule.h"
#include "dsp/lfo/LfoApprox.h"

#include "support/AllocGuard.h"

#include "LfoRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using tvx::test::render_lfo;

namespace
{

enum : int
{
    SIN = 0,
    TRIANGLE,
    SQUARE,
    SAW,
    HALFCOS,
    WHITE,
    BROWN,
    RED,
    NPHASE,
    CHAOSIN
};

}  // namespace

TEST(LfoModule, StartsAsASineAtPhaseZeroAt44100Hz)
{
    dsp::LfoModule lfo;
    EXPECT_EQ(lfo.get_type(), SIN);
    EXPECT_EQ(lfo.get_val(), 0.f);
    EXPECT_FALSE(lfo.is_holding());
    EXPECT_FALSE(lfo.is_smoothing());
    lfo.tick(11025);  // a quarter of a second
    EXPECT_EQ(lfo.use_osc().get_phase(), 0.25);
    EXPECT_EQ(lfo.get_val(), 1.f);
}

class LfoModuleTypeChange : public ::testing::TestWithParam<int>
{
};

// Every shape takes over phase, period, sample rate and variations of the one before.
TEST_P(LfoModuleTypeChange, KeepsPhasePeriodAndSampleRate)
{
    const int      to = GetParam();
    dsp::LfoModule lfo;
    lfo.set_type(to == SIN ? TRIANGLE : SIN);
    lfo.set_sample_freq(1000.f);
    lfo.set_period(4.f);
    lfo.set_variation(1, 1.f);
    lfo.tick(1000);  // phase 0.25
    lfo.set_type(to);
    EXPECT_EQ(lfo.get_type(), to);

    const auto& osc = lfo.use_osc();
    EXPECT_EQ(osc.get_phase(), 0.25);
    EXPECT_EQ(osc.is_using_variation(1), to == NPHASE);
    const auto& phased = static_cast<const dsp::LfoOscPhased&>(osc);
    EXPECT_EQ(phased.get_sample_freq(), 1000.f);
    EXPECT_EQ(phased.get_period(), 4.f);
    if (to == NPHASE) { EXPECT_EQ(static_cast<const dsp::LfoOscNPhase&>(osc).get_nbr_phases(), 8); }
    else { EXPECT_EQ(phased.get_step(), 1.0 / 4000.0); }
}

INSTANTIATE_TEST_SUITE_P(Dsp, LfoModuleTypeChange, ::testing::Range(0, 10),
                         [](const auto& info) { return "To" + std::to_string(info.param); });

TEST(LfoModule, SwitchingFromSineAtPhase03ToSawGivesMinus04)
{
    dsp::LfoModule lfo;
    lfo.set_phase(0.3);
    lfo.set_type(SAW);
    EXPECT_EQ(lfo.get_val(), -0.4f);
    EXPECT_EQ(lfo.use_osc().get_phase(), 0.3);
}

TEST(LfoModule, SameTypeAgainKeepsTheNoiseHistory)
{
    dsp::LfoModule lfo;
    lfo.set_type(BROWN);
    lfo.clear_buffers();
    lfo.tick(5000);
    dsp::LfoModule copy = lfo;
    lfo.set_type(BROWN);
    EXPECT_EQ(render_lfo(lfo, 100, 512), render_lfo(copy, 100, 512));
}

TEST(LfoModule, OutOfRangeTypeKeepsTheCurrentShape)
{
    dsp::LfoModule lfo;
    lfo.set_type(SAW);
    lfo.set_phase(0.75);
    lfo.set_type(10);
    {
        tvx::test::AllocGuard guard;  // refused on the audio thread: logged through the cache
        lfo.set_type(-1);
        EXPECT_EQ(guard.get_count(), 0u);
    }
    EXPECT_EQ(lfo.get_type(), SAW);
    EXPECT_EQ(lfo.get_nbr_refused_types(), 2);
    EXPECT_EQ(lfo.get_val(), 0.5f);
    lfo.tick(100);
    EXPECT_GT(lfo.get_val(), 0.5f);
}

// _snh 0.5 at 1 s and 44100 Hz: the hold clock moves by 1/22050 per sample. One block of 50000
// crosses two boundaries; only the second (after 44100 samples) latches.
TEST(LfoModule, SampleAndHoldSplitsALongBlockAtItsLastBoundary)
{
    dsp::LfoModule lfo;
    lfo.set_type(TRIANGLE);  // near +1 around phase 0, 0.465 at phase 5900/44100
    lfo._snh = 0.5f;
    lfo.update_snh();
    EXPECT_EQ(lfo.get_hold_step(), 1.0 / 22050.0);
    lfo.tick(50000);
    EXPECT_NEAR(lfo.get_hold_phase(), 5900.0 / 22050.0, 1e-9);
    EXPECT_NEAR(lfo.get_val(), 1.f, 1e-4f);
    EXPECT_NEAR(lfo.use_osc().get_phase(), 5900.0 / 44100.0, 1e-9);
}

// Ticked in blocks of 64, a value is latched in each block that reaches a boundary, and it is
// the shape's value at that boundary (give or take a sample of rounding).
TEST(LfoModule, SampleAndHoldInBlocksLatchesAtEachBoundary)
{
    dsp::LfoModule lfo;
    lfo.set_type(SAW);
    lfo._snh = 0.5f;
    lfo.update_snh();
    const float spl_step  = 2.f / 44100;  // saw change per sample
    long        t         = 0;
    int         nbr_latch = 0;
    float       held      = lfo.get_val();
    while (t < 44100 * 3)
    {
        lfo.tick(64);
        t += 64;
        const long boundary = (t / 22050) * 22050;
        if (lfo.get_val() != held)
        {
            ++nbr_latch;
            held = lfo.get_val();
            EXPECT_GT(boundary, t - 64) << t;
            const double p   = std::fmod(boundary / 44100.0, 1.0);
            const float  saw = static_cast<float>(2 * p - 1);
            // the saw wraps at the whole-period boundaries: compare on the circle
            const float diff = std::abs(held - saw);
            EXPECT_LE(std::min(diff, std::abs(diff - 2.f)), 1.5f * spl_step) << t;
        }
    }
    EXPECT_EQ(nbr_latch, 6);  // every half second for three seconds
}

TEST(LfoModule, SampleAndHoldThresholdAndImmediateLatch)
{
    dsp::LfoModule lfo;
    lfo.set_type(SAW);
    lfo.set_phase(0.25);
    lfo._snh = 1e-6f;
    lfo.update_snh();
    EXPECT_FALSE(lfo.is_holding());

    lfo.set_phase(0.75);
    lfo._snh = 1.1e-6f;
    lfo.update_snh();
    EXPECT_TRUE(lfo.is_holding());
    EXPECT_EQ(lfo.get_val(), 0.5f);  // latched at once
}

TEST(LfoModule, ClearResetsTheShapePhaseButNotTheHeldValue)
{
    dsp::LfoModule lfo;
    lfo.set_type(SAW);
    lfo._snh = 2.f;
    lfo.update_snh();
    lfo.set_phase(0.75);
    EXPECT_EQ(lfo.get_val(), 0.5f);
    lfo.clear_buffers();
    EXPECT_EQ(lfo.use_osc().get_phase(), 0.0);
    EXPECT_EQ(lfo.get_val(), 0.5f);
    EXPECT_EQ(lfo.get_hold_phase(), 0.75);
}

// Smoothing time T = period x _smooth: after T seconds about 2^-5.75 of a step is left (a
// little more: the fast power of two makes the pole slightly slow), whatever the block lengths.
TEST(LfoModule, SmoothingLeavesAboutTwoPercentAfterItsTimeWhateverTheBlocks)
{
    const long          t_spl = 4410;  // 0.1 of a 1 s period
    std::vector<double> left_arr;
    for (long len : {1L, 63L, 64L, 4410L})
    {
        dsp::LfoModule lfo;
        lfo.set_type(SQUARE);
        lfo._smooth = 0.1f;
        lfo.update_smooth();
        EXPECT_EQ(lfo.get_val(), 1.f);  // starts from the current output
        lfo.set_phase(0.5);             // the square is now -1
        EXPECT_EQ(lfo.get_val(), 1.f);
        for (long done = 0; done < t_spl; done += len) { lfo.tick(std::min(len, t_spl - done)); }
        left_arr.push_back((lfo.get_val() + 1.0) / 2.0);
    }
    EXPECT_NEAR(left_arr[0], std::exp2(-5.75), 0.004);
    for (double left : left_arr) { EXPECT_NEAR(left, left_arr[0], 1e-5); }
}

TEST(LfoModule, SmoothingOffAndEmptyTicks)
{
    dsp::LfoModule lfo;
    lfo.set_type(SQUARE);
    lfo._smooth = 0.5f;
    lfo.update_smooth();
    lfo.set_phase(0.5);
    lfo.tick(100);
    const float mid = lfo.get_val();
    EXPECT_GT(mid, -1.f);
    EXPECT_LT(mid, 1.f);
    lfo.tick(0);
    EXPECT_EQ(lfo.get_val(), mid);

    lfo._smooth = 0.f;
    lfo.update_smooth();
    EXPECT_FALSE(lfo.is_smoothing());
    EXPECT_EQ(lfo.get_val(), -1.f);
    lfo._smooth = -1.f;
    lfo.update_smooth();
    EXPECT_EQ(lfo.get_val(), -1.f);
}

TEST(LfoModule, ClearedNoiseIsRepeatable)
{
    for (int type : {WHITE, BROWN, RED, CHAOSIN})
    {
        dsp::LfoModule a;
        dsp::LfoModule b;
        a.set_type(type);
        b.set_type(type);
        a.set_period(0.05f);
        b.set_period(0.05f);
        a.tick(3000);
        a.clear_buffers();
        b.clear_buffers();
        EXPECT_EQ(render_lfo(a, 2000, 64), render_lfo(b, 2000, 64)) << type;
    }
}

TEST(LfoModule, CopiesRunOnTheirOwn)
{
    auto* src = new dsp::LfoModule;
    src->set_type(CHAOSIN);
    src->set_period(0.05f);
    src->clear_buffers();
    src->tick(1000);
    dsp::LfoModule copy(*src);
    dsp::LfoModule assigned;
    assigned            = *src;
    const auto expected = render_lfo(*src, 500, 64);
    delete src;
    EXPECT_EQ(render_lfo(copy, 500, 64), expected);
    EXPECT_EQ(render_lfo(assigned, 500, 64), expected);
}

TEST(LfoModule, TypeChangesAndTicksDoNotAllocate)
{
    dsp::LfoModule lfo;
    lfo._snh    = 0.3f;
    lfo._smooth = 0.2f;
    tvx::test::AllocGuard guard;
    lfo.update_snh();
    lfo.update_smooth();
    for (int round = 0; round < 3; ++round)
    {
        for (int type = 0; type < dsp::LfoModule::NBR_TYPES; ++type)
        {
            lfo.set_type(type);
            lfo.set_variation(0, 0.5f);
            lfo.set_period(0.1f);
            lfo.tick(64);
            lfo.set_phase(0.2);
            lfo.tick(1000);
            (void)lfo.get_val();
            lfo.clear_buffers();
        }
    }
    EXPECT_EQ(guard.get_count(), 0u);
}

TEST(LfoModule, OutputStaysInRangeForEveryShape)
{
    for (int type = 0; type < dsp::LfoModule::NBR_TYPES; ++type)
    {
        dsp::LfoModule lfo;
        lfo.set_type(type);
        lfo.set_period(0.01f);
        lfo.set_variation(0, 0.7f);
        lfo.set_variation(1, 0.4f);
        for (int i = 0; i < 20000; ++i)
        {
            lfo.tick(37);
            ASSERT_LE(std::abs(lfo.get_val()), 1.5f) << type;  // noise may overshoot a little
        }
    }
}

// Sample-and-hold followed by smoothing: in a block that crosses a hold boundary, the smoothing
// works towards the old held value up to the boundary and towards the newly latched one after it.
TEST(LfoModule, SmoothingFollowsTheHeldValueOnEachSideOfABoundary)
{
    constexpr double start = 0.2001;  // hold phase: the boundary falls 17637.8 samples later
    dsp::LfoModule   lfo;
    lfo.set_type(SAW);
    lfo.set_phase(start);
    lfo._snh = 0.5f;  // a boundary every 22050 samples
    lfo.update_snh();
    lfo._smooth = 0.001f;
    lfo.update_smooth();
    const float held_old = lfo.get_val();
    EXPECT_NEAR(held_old, 2 * start - 1, 1e-6);

    lfo.tick(17600);  // no boundary yet: the smoothing sits on the held value
    EXPECT_EQ(lfo.get_val(), held_old);

    lfo.tick(100);  // 38 samples to the boundary, 62 after it
    dsp::LfoModule plain;
    plain.set_type(SAW);
    plain.set_phase(start);
    plain.tick(17638);
    const float  held_new = plain.get_val();
    const double c        = dsp::fast_pow2(-5.75f / (1.f * 0.001f * 44100.f + 0.1f));
    const double exp      = held_old + (1 - std::pow(c, 62)) * (held_new - held_old);
    EXPECT_NEAR(lfo.get_val(), exp, 1e-5);
    EXPECT_GT(std::fabs(lfo.get_val() - held_new), 1e-3);  // still on its way there
}

namespace
{

// A sine LFO at 44.1 kHz of a period, from a phase, ticked n samples at a time or n times.
struct PhaseCase
{
    double start;
    float  period;
    long   n;
};

dsp::LfoModule sine_at_phase(const PhaseCase& c)
{
    dsp::LfoModule lfo;
    lfo.set_type(SIN);
    lfo.set_sample_freq(44100.f);
    lfo.set_period(c.period);
    lfo.set_phase(c.start);
    return lfo;
}

}  // namespace

// A tick's wrap takes whole periods off the phase: one from [1, 2), several from beyond, none
// below 1, as the floor of the sum gives them.
TEST(LfoModule, TickWrapsThePhaseByItsFloor)
{
    const PhaseCase case_arr[] = {
        {0.0, 1.f, 100},    {0.99, 0.29f, 64},  {0.9999, 0.29f, 64}, {0.5, 0.01f, 441},
        {0.5, 0.01f, 440},  {0.7, 0.003f, 512}, {1.0, 0.29f, 1},     {1.5, 0.29f, 0},
        {2.25, 0.29f, 64},  {0.3, 1e6f, 64},
    };
    for (const PhaseCase& c : case_arr)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.period << " " << c.n);
        dsp::LfoModule lfo  = sine_at_phase(c);
        const double   step = static_cast<const dsp::LfoOscPhased&>(lfo.use_osc()).get_step();
        double         exp  = c.start;
        for (int k = 0; k < 5; ++k)
        {
            lfo.tick(c.n);
            exp += double(c.n) * step;
            if (exp >= 1.0) { exp -= std::floor(exp); }
            ASSERT_EQ(lfo.use_osc().get_phase(), exp) << k;
        }
    }
}

// Runs of repeated steps that stay below 1, end on it, wrap once or more, start on 0, 1 or
// beyond 1, or fall (a negative period): the state of as many ticks, bit for bit.
TEST(LfoModule, RepeatedTicksMatchSingleTicksAroundTheWrap)
{
    const PhaseCase case_arr[] = {
        {0.0, 0.29f, 16},   {0.1, 0.29f, 16}, {0.9, 0.29f, 16},  {0.9999, 0.29f, 1},
        {1.0, 0.29f, 16},   {1.3, 0.29f, 4},  {0.5, 0.003f, 64}, {0.7, -0.29f, 16},
        {1.2, -0.29f, 16},  {0.3, 1e6f, 16},
        // Runs longer than a round of eight, the wrap in any of them (several runs a period).
        {0.0, 0.05f, 64},   {0.9, 0.29f, 64}, {0.95, 0.05f, 13}, {0.2, 0.003f, 9},
        {0.7, -0.05f, 64},  {0.4, 0.011f, 17},
        // Rows as long as the copies' deferred steps, without a wrap and with several.
        {0.6, 37.f, 256},   {0.0, 2.3f, 256}, {1e-7, 0.71f, 255}, {0.49, 5.f, 1000},
        {0.3, 0.05f, 256},
    };
    for (const PhaseCase& c : case_arr)
    {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.period << " x " << c.n);
        dsp::LfoModule one = sine_at_phase(c);
        dsp::LfoModule rep = one;
        for (int run = 0; run < 40; ++run)
        {
            for (long k = 0; k < c.n; ++k) { one.tick(64); }
            rep.tick_repeat(64, c.n);
            ASSERT_EQ(rep.use_osc().get_phase(), one.use_osc().get_phase()) << run;
            ASSERT_EQ(rep.get_val(), one.get_val()) << run;
        }
    }
}

// Every shape, plain, held and smoothed: the repeated steps leave the state of as many ticks,
// bit for bit (phase and output).
TEST(LfoModule, RepeatedTicksMatchSingleTicks)
{
    struct Stage
    {
        float snh;
        float smooth;
    };
    for (const Stage stage : {Stage{0.f, 0.f}, Stage{0.3f, 0.f}, Stage{0.f, 0.5f}, Stage{0.3f, 0.5f}})
    {
        for (int type = SIN; type <= CHAOSIN; ++type)
        {
            SCOPED_TRACE(std::to_string(type) + " snh " + std::to_string(stage.snh) + " smooth " +
                         std::to_string(stage.smooth));
            dsp::LfoModule one;
            one.set_type(type);
            one.set_sample_freq(44100.f);
            one.set_period(0.37f);
            one._snh    = stage.snh;
            one._smooth = stage.smooth;
            one.update_snh();
            one.update_smooth();
            dsp::LfoModule rep = one;
            for (const long count : {0L, 1L, 5L, 16L, 300L})
            {
                for (long k = 0; k < count; ++k) { one.tick(47); }
                rep.tick_repeat(47, count);
                ASSERT_EQ(rep.use_osc().get_phase(), one.use_osc().get_phase());
                ASSERT_EQ(rep.get_val(), one.get_val());
            }
        }
    }
}
