/*
 * Tests an LFO that gives a plain sine until a timed event shifts its phase by an offset. The
 * tests advance it with tick() and compare value, offset and event state, mostly after
 * clear_buffers() has set a known start.
 */
#include "dsp/LfoOscChaosin.h"

#include "dsp/LfoApprox.h"

#include "LfoRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using tvx::test::render_lfo;

TEST(LfoOscChaosin, FirstEventAfterTwoThirdsOfAPeriod)
{
    dsp::LfoOscChaosin osc;
    EXPECT_EQ(osc.get_wait_len(), 256);  // until the first set-up
    osc.set_period(1.f);
    // Two thirds of 44100 samples, the period of 1 s at the default rate.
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
    // The 600 samples run here stay below the first wait, about 667 samples at 1000 Hz.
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
        // Counts rising edges, so an event that ends and restarts within one tick is not counted
        // twice.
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
    // Clearing keeps the phase, so it must be reset separately to match b.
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
    // The period is 441 samples, two thirds of which are 294, so the next single tick lands on the
    // event.
    osc.tick(293);  // the wait is 294 samples
    osc.tick(1);
    ASSERT_TRUE(osc.is_event_active());
    const double phase = osc.get_phase();
    osc.clear_buffers();
    EXPECT_FALSE(osc.is_event_active());
    EXPECT_EQ(osc.get_phase_offset(), 0.f);
    EXPECT_EQ(osc.get_phase(), phase);
}
