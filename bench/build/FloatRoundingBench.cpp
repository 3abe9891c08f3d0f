// Cost of denormal numbers in a decaying recursion: the reason decaying DSP state is flushed by
// the code itself (FTZ/DAZ are never set, as some results are specified bit-exact).
#include <benchmark/benchmark.h>

#include <cfloat>

namespace
{

void decay(benchmark::State& state, float start)
{
    const float coef = 0.5f;
    for (auto _ : state)
    {
        float y = start;
        for (int i = 0; i < 128; ++i)
        {
            y = y * coef + start * 0.5f;
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * 128);
}

void BM_DecayNormal(benchmark::State& state) { decay(state, 1.0f); }
void BM_DecayDenormal(benchmark::State& state) { decay(state, FLT_MIN / 64.0f); }

}  // namespace

BENCHMARK(BM_DecayNormal);
BENCHMARK(BM_DecayDenormal);
