// Biquad block throughput in samples per second, plain and with the anti-denormal offset.
#include "dsp/filter/Biquad.h"
#include "dsp/filter/Filter2p.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

// The flag is a template argument, so the choice between the two block routines is made at compile
// time and adds no branch to the timed loop.
template <bool ND_FLAG> void biquad_block(benchmark::State& state)
{
    const long    len = long(state.range(0));
    dsp::Filter2p f;
    f._type  = dsp::Filter2p::Type_LOW_PASS;
    f._val_1 = 0.7071f;
    f._f0    = 2000.f;
    // Must follow the three settings above, which are plain field writes.
    f.update_eq();
    std::vector<float> buf(static_cast<size_t>(len));
    // Filled once: filtering is in place, so each later iteration works on the previous one's
    // output.
    for (long i = 0; i < len; ++i) { buf[size_t(i)] = std::sin(0.01f * float(i)); }
    for (auto _ : state)
    {
        if constexpr (ND_FLAG) { f.process_block_nd(buf.data(), len); }
        else { f.process_block(buf.data(), len); }
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * len);
}

void BM_BiquadBlock(benchmark::State& state) { biquad_block<false>(state); }
void BM_BiquadBlockNd(benchmark::State& state) { biquad_block<true>(state); }

}  // namespace

// Length 1 shows the cost of a call itself, which longer blocks spread over their samples.
BENCHMARK(BM_BiquadBlock)->Arg(1)->Arg(16)->Arg(64)->Arg(128)->Arg(512);
BENCHMARK(BM_BiquadBlockNd)->Arg(64)->Arg(128);
