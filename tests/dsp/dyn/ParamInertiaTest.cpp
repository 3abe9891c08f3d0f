/*
 * Follows a parameter that glides linearly to a new value over a fixed time, 4410 samples by
 * default. set_val starts the glide, tick advances it by a number of samples, and is_ramping tells
 * whether it is still under way.
 */
#include "dsp/dyn/ParamInertia.h"

#include <gtest/gtest.h>

using dsp::ParamInertia;

TEST(ParamInertia, ZeroInertiaJumps)
{
    ParamInertia p;
    p.set_inertia_time(0.f);
    p.set_val(0.4f);
    EXPECT_EQ(p.get_val(), 0.4f);
    EXPECT_FALSE(p.is_ramping());
}

TEST(ParamInertia, GlideLandsExactlyOnTargetOnThe69thTickOf64)
{
    ParamInertia p;
    p.set_val(1.f);
    EXPECT_TRUE(p.is_ramping());
    // 68 ticks cover 4352 of 4410 samples; the 69th would reach 4416 and is limited to the target.
    for (int tick = 1; tick <= 68; ++tick)
    {
        p.tick(64);
        ASSERT_NEAR(p.get_val(), tick * 64.0 / 4410.0, 1e-6) << "tick " << tick;
        ASSERT_LT(p.get_val(), 1.0);
    }
    p.tick(64);
    EXPECT_EQ(p.get_val(), 1.0);
    EXPECT_FALSE(p.is_ramping());
}

TEST(ParamInertia, NewValueDuringGlideStartsAFullGlideFromWhereItIs)
{
    ParamInertia p;
    p.set_val(1.f);
    for (int i = 0; i < 10; ++i) { p.tick(64); }
    const float from = static_cast<float>(p.get_val());
    p.set_val(-1.f);
    p.tick(2205);  // half the inertia time
    // The glide time does not depend on the distance, so 2205 samples cover half of it.
    EXPECT_NEAR(p.get_val(), from + (-1.f - from) / 2, 1e-5);
    p.tick(2205);
    EXPECT_NEAR(p.get_val(), -1.0, 1e-6);  // the end may need one more tick to be reached
    p.tick(1);
    EXPECT_EQ(p.get_val(), -1.0);
    EXPECT_FALSE(p.is_ramping());
}

TEST(ParamInertia, DoublingSampleRateMidGlideKeepsItsDuration)
{
    ParamInertia p;
    p.set_val(1.f);
    p.tick(441);  // a tenth of the glide
    p.set_sample_freq(88200.f);
    // Nine tenths of the glide are left, now 7938 samples; these 7056 cover eight of them.
    p.tick(2 * 441 * 8);
    EXPECT_NEAR(p.get_val(), 0.9, 1e-6);
    EXPECT_TRUE(p.is_ramping());
    p.tick(2 * 441);
    EXPECT_EQ(p.get_val(), 1.0);
}
