/*
 * Checks that the white noise oscillator draws a value on a tick call, even one of zero samples,
 * and that clearing restarts its sequence so that two instances then agree.
 */
#include "dsp/lfo/LfoOscNoiseWhite.h"

#include "LfoRender.h"

#include <gtest/gtest.h>

#include <vector>

using tvx::test::render_lfo;

TEST(LfoOscNoiseWhite, DrawsOncePerTickWhateverItsLength)
{
    dsp::LfoOscNoiseWhite osc;
    osc.clear_buffers();
    EXPECT_EQ(osc.get_val(), 0.f);
    osc.tick(0);
    EXPECT_EQ(osc.get_val(), static_cast<float>(1103527590.0 / 1073741824.0 - 1.0));
    const float first = osc.get_val();
    osc.tick(100000);
    EXPECT_NE(osc.get_val(), first);
}

TEST(LfoOscNoiseWhite, InstancesDifferUntilBothAreCleared)
{
    dsp::LfoOscNoiseWhite a;
    dsp::LfoOscNoiseWhite b;
    // Compared before any clear: uncleared instances must not run in step.
    EXPECT_NE(render_lfo(a, 16, 64), render_lfo(b, 16, 64));
    a.clear_buffers();
    b.clear_buffers();
    const auto seq = render_lfo(a, 1000, 64);
    EXPECT_EQ(seq, render_lfo(b, 1000, 64));
    for (float v : seq)
    {
        EXPECT_GE(v, -1.f);
        EXPECT_LE(v, 1.f);
    }
}
