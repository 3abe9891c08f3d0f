// FFT block convolution throughput in samples per second, for the 129-tap mip filter and a
// longer impulse.
#include "dsp/fft/ConvolverFFT.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

void BM_ConvolverFFT(benchmark::State& state)
{
    const long         imp_len = long(state.range(0));
    std::vector<float> imp(static_cast<size_t>(imp_len));
    for (long i = 0; i < imp_len; ++i)
    {
        // Dividing by the length keeps the sum of the absolute taps at 1 or less, whatever the
        // impulse length.
        imp[size_t(i)] = std::cos(0.05f * float(i)) / float(imp_len);
    }
    dsp::ConvolverFFT  conv(imp_len, imp.data());
    // The convolver sets the block length, so the source size and the item count both follow from
    // it.
    const long         blk = conv.get_block_len();
    std::vector<float> src(static_cast<size_t>(blk));
    for (long i = 0; i < blk; ++i) { src[size_t(i)] = std::sin(0.37f * float(i)); }
    for (auto _ : state)
    {
        // The input is written again for each block, so this copy is part of the measured time.
        std::copy(src.begin(), src.end(), conv.get_input_buffer());
        conv.process();
        benchmark::DoNotOptimize(conv.get_output_buffer());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * blk);
}

}  // namespace

BENCHMARK(BM_ConvolverFFT)->Arg(129)->Arg(1025);
