#include "engine/CpuMeter.h"
#include "engine/ManualCycleCounter.h"

#include "sys/fnc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Each measure spans clk_per_spl x nbr_spl ticks.
class CpuMeterFixture : public tvx::test::ManualCycleCounter
{
protected:
    template <class M> static void measure(M& m, double clk_per_spl, double nbr_spl)
    {
        ManualCycleCounter::measure(m, clk_per_spl * nbr_spl, nbr_spl);
    }
    static double clk_freq() { return sys::StopWatch().get_clk_freq(); }
};

TEST_F(CpuMeterFixture, MeasuresTicksPerSampleAndShareOfRealTime)
{
    CpuMeter m;
    EXPECT_EQ(1.0, m.get_clocks_per_sample());
    m.set_sample_freq(48000);
    measure(m, 1500, 64);
    EXPECT_EQ(1500.0, m.get_clocks_per_sample());
    const double expected = 1500.0 * 64 / ((64 / 48000.0) * clk_freq());
    EXPECT_DOUBLE_EQ(expected, m.get_percent());
    EXPECT_DOUBLE_EQ(expected, m.get_percent(1500.0));
    // One whole second of clock per second of audio is all of the processor.
    EXPECT_DOUBLE_EQ(1.0, m.get_percent(clk_freq() / 48000.0));
}

TEST_F(CpuMeterFixture, EmptyMeasureKeepsTheLastOne)
{
    CpuMeter m;
    measure(m, 700, 32);
    measure(m, 900, 0);
    EXPECT_EQ(700.0, m.get_clocks_per_sample());
    EXPECT_TRUE(std::isfinite(m.get_percent()));
}

TEST_F(CpuMeterFixture, SmoothHoldsThePeakUntilTheHoldLengthIsPassed)
{
    CpuMeterSmooth m;
    m.set_sample_freq(44100);
    const double per_clk = 44100.0 / clk_freq();  // percent per tick per sample

    measure(m, 300, 64);  // the first measure sets the peak, however low
    EXPECT_DOUBLE_EQ(300 * per_clk, m.get_percent());
    measure(m, 2000, 64);  // higher: new peak, the count starts again
    EXPECT_DOUBLE_EQ(2000 * per_clk, m.get_percent());

    for (int i = 0; i < 128; ++i)  // 128 x 64 = 8192 samples: not above the hold length
    {
        measure(m, 500, 64);
        ASSERT_DOUBLE_EQ(2000 * per_clk, m.get_percent()) << i;
    }
    EXPECT_EQ(500.0, m.get_clocks_per_sample());  // the last measure, not the peak
    measure(m, 400, 64);                          // 8256 samples: this one replaces the peak
    EXPECT_DOUBLE_EQ(400 * per_clk, m.get_percent());
}

TEST_F(CpuMeterFixture, SmoothingDelaySetsTheHoldLength)
{
    CpuMeterSmooth m;
    m.set_smoothing_delay(100);
    measure(m, 900, 50);
    measure(m, 100, 50);
    EXPECT_DOUBLE_EQ(900.0, m.get_percent() / m.get_percent(1.0));
    measure(m, 100, 51);  // 101 samples
    EXPECT_DOUBLE_EQ(100.0, m.get_percent() / m.get_percent(1.0));
}

}  // namespace
