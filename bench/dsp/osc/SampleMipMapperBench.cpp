// Mip map build of one sample, as a load does it (filter made, then the levels built), in
// sample frames per second. Arguments: the frame count and the kind, 0 a single cycle of a saw
// (periodic within the warm-up), 1 noise (a long loop: no block ever repeats).
#include "dsp/osc/SampleMipMapper.h"
#include "dsp/osc/SplLoadMonoData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

using Mapper = dsp::SampleMipMapper<dsp::SampleDataMip>;

// Serves the table as a loop, like the file reader.
class LoopProvider : public Mapper::SampleProviderInterface
{
public:
    explicit LoopProvider(const std::vector<float>& data) : _data(data) {}

    int restart(long pos) override
    {
        const long len = long(_data.size());
        _pos           = ((pos % len) + len) % len;
        return 0;
    }
    int get_block(float dst_ptr[], long nbr_spl) override
    {
        const long len = long(_data.size());
        while (nbr_spl > 0)
        {
            const long m = std::min(len - _pos, nbr_spl);
            std::copy_n(_data.data() + _pos, m, dst_ptr);
            dst_ptr += m;
            nbr_spl -= m;
            _pos = (_pos + m) % len;
        }
        return 0;
    }
    int store_block(short dst_ptr[], const float src_ptr[], long nbr_spl) override
    {
        Mapper::store_block_16(dst_ptr, src_ptr, nbr_spl);
        return 0;
    }
    int stop() override { return 0; }

private:
    const std::vector<float>& _data;
    long                      _pos = 0;
};

std::vector<float> make_signal(long len, int kind)
{
    std::vector<float> v(size_t(len), 0.f);
    uint32_t           seed = 12345;
    for (long i = 0; i < len; ++i)
    {
        if (kind == 0) { v[size_t(i)] = 0.8f * (2.f * float(i) / float(len) - 1.f); }
        else
        {
            seed         = seed * 1664525u + 1013904223u;
            v[size_t(i)] = 0.5f * (float(seed >> 8) / float(1 << 24) - 0.5f);
        }
    }
    return v;
}

void BM_SampleMipMapper(benchmark::State& state)
{
    const long                               len  = long(state.range(0));
    const std::vector<float>                 data = make_signal(len, int(state.range(1)));
    dsp::SplLoadMonoData<dsp::SampleDataMip> spl(1000, 1000);
    spl.init(len);
    for (auto _ : state)
    {
        LoopProvider prov(data);
        Mapper       mapper;
        mapper.make_filter();
        benchmark::DoNotOptimize(mapper.build_mipmaps(spl.data(), prov));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * len);
}

}  // namespace

BENCHMARK(BM_SampleMipMapper)
    ->ArgNames({"len", "kind"})
    ->Args({512, 0})
    ->Args({88158, 1})
    ->Unit(benchmark::kMillisecond);
