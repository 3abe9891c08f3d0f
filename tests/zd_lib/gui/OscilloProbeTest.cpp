/*
 * Checks the probes that turn a value into a height on a scope, where 0 is the top and 1 the
 * bottom, and then the scope that draws them. A probe gathers the span of the values it is ticked
 * with; get_min_max reads that span and reset shrinks it to the last value, so the tests tick,
 * reset and read in a deliberate order. The one-pole probe shows a value from 0 to 1, the bi-pole
 * one a signed value scaled by an amount. The last two tests cover the drawn picture and two
 * threads at work on the same probes.
 */
#include "zd_lib/gui/OscilloCtrl.h"
#include "zd_lib/gui/OscilloProbeBiPole.h"
#include "zd_lib/gui/OscilloProbeOnePole.h"

#include "pengui/pic/PicData24.h"
#include "pengui/pic/TrapezSubPixColRenderer.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{

using zd_lib::OscilloProbeBiPole;
using zd_lib::OscilloProbeOnePole;

// Stands for a broken input value; the probes must still give a drawable position.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Reads a probe as the renderer does: upper edge first.
struct Span
{
    float upper;
    float lower;
};
Span read(pengui::OscilloProbeInterface& probe)
{
    // Starts outside the 0 to 1 range, so an edge the probe failed to write would show up in the
    // checks.
    Span s{-1.f, -1.f};
    probe.get_min_max(s.upper, s.lower);
    return s;
}

TEST(OscilloProbeOnePole, StartsAsAParameterAtZero)
{
    OscilloProbeOnePole probe;
    EXPECT_EQ(probe.get_amount(), 0.f);
    const Span s = read(probe);
    EXPECT_EQ(s.upper, 1.f);
    EXPECT_EQ(s.lower, 1.f);
    probe.reset();
    EXPECT_EQ(read(probe).upper, 1.f);
}

struct OnePoleCase
{
    float value;
    float expected;  // screen value: 0 top, 1 bottom
};

// The screen value is one minus the clamped input: 0.25 gives 0.75, 1.5 is held at the top and -2
// at the bottom. NaN is expected at the top.
TEST(OscilloProbeOnePole, MapsValueOneToTheTopAndClamps)
{
    for (const OnePoleCase& c :
         {OnePoleCase{1.f, 0.f}, OnePoleCase{0.f, 1.f}, OnePoleCase{0.25f, 0.75f},
          OnePoleCase{1.5f, 0.f}, OnePoleCase{-2.f, 1.f}, OnePoleCase{NaN, 0.f}})
    {
        OscilloProbeOnePole probe;
        probe.tick(64, c.value, 0.7f);  // the amount plays no part
        EXPECT_EQ(probe.get_last(), c.expected) << c.value;
        // Drops the starting position from the span. Without it, the initial 1 would still be the
        // lower edge after a tick of value 1.
        probe.reset();
        const Span s = read(probe);
        EXPECT_EQ(s.upper, c.expected) << c.value;
        EXPECT_EQ(s.lower, c.expected) << c.value;
    }
}

TEST(OscilloProbeOnePole, GathersTheSpanSinceTheLastResetThenStartsFromTheLastValue)
{
    OscilloProbeOnePole probe;
    probe.tick(32, 0.5f, 1.f);
    // Leaves a span of only 0.5, which lies between the extremes that follow and so cannot hide
    // them.
    probe.reset();
    for (float v : {0.9f, 0.2f, 0.6f}) { probe.tick(32, v, 1.f); }
    Span s = read(probe);
    EXPECT_FLOAT_EQ(s.upper, 0.1f);  // value 0.9, the highest on screen
    EXPECT_FLOAT_EQ(s.lower, 0.8f);  // value 0.2
    probe.reset();
    s = read(probe);
    // The last value was 0.6, so the new span starts and ends at 1 - 0.6 = 0.4.
    EXPECT_FLOAT_EQ(s.upper, 0.4f);
    EXPECT_FLOAT_EQ(s.lower, 0.4f);
}

TEST(OscilloProbeBiPole, StartsAsAFlatMiddleLine)
{
    OscilloProbeBiPole probe;
    // A signed value of zero sits halfway down the screen, unlike the one-pole probe, which rests
    // at the bottom.
    EXPECT_EQ(probe.get_last(), 0.5f);
    probe.reset();
    const Span s = read(probe);
    // Amount 0: whatever was gathered, the middle.
    EXPECT_NEAR(s.upper, 0.5f, 1e-6f);
    EXPECT_NEAR(s.lower, 0.5f, 1e-6f);
}

struct BiPoleCase
{
    float value;
    float amount;
    // Expected result of compute_scale for the size of the amount, without its sign.
    float scale;
    float expected;  // screen value after one tick and a reset
};

TEST(OscilloProbeBiPole, ScalesBySizeOfAmountAndDrawsInItsDirection)
{
    // The scale for amount 0.5, from 1.1 - 0.11 / (amount + 0.1), about 0.9167. The same formula
    // gives 0 for amount 0 and 1 for amount 1. With value 1 the trace then stands at 0.5 - 0.5 *
    // 0.9167, about 0.042, or at 0.958 for amount -0.5. Amount 4 gives a scale of about 1.073,
    // which would pass the top edge and is held at 0.
    const float k_half = 1.1f - 0.11f / 0.6f;
    for (const BiPoleCase& c :
         {BiPoleCase{1.f, 1.f, 1.f, 0.f}, BiPoleCase{1.f, -1.f, 1.f, 1.f},
          BiPoleCase{-1.f, 1.f, 1.f, 1.f}, BiPoleCase{-1.f, -1.f, 1.f, 0.f},
          BiPoleCase{0.5f, 1.f, 1.f, 0.25f}, BiPoleCase{0.5f, -1.f, 1.f, 0.75f},
          BiPoleCase{1.f, 0.f, 0.f, 0.5f}, BiPoleCase{-0.7f, 0.f, 0.f, 0.5f},
          BiPoleCase{1.f, 0.5f, k_half, 0.5f - 0.5f * k_half},
          BiPoleCase{1.f, -0.5f, k_half, 0.5f + 0.5f * k_half},
          // Beyond the modulator's range the trace stops at the edges.
          BiPoleCase{3.f, 1.f, 1.f, 0.f}, BiPoleCase{3.f, -1.f, 1.f, 1.f},
          BiPoleCase{1.f, 4.f, 1.1f - 0.11f / 4.1f, 0.f}})
    {
        OscilloProbeBiPole probe;
        probe.tick(64, c.value, c.amount);
        // The probe reports the size of the amount; its sign shows only in the direction of the
        // trace.
        EXPECT_FLOAT_EQ(probe.get_amount(), std::fabs(c.amount));
        EXPECT_NEAR(OscilloProbeBiPole::compute_scale(std::fabs(c.amount)), c.scale, 1e-6f);
        probe.reset();
        const Span s = read(probe);
        EXPECT_NEAR(s.upper, c.expected, 1e-6f) << c.value << " " << c.amount;
        EXPECT_NEAR(s.lower, c.expected, 1e-6f) << c.value << " " << c.amount;
    }
}

TEST(OscilloProbeBiPole, NegativeAmountMirrorsTheTrace)
{
    OscilloProbeBiPole up;
    OscilloProbeBiPole down;
    up.tick(16, 0.f, 0.8f);
    down.tick(16, 0.f, -0.8f);
    // Both probes now have their amounts and a span that is just the middle, so they enter the
    // loop from the same position.
    up.reset();
    down.reset();
    for (float v : {0.4f, -0.8f, 0.3f})
    {
        up.tick(16, v, 0.8f);
        down.tick(16, v, -0.8f);
    }
    const Span u = read(up);
    const Span d = read(down);
    // Mirroring swaps the edges: the upper edge of one is the reflection of the other's lower
    // edge. Here u.upper is about 0.304 and d.lower about 0.696.
    EXPECT_NEAR(u.upper, 1.f - d.lower, 1e-6f);
    EXPECT_NEAR(u.lower, 1.f - d.upper, 1e-6f);
    EXPECT_LT(u.upper, u.lower);
}

TEST(OscilloProbeBiPole, NonNumbersNeverLeaveTheScreen)
{
    OscilloProbeBiPole probe;
    probe.tick(16, NaN, 1.f);
    probe.reset();
    Span s = read(probe);
    // A comparison with NaN is false, so these two bounds also fail if an edge is not a number.
    EXPECT_GE(s.upper, 0.f);
    EXPECT_LE(s.lower, 1.f);
    probe.tick(16, 1.f, NaN);
    probe.reset();
    s = read(probe);
    EXPECT_FALSE(std::isnan(s.upper));
    EXPECT_FALSE(std::isnan(s.lower));
}

// The product's scope, 118 x 50 with amplitude 48 and offset 1, on the manual clock.
class OscilloCtrlFixture : public ::testing::Test
{
protected:
    using Scope = zd_lib::OscilloCtrl<pengui::PicData24, pengui::PixBlenderOpaque>;

    // Declared before the scope, so the clock exists when the scope is built and is destroyed
    // after it.
    tvx::test::ManualClock clock{100.0};
    Scope                  scope{pengui::Coord2D(118, 50)};
    OscilloProbeOnePole    probe;

    // Background colour; lit_rows_once takes any other colour as part of the trace.
    static constexpr pengui::AlphaRGB FILL{18, 50, 18, 0};

    void SetUp() override
    {
        Scope::Renderer& rend = scope.use_renderer();
        rend.set_drawing_color(pengui::AlphaRGB{109, 255, 128, 255});
        scope.use_display().set_filling_color(FILL);
        scope.use_display().clear_buffers();
        rend.set_thickness(1.5f);
        rend.set_amp(48.f);
        rend.set_offset(1.f);
        rend.set_brightness(15.f);
        // At speed 30, the 1/30 s that lit_rows_once adds per refresh comes to one step of
        // scrolling.
        rend.set_scrolling_speed(30.f);
        rend.set_probe(probe);
    }

    // Rows lit in the newest column once the parameter has stayed at value for three refreshes:
    // each column joins the previous pair to the new one.
    std::pair<int, int> lit_rows(float value)
    {
        lit_rows_once(value);
        lit_rows_once(value);
        return lit_rows_once(value);
    }
    std::pair<int, int> lit_rows_once(float value)
    {
        probe.tick(64, value, 1.f);
        clock.advance(1.0 / 30.0);
        pengui::Coord2D ofs;
        // Read before the refresh, because it gives the column which that refresh is about to draw
        // and which is examined afterwards.
        scope.use_display().get_drawing_offset(ofs);
        scope.refresh_display();
        pengui::RenderingBufferInterface& back  = scope.use_display().use_back_buffer();
        int                               first = -1;
        int                               last  = -1;
        for (int y = 0; y < 50; ++y)
        {
            // Adds 10 to y to skip the margin above the visible area; a row of the buffer is as
            // long as its full width, margins included.
            if (!(back.get_data_ptr()[(y + 10) * back.get_size().x + ofs.x] == FILL))
            {
                if (first < 0) { first = y; }
                last = y;
            }
        }
        // Returns -1 for both when no row is lit.
        return {first, last};
    }
};

TEST_F(OscilloCtrlFixture, RefreshDrawsTheProbeWithLargerValuesHigher)
{
    EXPECT_EQ(scope.use_disp_tpl().get_size(), pengui::Coord2D(118, 50));
    EXPECT_EQ(scope.use_disp_tpl().get_margin(), pengui::Rect(-10, -10, 10, 10));
    const auto top = lit_rows(1.f);
    // Also proves that something was drawn, since an empty column gives -1.
    EXPECT_GE(top.first, 0);
    EXPECT_LE(top.second, 4);
    const auto bottom = lit_rows(0.f);
    EXPECT_GE(bottom.first, 45);
    const auto middle = lit_rows(0.5f);
    EXPECT_GE(middle.first, 20);
    EXPECT_LE(middle.second, 30);
}

TEST(OscilloProbeConcurrency, TicksWhileTheEditorReadsAndResets)
{
    OscilloProbeOnePole one;
    OscilloProbeBiPole  bi;
    std::atomic<bool>   stop_flag{false};
    std::thread         audio(
        [&]
        {
            int k = 0;
            // Relaxed order is enough, as the flag passes no other data and join does the final
            // synchronisation.
            while (!stop_flag.load(std::memory_order_relaxed))
            {
                // Runs from -1 to 0.99 in steps of 0.01, so the one-pole probe also gets values it
                // must clamp.
                const float v = float(k % 200) / 100.f - 1.f;
                one.tick(64, v, 1.f);
                // Changes sign and size of the amount between ticks, so reads and resets meet a
                // probe whose direction and scale keep moving.
                bi.tick(64, v, (k % 3 == 0) ? -1.f : 0.5f);
                ++k;
            }
        });
    for (int i = 0; i < 20000; ++i)
    {
        for (pengui::OscilloProbeInterface* p : {static_cast<pengui::OscilloProbeInterface*>(&one),
                                                 static_cast<pengui::OscilloProbeInterface*>(&bi)})
        {
            const Span s = read(*p);
            ASSERT_GE(s.upper, 0.f);
            ASSERT_LE(s.upper, 1.f);
            ASSERT_GE(s.lower, 0.f);
            ASSERT_LE(s.lower, 1.f);
            p->reset();
        }
    }
    // Must come before join, which would otherwise wait for a loop that does not end.
    stop_flag.store(true);
    audio.join();
}

}  // namespace
