// One 64-sample sub-block of the mix stage and the effect section with all four bands running,
// in samples per second, at the default state and at a heavy one, with the plain and the SSE
// kernels.

#include "engine/fx/ChainRig.h"

#include "ForcedKernels.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

using tvx::test::ChainRig;

constexpr long BLK = ChainRig::BLK;

// Offsets in a band's parameter table.
constexpr int DELAY  = 0;
constexpr int TYPE   = 14;
constexpr int DTYPE  = 57;
constexpr int LEVEL  = 71;
constexpr int DRYWET = 99;

// 36 dB state-variable low-pass, positive comb, Moog, 36 dB state-variable high-pass.
constexpr int HEAVY_TYPE[4] = {2, 27, 26, 9};

void set_band(ChainRig& rig, int band, int offset, double val)
{
    rig.param(ChainRig::FIRST_BAND + ChainRig::BAND_PARAMS * band + offset).set_val_nat(val);
}

// range(0): 1 for the heavy state; range(1): 1 for the plain kernels
void BM_MixEffect(benchmark::State& state)
{
    const bool                            heavy = state.range(0) != 0;
    tvx::test::ForcedKernels              kernels(state.range(1) != 0);
    ChainRig                              rig;
    std::mt19937                          rnd(1);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (int s = 0; s < 4; ++s)
    {
        for (float& x : rig._bus[size_t(AudioBusIdx_SUM_L + s)]) { x = dist(rnd); }
    }
    if (heavy)
    {
        rig.set_routing(true, true, true);
        for (int b = 0; b < 4; ++b)
        {
            set_band(rig, b, TYPE, HEAVY_TYPE[b]);
            set_band(rig, b, DTYPE, 0.5);  // blend of both curves
            set_band(rig, b, LEVEL, 0.5);
            set_band(rig, b, DRYWET, 0.5);
            set_band(rig, b, DELAY, 0.01 * (b + 1));
        }
        rig.param(ChainRig::LIMITER).set_val_nat(0.5);
    }
    for (int k = 0; k < 16; ++k) { rig.run_chain(BLK); }
    long n = 0;
    for (auto _ : state)
    {
        // A new delay every 256 samples keeps the tap cross-fades running.
        if (heavy && (++n & 3) == 0)
        {
            set_band(rig, int(n >> 2) & 3, DELAY, 0.005 * double(n & 7));
        }
        rig.run_chain(BLK);
        benchmark::DoNotOptimize(rig.buf(AudioBusIdx_FINAL_L)[BLK - 1]);
    }
    state.SetItemsProcessed(state.iterations() * BLK);
}

BENCHMARK(BM_MixEffect)
    ->ArgNames({"heavy", "plain"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1});

}  // namespace
