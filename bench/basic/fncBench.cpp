// Rounding helpers against the library calls they replace in per-sample code.
#include "basic/fnc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

// Covers -189.44 to 189.07 in steps of 0.37, so negative fractions occur, where floor and
// truncation differ: -0.37 floors to -1 but truncates to 0.
std::vector<double> make_input()
{
    std::vector<double> v(1024);
    for (size_t i = 0; i < v.size(); ++i) { v[i] = (double(i) - 512.0) * 0.37; }
    return v;
}

void BM_FloorInt(benchmark::State& state)
{
    const auto in = make_input();
    for (auto _ : state)
    {
        int acc = 0;
        // Summing makes each result needed, so the compiler cannot drop a call.
        for (double x : in) acc += basic::floor_int(x);
        benchmark::DoNotOptimize(acc);
    }
    // One item is one rounded value, 1024 per iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

void BM_StdFloor(benchmark::State& state)
{
    const auto in = make_input();
    for (auto _ : state)
    {
        int acc = 0;
        for (double x : in) acc += int(std::floor(x));
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

}  // namespace

BENCHMARK(BM_FloorInt);
BENCHMARK(BM_StdFloor);
