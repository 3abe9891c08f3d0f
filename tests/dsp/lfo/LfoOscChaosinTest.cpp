#include "dsp/lfo/LfoOscChaosin.h"

#include "dsp/lfo/LfoApprox.h"

#include "LfoRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using tvx::test::render_lfo;

namespace
{

// The event rules written out plainly from the generator's draws: wait, duration, kind, sign
// and the two offset curves.
struct ChaosModel
{
    float         spl_per;   // period x sample rate
    int           wait_len;  // two thirds of a period
    int           wait_cnt   = 0;
    std::uint32_t seed       = 1;
    bool          active     = false;
    bool          scurve     = false;
    bool          neg        = false;
    float         x          = 0.f;
    float         x_step     = 0.f;
    float         height     = 1.f;
    float         offset     = 0.f;
    int           nbr_scurve = 0;
    int           nbr_bump   = 0;
    int           nbr_neg    = 0;

    std::uint32_t draw()
    {
        seed = (seed * 1103515245u + 12345u) & 0x7FFFFFFFu;
        return seed;
    }
    void tick(long n)
    {
        if (!active)
        {
            wait_cnt += static_cast<int>(std::min<long>(wait_len - wait_cnt, n));
            if (wait_cnt < wait_len) { return; }
            // The call that ends the wait moves the new event by all its samples.
            wait_cnt      = 0;
            active        = true;
            const float g = dsp::fast_pow2(4.f * static_cast<float>(draw()) / 2147483648.f - 2.f);
            x             = -1.f;
            x_step        = 2.f / (spl_per * g);
            scurve        = (draw() & 0xFF) <= 79;
            if (!scurve)
            {
                const float u = static_cast<float>(draw()) / 2147483648.f;
                height        = u * u;
            }
            neg = (scurve && g < 1.f) ? false : (draw() & 1) != 0;
            ++(scurve ? nbr_scurve : nbr_bump);
            nbr_neg += neg ? 1 : 0;
        }
        x += static_cast<float>(n) * x_step;
        if (x > 1.f)
        {
            active = false;
            x = x_step = offset = 0.f;
            return;
        }
        offset = scurve ? (3.f - x * x) * x / 4.f + 0.5f : (1.f - x * x) * (1.f - x * x) * height;
        if (neg) { offset = -offset; }
    }
};

}  // namespace

TEST(LfoOscChaosin, FirstEventAfterTwoThirdsOfAPeriod)
{
    dsp::LfoOscChaosin osc;
    EXPECT_EQ(osc.get_wait_len(), 256);  // until the first set-up
    osc.set_period(1.f);
    EXPECT_EQ(osc.get_wait_len(), 29400);
    osc.clear_buffers();
    osc.tick(29399);
    EXPECT_FALSE(osc.is_event_active());
    EXPECT_EQ(osc.get_val(), dsp::lfo_sin(osc.get_phase()));
    osc.tick(1);
    EXPECT_TRUE(osc.is_event_active());
}

TEST(LfoOscChaosin, WithoutEventsItIsThePlainSine)
{
    dsp::LfoOscChaosin osc;
    osc.set_sample_freq(1000.f);
    osc.set_period(1.f);
    osc.clear_buffers();
    for (int i = 0; i < 6; ++i)
    {
        osc.tick(100);
        EXPECT_EQ(osc.get_val(), dsp::lfo_sin(osc.get_phase()));
    }
}

// Events come and go; the output stays a sine value and every event ends with no offset.
TEST(LfoOscChaosin, EventsComeAndGoWithinRange)
{
    dsp::LfoOscChaosin osc;
    osc.set_sample_freq(1000.f);
    osc.set_period(0.1f);
    osc.clear_buffers();
    int  nbr_events = 0;
    bool was_active = false;
    for (int i = 0; i < 20000; ++i)
    {
        osc.tick(7);
        const float v = osc.get_val();
        ASSERT_LE(std::abs(v), 1.f);
        ASSERT_LE(std::abs(osc.get_phase_offset()), 1.f);
        if (osc.is_event_active() && !was_active) { ++nbr_events; }
        if (!osc.is_event_active()) { EXPECT_EQ(osc.get_phase_offset(), 0.f); }
        was_active = osc.is_event_active();
    }
    EXPECT_GT(nbr_events, 50);
}

TEST(LfoOscChaosin, ClearedInstancesRepeatTheSameEvents)
{
    dsp::LfoOscChaosin a;
    dsp::LfoOscChaosin b;
    a.set_period(0.05f);
    b.set_period(0.05f);
    a.tick(100000);  // history, and a random state, that the clear must remove
    a.set_phase(0.0);
    a.clear_buffers();
    b.clear_buffers();
    EXPECT_EQ(render_lfo(a, 5000, 64), render_lfo(b, 5000, 64));
}

TEST(LfoOscChaosin, ClearEndsTheEventAndKeepsThePhase)
{
    dsp::LfoOscChaosin osc;
    osc.set_period(0.01f);
    osc.clear_buffers();
    osc.tick(293);  // the wait is 294 samples
    osc.tick(1);
    ASSERT_TRUE(osc.is_event_active());
    const double phase = osc.get_phase();
    osc.clear_buffers();
    EXPECT_FALSE(osc.is_event_active());
    EXPECT_EQ(osc.get_phase_offset(), 0.f);
    EXPECT_EQ(osc.get_phase(), phase);
}

// Every event, from its draws to its curve, against the rules written out above.
TEST(LfoOscChaosin, EventsFollowTheirDrawsExactly)
{
    dsp::LfoOscChaosin osc;
    osc.set_sample_freq(44100.f);
    osc.set_period(0.05f);
    osc.clear_buffers();
    ChaosModel model{0.05f * 44100.f, 1470};
    ASSERT_EQ(osc.get_wait_len(), model.wait_len);
    for (int i = 0; i < 40000; ++i)
    {
        const long n = 1 + (i * 37) % 97;
        osc.tick(n);
        model.tick(n);
        ASSERT_EQ(osc.is_event_active(), model.active) << i;
        ASSERT_EQ(osc.get_phase_offset(), model.offset) << i;
        double x = 1.0 + model.offset + osc.get_phase();
        x -= std::floor(x);
        ASSERT_EQ(osc.get_val(), dsp::lfo_sin(x)) << i;
    }
    // The run saw both kinds and both directions.
    EXPECT_GT(model.nbr_scurve, 10);
    EXPECT_GT(model.nbr_bump, 10);
    EXPECT_GT(model.nbr_neg, 10);
}
