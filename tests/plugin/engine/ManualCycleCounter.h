#pragma once

#include "sys/StopWatch.h"
#include "sys/fnc.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tvx::test
{

// Replaces the processor's cycle counter by a manual one while a test runs; the time stamp is
// frozen, so the stop-watches count counter ticks. measure() spans clk ticks over nbr_spl
// samples on any meter with start and stop.
class ManualCycleCounter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _counter = 1000;
        sys::set_time_source(&read_clock);
        sys::StopWatchImpl::set_counter_source(&read_counter);
    }
    void TearDown() override
    {
        sys::set_time_source(nullptr);
        sys::StopWatchImpl::set_counter_source(nullptr);
    }
    template <class M> static void measure(M& m, double clk, double nbr_spl)
    {
        m.start();
        _counter += uint64_t(clk);
        m.stop(nbr_spl);
    }

private:
    static uint64_t read_counter() { return _counter; }
    static uint64_t read_clock() { return 5'000'000'000; }

    static inline uint64_t _counter = 0;
};

}  // namespace tvx::test
