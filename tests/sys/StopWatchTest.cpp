/*
 * Checks how a stopwatch scales counter ticks to clock ticks, and how the processor frequency is
 * read from text files. The stopwatch tests replace both time sources with plain variables, so
 * elapsed time is exact and nothing has to sleep. The fixture installs those sources before the
 * test body builds its stopwatch, and advance() then moves both variables together. The frequency
 * tests write small files into a temporary folder and read them under a locale with a decimal
 * comma.
 */
#include "sys/StopWatch.h"

#include "sys/fnc.h"

#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

uint64_t clock_ns = 0;
uint64_t counter  = 0;
uint64_t read_clock() { return clock_ns; }
uint64_t read_counter() { return counter; }

// Manual clock and counter; the counter starts at 1000.
class StopWatchFactor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock_ns = 10'000'000'000;
        counter  = 1000;
        sys::set_time_source(&read_clock);
        sys::StopWatchImpl::set_counter_source(&read_counter);
    }
    void TearDown() override
    {
        sys::set_time_source(nullptr);
        sys::StopWatchImpl::set_counter_source(nullptr);
    }
    // Advance the clock by sec seconds with the counter running at clock_freq / ratio.
    static void advance(const sys::StopWatch& sw, double sec, double ratio)
    {
        clock_ns += uint64_t(sec * 1e9);
        // The factor to be found is elapsed seconds times get_clk_freq(), divided by counter
        // ticks: ratio 3 over 1 s adds a third of the frequency.
        counter += uint64_t(sw.get_clk_freq() / ratio * sec);
    }
};

TEST_F(StopWatchFactor, UsesOneBeforeAQuarterSecond)
{
    sys::StopWatch sw;
    EXPECT_EQ(1000, sw.get_clk());  // previous reading 0
    advance(sw, 0.2, 3);
    sw.capture();
    EXPECT_EQ(int64_t(counter - 1000), sw.get_clk());
}

TEST_F(StopWatchFactor, MeasuresAgainUntilFourSecondsThenFreezes)
{
    sys::StopWatch sw;
    advance(sw, 1.0, 3);
    sw.capture();
    const int64_t ticks = int64_t(counter - 1000);
    EXPECT_EQ(ticks * 3, sw.get_clk());
    // One third plus two thirds of the frequency make one full frequency in 2 s, half of what the
    // clock expects, hence 2. The captured ticks stay the same and only their factor changes.
    advance(sw, 1.0, 1.5);  // still measuring: over 2 s the ratio is now 2
    EXPECT_EQ(ticks * 2, sw.get_clk());
    advance(sw, 2.0, 2);  // 4 s: frozen at 2
    EXPECT_EQ(ticks * 2, sw.get_clk());
    // If it were measured again here, 14 s against 2.1 frequencies of ticks would give about 6.7.
    advance(sw, 10.0, 100);  // rate changes no more
    EXPECT_EQ(ticks * 2, sw.get_clk());
}

TEST_F(StopWatchFactor, FallsBackToOneWhenTheRatioIsUseless)
{
    sys::StopWatch sw;
    clock_ns += 5'000'000'000;  // counter stopped
    EXPECT_EQ(1000, sw.get_clk());
    advance(sw, 1.0, 1e-3);  // counter far faster than the clock: ratio rounds to 0
    EXPECT_EQ(1000, sw.get_clk());
}

}  // namespace

namespace
{

struct ClockFileCase
{
    const char* name;
    const char* base_freq;  // nullptr: no such file
    const char* cpuinfo;
    float       freq;
};

class StopWatchClockFile : public ::testing::TestWithParam<ClockFileCase>
{
};

// The kernel's files keep '.' whatever the host's locale says.
TEST_P(StopWatchClockFile, ReadsTheKernelNumbersUnderACommaLocale)
{
    const ClockFileCase& c = GetParam();
    tvx::test::TempDir   dir;
    const std::string    base_path = dir.get_path() + "/base_frequency";
    const std::string    info_path = dir.get_path() + "/cpuinfo";
    if (c.base_freq != nullptr) { tvx::test::write_file(base_path, c.base_freq); }
    tvx::test::write_file(info_path, c.cpuinfo);
    tvx::test::CommaLocale comma;
    if (!comma.is_active()) { GTEST_SKIP() << "no locale with a decimal comma"; }
    EXPECT_EQ(sys::StopWatchImpl::read_clock_freq(base_path.c_str(), info_path.c_str()), c.freq);
}

// The base frequency is in kHz and goes before the MHz of cpuinfo: 2500000 gives 2.5e9, not 800
// MHz. The fraction .5 is 500 Hz, which a float near 2.4e9, with steps of 256, still shows. A zero
// base without a MHz line gives 1 GHz.
INSTANTIATE_TEST_SUITE_P(
    Sys, StopWatchClockFile,
    ::testing::Values(ClockFileCase{"BaseFrequency", "2500000\n", "cpu MHz\t\t: 800.000\n", 2.5e9f},
                      ClockFileCase{"BaseFrequencyFraction", "2400000.5\n", "",
                                    float(2400000.5 * 1e3)},
                      ClockFileCase{"CpuInfoFraction", nullptr,
                                    "processor\t: 0\ncpu MHz\t\t: 3400.5\n", 3.4005e9f},
                      ClockFileCase{"NothingUsable", "0\n", "model name\t: x\n", 1.0e9f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
