// Cost of one hand-over through the ring and through the exchange buffer, single thread (the
// audio side's share of the work), in items per second.
#include "basic/LockFreeBuffer.h"
#include "basic/LockFreeRingFifo.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{

void BM_RingPushPop(benchmark::State& state)
{
    basic::LockFreeRingFifo<std::array<int, 4>> fifo(128);
    std::array<int, 4>                          v{1, 2, 3, 4};
    for (auto _ : state)
    {
        fifo.push(v);
        fifo.pop(v);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ExchangeWriteRead(benchmark::State& state)
{
    basic::LockFreeBuffer<std::array<int, 64>> buf;
    std::array<int, 64>                        v{};
    for (auto _ : state)
    {
        buf.write(v);
        buf.read(v);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_RingPushPop);
BENCHMARK(BM_ExchangeWriteRead);
