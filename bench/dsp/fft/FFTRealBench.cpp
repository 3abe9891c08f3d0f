// Real FFT speed in samples per second. When FFTW is found at configure time, the same lengths
// run through FFTW's single-precision real-to-halfcomplex transform (R2HC, the same output
// layout as ours) and its real-to-complex plan (r2c, what a user of FFTW would pick) as
// references, and each length also reports ratio_vs_fftw (our time / R2HC's) and
// ratio_vs_fftw_r2c (our time / r2c's), all measured in the same process.
#include "dsp/fft/FFTReal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#if defined(TVX_BENCH_FFTW)
#include <fftw3.h>
#endif

namespace
{

// Two tones with a peak of at most 1.25, computed without random values, so each transform of a
// given length gets identical input.
std::vector<float> make_signal(long len)
{
    std::vector<float> v(static_cast<size_t>(len));
    for (long i = 0; i < len; ++i)
    {
        v[size_t(i)] = std::sin(0.37f * float(i)) + 0.25f * std::cos(1.3f * float(i));
    }
    return v;
}

#if defined(TVX_BENCH_FFTW)

// Owns two FFTW buffers and the plan bound to them. The members must stay declared in this order,
// because they are initialized in that order and _plan is made from _in and _out.
struct FftwPlan
{
    explicit FftwPlan(long len)
        : _in(fftwf_alloc_real(size_t(len))), _out(fftwf_alloc_real(size_t(len))),
          _plan(fftwf_plan_r2r_1d(int(len), _in, _out, FFTW_R2HC, FFTW_MEASURE))
    {
        // Planning with FFTW_MEASURE overwrites the arrays, so the signal can only be written once
        // the plan exists.
        const std::vector<float> sig = make_signal(len);
        for (long i = 0; i < len; ++i) { _in[i] = sig[size_t(i)]; }
    }
    ~FftwPlan()
    {
        fftwf_destroy_plan(_plan);
        fftwf_free(_in);
        fftwf_free(_out);
    }
    // A copy would hold the same pointers, and both destructors would free them.
    FftwPlan(const FftwPlan&)            = delete;
    FftwPlan& operator=(const FftwPlan&) = delete;

    float*     _in;
    float*     _out;
    fftwf_plan _plan;
};

// Real input to len / 2 + 1 complex bins.
struct FftwPlanR2c
{
    // For 1024 real samples the output has 513 bins, since the upper half of a real signal's
    // spectrum mirrors the lower one. As above, the input is filled after planning. An
    // out-of-place r2c transform leaves its input intact, so repeated runs see the same signal.
    explicit FftwPlanR2c(long len)
        : _in(fftwf_alloc_real(size_t(len))), _out(fftwf_alloc_complex(size_t(len / 2 + 1))),
          _plan(fftwf_plan_dft_r2c_1d(int(len), _in, _out, FFTW_MEASURE))
    {
        const std::vector<float> sig = make_signal(len);
        for (long i = 0; i < len; ++i) { _in[i] = sig[size_t(i)]; }
    }
    ~FftwPlanR2c()
    {
        fftwf_destroy_plan(_plan);
        fftwf_free(_in);
        fftwf_free(_out);
    }
    FftwPlanR2c(const FftwPlanR2c&)            = delete;
    FftwPlanR2c& operator=(const FftwPlanR2c&) = delete;

    float*         _in;
    fftwf_complex* _out;
    fftwf_plan     _plan;
};

// Seconds per FFTW transform of the plan type, by plain repetition.
template <class Plan> double fftw_seconds(long len)
{
    // Built before the clock starts, which keeps planning and filling out of the result.
    Plan       p(len);
    // Keeps the work roughly constant across lengths: 1024 gives 4096 repeats, 16384 gives 256.
    // The minimum of 16 takes over above a length of 262144.
    const int  nbr = int(std::max(16L, (1L << 22) / len));
    const auto t0  = std::chrono::steady_clock::now();
    for (int i = 0; i < nbr; ++i)
    {
        fftwf_execute(p._plan);
        benchmark::DoNotOptimize(p._out);
    }
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count() / nbr;
}

template <class Plan> void BM_Fftw(benchmark::State& state)
{
    const long len = long(state.range(0));
    Plan       p(len);
    for (auto _ : state)
    {
        // The plan carries its own buffers, so the same input is transformed in each iteration.
        fftwf_execute(p._plan);
        benchmark::DoNotOptimize(p._out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * len);
}

#endif

void BM_FFTReal(benchmark::State& state)
{
    const long                len = long(state.range(0));
    const dsp::FFTReal<float> fft(len);
    const std::vector<float>  sig = make_signal(len);
    std::vector<float>        spectrum(static_cast<size_t>(len));
    // A clock of its own, because the ratios below need the loop's wall time inside this function.
    const auto                t0 = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        fft.do_fft(spectrum.data(), sig.data());
        benchmark::DoNotOptimize(spectrum.data());
        benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    state.SetItemsProcessed(state.iterations() * len);
#if defined(TVX_BENCH_FFTW)
    // Mean seconds per transform, the same unit fftw_seconds returns. With 3 us here and 2 us for
    // FFTW the ratio is 1.5; below 1 means ours is faster.
    const double ours = std::chrono::duration<double>(t1 - t0).count() / double(state.iterations());
    // Runs after the loop, so the FFTW passes do not count in this benchmark's own time. The
    // library may call the function several times to settle the iteration count, and each call
    // repeats them.
    state.counters["ratio_vs_fftw"]     = ours / fftw_seconds<FftwPlan>(len);
    state.counters["ratio_vs_fftw_r2c"] = ours / fftw_seconds<FftwPlanR2c>(len);
#else
    (void)t0;
    (void)t1;
#endif
}

void BM_FFTRealInverse(benchmark::State& state)
{
    const long                len = long(state.range(0));
    const dsp::FFTReal<float> fft(len);
    const std::vector<float>  sig = make_signal(len);
    std::vector<float>        out(static_cast<size_t>(len));
    for (auto _ : state)
    {
        // The spectrum comes first in both directions, so here the first argument is the source.
        // The test signal serves as the spectrum, as any len real values form a valid half-complex
        // one.
        fft.do_ifft(sig.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * len);
}

}  // namespace

BENCHMARK(BM_FFTReal)->Arg(1024)->Arg(4096)->Arg(16384);
BENCHMARK(BM_FFTRealInverse)->Arg(1024)->Arg(4096)->Arg(16384);
#if defined(TVX_BENCH_FFTW)
// Name() replaces the template spelling in the report. The lengths match those of BM_FFTReal so
// that the rows can be compared.
BENCHMARK(BM_Fftw<FftwPlan>)->Name("BM_FftwR2hc")->Arg(1024)->Arg(4096)->Arg(16384);
BENCHMARK(BM_Fftw<FftwPlanR2c>)->Name("BM_FftwR2c")->Arg(1024)->Arg(4096)->Arg(16384);
#endif
