// Filter module throughput in samples per second: a 64-sample block per breed, and a dual module
// whose type changes every other block, so that it cross-fades all the time.
#include "zd_lib/filter/DualFilterModule.h"
#include "zd_lib/filter/FilterModule.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr long BLK = 64;

std::vector<float> make_input()
{
    std::vector<float> buf(BLK);
    for (long i = 0; i < BLK; ++i) { buf[size_t(i)] = 0.5f * std::sin(0.05f * float(i)); }
    return buf;
}

template <class F> void setup(F& f)
{
    f.set_sample_freq(44100.f);
    f.set_freq(1200.f);
    f.set_reso(0.6f);
    f.set_fatness(0.5f);
}

// Argument: the filter type.
void BM_FilterModuleBlock(benchmark::State& state)
{
    zd_lib::FilterModule m;
    setup(m);
    m.set_type(int(state.range(0)));
    const std::vector<float> src = make_input();
    std::vector<float>       dst(BLK);
    for (auto _ : state)
    {
        m.process_block(dst.data(), src.data(), BLK);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLK);
}

// Types 6 (LP STD 36dB), 3 (LP STD 6dB), 2 (LP SVF 36dB), 26 (LP Moog), 27 (Comb +), 29 (Ring Mod).
BENCHMARK(BM_FilterModuleBlock)->ArgName("type")->Arg(6)->Arg(3)->Arg(2)->Arg(26)->Arg(27)->Arg(29);

void BM_DualFilterModuleXfade(benchmark::State& state)
{
    zd_lib::DualFilterModule<zd_lib::FilterModule> d;
    setup(d);
    const std::vector<float> src = make_input();
    std::vector<float>       dst(BLK);
    long                     blk = 0;
    for (auto _ : state)
    {
        if (blk % 2 == 0) { d.set_type((blk / 2) % 2 == 0 ? 2 : 6); }
        d.process_block(dst.data(), src.data(), BLK);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        ++blk;
    }
    state.SetItemsProcessed(state.iterations() * BLK);
}
BENCHMARK(BM_DualFilterModuleXfade);

}  // namespace
