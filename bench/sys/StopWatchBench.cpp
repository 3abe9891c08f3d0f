#include "sys/StopWatch.h"

#include <benchmark/benchmark.h>

namespace
{

// capture() brackets every audio block: a counter read and two stores.
void BM_StopWatchCapture(benchmark::State& state)
{
    sys::StopWatch sw;
    for (auto _ : state)
    {
        sw.capture();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StopWatchCapture);

}  // namespace
