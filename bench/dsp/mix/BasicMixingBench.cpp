// Scalar against SSE block-mixing kernels on 128-frame aligned buffers, in frames per second.

#include "dsp/mix/BasicMixing.h"
#include "dsp/mix/BasicMixingSseGccAlign.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr long kFrames = 128;

struct Bufs
{
    alignas(16) float s1[kFrames];
    alignas(16) float s2[kFrames];
    alignas(16) float d1[kFrames];
    alignas(16) float d2[kFrames];
    Bufs()
    {
        for (long k = 0; k < kFrames; ++k)
        {
            s1[k] = 0.001f * static_cast<float>(k);
            s2[k] = -0.002f * static_cast<float>(k);
            d1[k] = d2[k] = 0.f;
        }
    }
};

const dsp::StereoLevel kM0 = {0.9f, -0.3f, 0.4f, 1.1f};
const dsp::StereoLevel kM1 = {-0.5f, 0.8f, 1.2f, 0.2f};

// The gains keep |d| bounded (alternating signs), so no run drifts into denormals or infinities.
template <class Set> void copy_1_1(Bufs& b) { Set::copy_1_1(b.d1, b.s1, kFrames); }
template <class Set> void mix_1_1(Bufs& b) { Set::mix_1_1(b.d1, b.s1, kFrames); }
template <class Set> void mix_2_2(Bufs& b) { Set::mix_2_2(b.d1, b.d2, b.s1, b.s2, kFrames); }
template <class Set> void mix_1_1_vlr(Bufs& b)
{
    Set::mix_1_1_vlr(b.d1, b.s1, kFrames, 0.3f, -0.7f);
}
template <class Set> void scale_1_vlr(Bufs& b) { Set::scale_1_vlr(b.d1, kFrames, 0.99f, -1.01f); }
template <class Set> void copy_mat_2_2_vlr(Bufs& b)
{
    Set::copy_mat_2_2_vlr(b.d1, b.d2, b.s1, b.s2, kFrames, kM0, kM1);
}
template <class Set> void mix_mat_2_2_v(Bufs& b)
{
    Set::mix_mat_2_2_v(b.d1, b.d2, b.s1, b.s2, kFrames, kM0);
}

template <void (*Kernel)(Bufs&)> void run(benchmark::State& state)
{
    Bufs b;
    for (auto _ : state)
    {
        Kernel(b);
        benchmark::DoNotOptimize(b.d1);
        benchmark::DoNotOptimize(b.d2);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

using Scalar = dsp::BasicMixing;
using Sse    = dsp::BasicMixingSseGccAlign;

}  // namespace

BENCHMARK(run<copy_1_1<Scalar>>)->Name("copy_1_1/scalar");
BENCHMARK(run<copy_1_1<Sse>>)->Name("copy_1_1/sse");
BENCHMARK(run<mix_1_1<Scalar>>)->Name("mix_1_1/scalar");
BENCHMARK(run<mix_1_1<Sse>>)->Name("mix_1_1/sse");
BENCHMARK(run<mix_2_2<Scalar>>)->Name("mix_2_2/scalar");
BENCHMARK(run<mix_2_2<Sse>>)->Name("mix_2_2/sse");
BENCHMARK(run<mix_1_1_vlr<Scalar>>)->Name("mix_1_1_vlr/scalar");
BENCHMARK(run<mix_1_1_vlr<Sse>>)->Name("mix_1_1_vlr/sse");
BENCHMARK(run<scale_1_vlr<Scalar>>)->Name("scale_1_vlr/scalar");
BENCHMARK(run<scale_1_vlr<Sse>>)->Name("scale_1_vlr/sse");
BENCHMARK(run<copy_mat_2_2_vlr<Scalar>>)->Name("copy_mat_2_2_vlr/scalar");
BENCHMARK(run<copy_mat_2_2_vlr<Sse>>)->Name("copy_mat_2_2_vlr/sse");
BENCHMARK(run<mix_mat_2_2_v<Scalar>>)->Name("mix_mat_2_2_v/scalar");
BENCHMARK(run<mix_mat_2_2_v<Sse>>)->Name("mix_mat_2_2_v/sse");
