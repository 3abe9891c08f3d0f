// Per-voice cost of the sub oscillator, the noise and the oscillator compressor, in samples per
// second, at sub-block lengths of 16 and 64 and with both kernel tables (forced scalar = 0,
// processor's choice = 1), so both sides print from one run. The sub runs with the processor's
// table, its fast loop off and on.

#include "engine/CpuOpt.h"
#include "engine/FastLoops.h"
#include "engine/voice/osc/NoiseMgrInterface.h"
#include "engine/voice/osc/OscCompressor.h"
#include "engine/voice/osc/OscNoise.h"
#include "engine/voice/osc/OscSub.h"

#include "dsp/lfo/GenWhiteNoiseFast.h"
#include "zel/archi/CpuId.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace
{

constexpr float FS = 44100.f;

// Fills the bus's noise buffers as the synth core does, once per request.
class BenchNoiseMgr : public NoiseMgrInterface
{
public:
    explicit BenchNoiseMgr(AudioBus& bus) : _bus(bus) {}

protected:
    void do_prepare_noise_buf(int chn, long n) noexcept override
    {
        _gen[chn].process_block(_bus[AudioBusIdx_NOISE_0 + chn].data(), n);
    }

private:
    AudioBus&              _bus;
    dsp::GenWhiteNoiseFast _gen[2];
};

void select_table(benchmark::State& state)
{
    if (state.range(1) != 0 && archi::CpuId::_instance.has_sse2()) { CpuOpt::setup_sse(); }
    else { CpuOpt::setup_cpp(); }
}

void fill_osc_1(AudioBus& bus)
{
    for (long i = 0; i < AudioBusBuf::size(); ++i)
    {
        bus[AudioBusIdx_OSC_1][i] = 0.5f * float(std::sin(2 * std::numbers::pi * 0.03 * i));
    }
}

// range(0): sub-block length; range(1): kernel table; range(2): brightness x 100; range(3):
// fast loops (0: the plain loop it replaced)
void BM_OscSub(benchmark::State& state)
{
    select_table(state);
    FastLoops::Scope fast(state.range(3) != 0);
    const long       n     = state.range(0);
    AudioBusStore    store = create_audio_bus_store();
    OscSub           sub;
    sub.set_buffers(store[0]);
    sub.set_sample_freq(FS);
    sub.set_osc_freq(55.f);
    sub.set_brightness(float(state.range(2)) / 100);
    sub.set_amp(0.7f);
    fill_osc_1(store[0]);
    const AudioBusBuf osc_1 = store[0][AudioBusIdx_OSC_1];
    for (auto _ : state)
    {
        store[0][AudioBusIdx_OSC_1] = osc_1;  // the mix below adds into it
        sub.generate_sound(n, true);
        sub.mix_sub_into_osc_1(n);
        benchmark::DoNotOptimize(store[0][AudioBusIdx_OSC_1].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The sub as a voice quad drives it: the sines and oscillator 1's level come from the owner,
// the sub shapes them and mixes the result into oscillator 1. range(0): sub-block length;
// range(1): brightness x 100.
void BM_OscSubShapeMeasured(benchmark::State& state)
{
    CpuOpt::setup();
    const long    n     = state.range(0);
    AudioBusStore store = create_audio_bus_store();
    OscSub        sub;
    sub.set_buffers(store[0]);
    sub.set_sample_freq(FS);
    sub.set_brightness(float(state.range(1)) / 100);
    sub.set_amp(0.7f);
    fill_osc_1(store[0]);
    alignas(32) float sin_arr[AudioBusBuf::size()];
    for (long i = 0; i < AudioBusBuf::size(); ++i)
    {
        sin_arr[i] = float(std::sin(2 * std::numbers::pi * 0.002 * double(i)));
    }
    const AudioBusBuf osc_1 = store[0][AudioBusIdx_OSC_1];
    for (auto _ : state)
    {
        store[0][AudioBusIdx_OSC_1] = osc_1;  // the mix below adds into it
        sub.shape_measured(sin_arr, n, 0.3f);
        sub.mix_sub_into_osc_1(n);
        benchmark::DoNotOptimize(store[0][AudioBusIdx_OSC_1].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// range(2): stereo noise
void BM_OscNoise(benchmark::State& state)
{
    select_table(state);
    const long    n     = state.range(0);
    AudioBusStore store = create_audio_bus_store();
    BenchNoiseMgr mgr(store[0]);
    OscNoise      noise;
    noise.init(store[0], mgr);
    noise.set_sample_freq(FS);
    noise.set_volume(0.5f);
    noise.set_color(0.3f);
    noise.set_balance(-0.2f);
    noise.set_stereo(state.range(2) != 0);
    for (auto _ : state)
    {
        noise.filter_block(n);
        benchmark::DoNotOptimize(store[0][AudioBusIdx_OSC_2].data());
        benchmark::ClobberMemory();
        if (std::fabs(store[0][AudioBusIdx_OSC_1][0]) > 1e6f)  // keep the sums bounded
        {
            store[0][AudioBusIdx_OSC_1] = AudioBusBuf();
            store[0][AudioBusIdx_OSC_2] = AudioBusBuf();
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// range(2): auto-gain x 100
void BM_OscCompressor(benchmark::State& state)
{
    select_table(state);
    const long        n = state.range(0);
    alignas(16) int   src[64];
    alignas(16) float dst[64];
    for (long i = 0; i < 64; ++i)
    {
        src[i] = int(20000 * std::sin(2 * std::numbers::pi * 0.02 * double(i)));
    }
    OscCompressor comp;
    comp.set_sample_freq(FS);
    comp.set_autogain(float(state.range(2)) / 100);
    for (auto _ : state)
    {
        comp.process_block(dst, src, n);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void args(benchmark::internal::Benchmark* b, std::initializer_list<long> third)
{
    for (long t : third)
    {
        for (long table : {0L, 1L})
        {
            for (long n : {16L, 64L}) { b->Args({n, table, t}); }
        }
    }
}

BENCHMARK(BM_OscSub)
    ->ArgNames({"n", "sse", "bright", "fast"})
    ->Apply(
        [](auto* b)
        {
            for (long bright : {0L, 50L})
            {
                for (long n : {16L, 64L})
                {
                    for (long fast : {0L, 1L}) { b->Args({n, 1, bright, fast}); }
                }
            }
        });
BENCHMARK(BM_OscSubShapeMeasured)
    ->ArgNames({"n", "bright"})
    ->ArgsProduct({{16, 32, 64}, {0, 50}});
BENCHMARK(BM_OscNoise)->ArgNames({"n", "sse", "stereo"})->Apply([](auto* b) { args(b, {0, 1}); });
BENCHMARK(BM_OscCompressor)
    ->ArgNames({"n", "sse", "autogain"})
    ->Apply(
        [](auto* b) {
            args(b, {0, 100});
        });

}  // namespace
