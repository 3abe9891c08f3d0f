/*
 * Checks the phase-driven oscillators through their common interface, with a table of expected
 * values per shape, and then the phase arithmetic itself. The phase runs from 0 to 1 over a period
 * and the value follows from it, so shapes are tested by setting a phase and reading the value
 * without a tick. A tick adds its sample count times 1 / (rate * period) and wraps the result.
 */
#include "dsp/lfo/LfoOscPeriodic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

struct ShapeCase
{
    const char* name;
    // A plain function pointer, so that cases for different oscillator classes fit one table; each
    // call hands the caller a new oscillator.
    std::unique_ptr<dsp::LfoOscInterface> (*make)();
    float at_0;
    float at_quarter;
    float at_half;
    float at_three_quarters;
    float tol;  // 0: exact
};

template <typename T> std::unique_ptr<dsp::LfoOscInterface> make() { return std::make_unique<T>(); }

class LfoOscPeriodicShape : public ::testing::TestWithParam<ShapeCase>
{
protected:
    float val_at(double p)
    {
        auto osc = GetParam().make();
        osc->set_phase(p);
        return osc->get_val();
    }
};

}  // namespace

TEST_P(LfoOscPeriodicShape, ValuesAtKeyPhases)
{
    const ShapeCase& c = GetParam();
    EXPECT_NEAR(val_at(0.0), c.at_0, c.tol);
    EXPECT_NEAR(val_at(0.25), c.at_quarter, c.tol);
    EXPECT_NEAR(val_at(0.5), c.at_half, c.tol);
    EXPECT_NEAR(val_at(0.75), c.at_three_quarters, c.tol);
}

TEST_P(LfoOscPeriodicShape, StaysWithinUnitRangeOverOnePeriod)
{
    auto osc = GetParam().make();
    osc->set_sample_freq(1000.f);
    for (int i = 0; i < 1000; ++i)
    {
        // Read before the tick, so phase 0 is covered; 1000 samples at 1000 Hz make one period of
        // the default 1 s.
        EXPECT_LE(std::abs(osc->get_val()), 1.f) << i;
        osc->tick(1);
    }
}

TEST_P(LfoOscPeriodicShape, IgnoresVariationsAndKeepsPhaseOnClear)
{
    auto osc = GetParam().make();
    osc->set_phase(0.3);
    const float v = osc->get_val();
    // Indices on both sides of zero; setting them may not change the value read above.
    for (int i = -1; i < 4; ++i)
    {
        EXPECT_FALSE(osc->is_using_variation(i));
        osc->set_variation(i, 0.7f);
    }
    osc->clear_buffers();
    EXPECT_EQ(osc->get_phase(), 0.3);
    EXPECT_EQ(osc->get_val(), v);
}

INSTANTIATE_TEST_SUITE_P(
    Dsp, LfoOscPeriodicShape,
    ::testing::Values(ShapeCase{"Sine", &make<dsp::LfoOscSin>, 0.f, 1.f, 0.f, -1.f, 0.f},
                      ShapeCase{"Triangle", &make<dsp::LfoOscTriangle>, 1.f, 0.f, -1.f, 0.f, 0.f},
                      ShapeCase{"Saw", &make<dsp::LfoOscSaw>, -1.f, -0.5f, 0.f, 0.5f, 0.f},
                      ShapeCase{"Square", &make<dsp::LfoOscSquare>, 1.f, 1.f, -1.f, -1.f, 0.f},
                      // the half-period cubic is exact only at its ends and middle
                      ShapeCase{"HalfCos", &make<dsp::LfoOscHalfCos>, -1.f, -0.70710678f, 0.f,
                                0.70710678f, 0.011f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LfoOscPeriodic, TickAdvancesByPeriodAndSampleRate)
{
    dsp::LfoOscSaw osc;
    osc.set_sample_freq(1000.f);
    osc.set_period(2.f);
    EXPECT_EQ(osc.get_step(), 1.0 / 2000.0);

    osc.tick(0);
    EXPECT_EQ(osc.get_phase(), 0.0);
    // 500 / 2000 gives 0.25, and the next 1500 samples add 0.75.
    osc.tick(500);
    EXPECT_EQ(osc.get_phase(), 0.25);
    osc.tick(1500);  // lands exactly on 1.0
    EXPECT_EQ(osc.get_phase(), 0.0);
    osc.tick(5000);  // 2.5 periods in one call
    EXPECT_EQ(osc.get_phase(), 0.5);
}

TEST(LfoOscPeriodic, PhaseSetOutsideThePeriodIsWrappedByTheNextTick)
{
    dsp::LfoOscSin osc;
    osc.set_sample_freq(1000.f);
    // Kept as given; the tick then adds 0.25 and wraps 1.75 to 0.75.
    osc.set_phase(1.5);
    EXPECT_EQ(osc.get_phase(), 1.5);
    osc.tick(250);
    EXPECT_EQ(osc.get_phase(), 0.75);
}

TEST(LfoOscPeriodic, DefaultsToOneSecondAt44100Hz)
{
    dsp::LfoOscTriangle osc;
    EXPECT_EQ(osc.get_sample_freq(), 44100.f);
    EXPECT_EQ(osc.get_period(), 1.f);
    EXPECT_EQ(osc.get_step(), 1.0 / 44100.0);
}
