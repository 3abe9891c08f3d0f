// Cost per sample of the recursive filters that silence drives into subnormal numbers: a normal
// signal, then an impulse followed by 10 s of silence without and with dsp::DenormalGuard, all
// three timed in the same run. guarded_over_signal is the figure to watch (goal: at most 1.5).

#include "dsp/delay/InterpFirMakerLagrange4.h"
#include "dsp/dyn/RmsDetector.h"
#include "dsp/filter/Downsampler2x.h"
#include "dsp/filter/FilterBypass.h"
#include "dsp/filter/FilterComb.h"
#include "dsp/filter/FilterSvf.h"
#include "dsp/filter/MoogFilter2.h"
#include "dsp/filter/OnePole.h"
#include "dsp/filter/WaveshaperPreGainPoly2.h"
#include "dsp/mix/DenormalGuard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{

constexpr long kBlock     = 64;
constexpr long kNbrBlocks = 441000 / kBlock;  // 10 s at 44.1 kHz

using Comb =
    dsp::FilterComb<dsp::InterpFirMakerLagrange4<float>, dsp::FilterBypass, dsp::FilterBypass>;
using Svf  = dsp::FilterSvf<dsp::WaveshaperPreGainPoly2<1, 64>>;
using Moog = dsp::MoogFilter2<1, 1>;

// Each wrapper: a fresh filter as the engine sets it up, and one block through it.
struct CombRun
{
    Comb f;
    CombRun()
    {
        f._freq     = 440.f;  // a fractional delay: the four taps smear the tail
        f._feedback = 0.9f;
        f.update_interpolator();
    }
    void process(float* buf, long n)
    {
        for (long i = 0; i < n; ++i) { buf[i] = f.process_sample(buf[i]); }
    }
};

struct SvfRun
{
    Svf f;
    SvfRun()
    {
        f._reso = 0.5f;
        f.update_filter();
    }
    void process(float* buf, long n)
    {
        for (long i = 0; i < n; ++i) { buf[i] = f.process_sample_lp(buf[i]); }
    }
};

struct MoogRun
{
    Moog f;
    MoogRun()
    {
        f.set_sample_freq(44100.f);
        f.set_freq(1000.f);
        f.set_reso(0.8f);
        f.update_filter();
    }
    void process(float* buf, long n) { f.process_block(buf, buf, n); }
};

struct OnePoleRun
{
    dsp::OnePole f;
    OnePoleRun()
    {
        f._b[0] = 0.1f;
        f._b[1] = 0.f;
        f._a[1] = -0.9f;
    }
    void process(float* buf, long n) { f.process_block(buf, n); }
};

struct DownsamplerRun
{
    dsp::Downsampler2x<8> f;
    std::vector<float>    in = std::vector<float>(2 * kBlock);
    DownsamplerRun()
    {
        static constexpr float coef_arr[8] = {0.0465053543f, 0.170184255f, 0.334187388f,
                                              0.501777649f,  0.650221646f, 0.772369027f,
                                              0.871810198f,  0.957973897f};
        f.set_coefs(coef_arr);
    }
    // Two input samples per output sample: the block's samples and zeros between them.
    void process(float* buf, long n)
    {
        for (long i = 0; i < n; ++i)
        {
            in[size_t(2 * i)]     = buf[i];
            in[size_t(2 * i + 1)] = 0.f;
        }
        f.process_block(buf, in.data(), n);
    }
};

struct RmsRun
{
    dsp::RmsDetector f;
    void             process(float* buf, long n) { f.process_block(buf, buf, n); }
};

// 10 s of input: a -20 dB sine, or an impulse then silence; made once, outside the timing.
const std::vector<float>& input(bool silence_flag)
{
    static const std::vector<float> sig = []
    {
        std::vector<float> v(size_t(kNbrBlocks * kBlock));
        for (size_t i = 0; i < v.size(); ++i) { v[i] = 0.1f * std::sin(0.0627f * float(i)); }
        return v;
    }();
    static const std::vector<float> sil = []
    {
        std::vector<float> v(size_t(kNbrBlocks * kBlock), 0.f);
        v[0] = 1.f;
        return v;
    }();
    return silence_flag ? sil : sig;
}

// Seconds for one pass over the input, block by block.
template <class R> double time_pass(bool silence_flag, bool guard_flag)
{
    R                         r;
    const std::vector<float>& src = input(silence_flag);
    std::vector<float>        buf(kBlock);
    const auto                body = [&]
    {
        for (long b = 0; b < kNbrBlocks; ++b)
        {
            std::copy_n(src.begin() + b * kBlock, kBlock, buf.begin());
            r.process(buf.data(), kBlock);
            benchmark::DoNotOptimize(buf.data());
        }
    };
    const auto t0 = std::chrono::steady_clock::now();
    if (guard_flag)
    {
        dsp::DenormalGuard guard;
        body();
    }
    else { body(); }
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

template <class R> void BM_DenormalSilence(benchmark::State& state)
{
    double t_sig = 0.0;
    double t_sil = 0.0;
    double t_grd = 0.0;
    for (auto _ : state)
    {
        t_sig += time_pass<R>(false, false);
        t_sil += time_pass<R>(true, false);
        t_grd += time_pass<R>(true, true);
    }
    const double spl                      = double(state.iterations()) * kNbrBlocks * kBlock;
    state.counters["signal_ns"]           = 1e9 * t_sig / spl;
    state.counters["silence_ns"]          = 1e9 * t_sil / spl;
    state.counters["guarded_ns"]          = 1e9 * t_grd / spl;
    state.counters["guarded_over_signal"] = t_grd / t_sig;
    state.SetItemsProcessed(int64_t(3 * spl));
}

}  // namespace

BENCHMARK(BM_DenormalSilence<CombRun>)->Name("DenormalSilence/Comb")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenormalSilence<SvfRun>)
    ->Name("DenormalSilence/StateVariable")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenormalSilence<MoogRun>)
    ->Name("DenormalSilence/Ladder")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenormalSilence<OnePoleRun>)
    ->Name("DenormalSilence/OnePole")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenormalSilence<DownsamplerRun>)
    ->Name("DenormalSilence/Downsampler")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenormalSilence<RmsRun>)->Name("DenormalSilence/Rms")->Unit(benchmark::kMillisecond);
