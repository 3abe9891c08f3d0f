// The 29 routines of the engine's kernel table, scalar and SSE twins side by side: each run times
// both on the same 64-byte aligned buffers and reports nanoseconds per call of each and their
// ratio (sse_over_scalar below 1: the SSE twin is faster).

#include "dsp/mix/BasicMixing.h"
#include "dsp/mix/BasicMixingSseGccAlign.h"
#include "dsp/mix/DenormalGuard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace
{

// Capacity of each buffer, and so the upper limit for the frame counts registered at the end.
constexpr long kMaxFrames = 4096;

// Two sources and two destinations of 16 KiB each. The 64-byte alignment covers the 16 bytes that
// aligned SSE loads and stores require.
struct Bufs
{
    alignas(64) float s1[kMaxFrames];
    alignas(64) float s2[kMaxFrames];
    alignas(64) float d1[kMaxFrames];
    alignas(64) float d2[kMaxFrames];
    Bufs()
    {
        for (long k = 0; k < kMaxFrames; ++k)
        {
            // Magnitude 1 keeps repeated products and sums in range.
            s1[k] = (k & 1) ? -1.f : 1.f;
            // The sources get different patterns: s1 repeats 1, -1 while s2 repeats -1, -1, 1, 1,
            // so their sums and differences vary from frame to frame.
            s2[k] = (k & 2) ? 1.f : -1.f;
            d1[k] = d2[k] = 0.5f;
        }
    }
};

using Kernel = void (*)(Bufs&, long);

// Plain function pointers suffice because the lambdas in the table capture nothing. Both entries
// share one signature, which lets one timing function serve all rows.
struct Routine
{
    const char* name;
    Kernel      scalar;
    Kernel      sse;
};

// Gains for the matrix routines: the _v forms take kM0 alone, the _vlr and _vlrauto forms take kM0
// and then kM1.
const dsp::StereoLevel kM0 = {0.9f, -0.3f, 0.4f, 1.1f};
const dsp::StereoLevel kM1 = {-0.5f, 0.8f, 1.2f, 0.2f};

// One row per routine; CALL is written once and run through both sets.
#define TVX_ROUTINE(NAME, CALL)                                                                    \
    Routine                                                                                        \
    {                                                                                              \
#NAME, [](Bufs & b, long n) { dsp::BasicMixing::CALL; }, [](Bufs & b, long n)              \
        { dsp::BasicMixingSseGccAlign::CALL; }                                                     \
    }

// Each row passes the same arguments to both twins, so a ratio compares equal work. The table must
// stay above kRegistered, whose initializer walks it, and must outlive the benchmarks, which keep
// pointers to its rows.
const Routine kRoutines[] = {
    TVX_ROUTINE(scale_1_v, scale_1_v(b.d1, n, -1.f)),
    TVX_ROUTINE(scale_1_vlr, scale_1_vlr(b.d1, n, 0.99f, -1.01f)),
    TVX_ROUTINE(scale_1_vlrauto, scale_1_vlrauto(b.d1, n, 0.99f, -1.01f)),
    TVX_ROUTINE(copy_1_1, copy_1_1(b.d1, b.s1, n)),
    TVX_ROUTINE(copy_1_1_v, copy_1_1_v(b.d1, b.s1, n, 0.7f)),
    TVX_ROUTINE(copy_1_1_vlr, copy_1_1_vlr(b.d1, b.s1, n, 0.3f, -0.7f)),
    TVX_ROUTINE(copy_1_1_vlrauto, copy_1_1_vlrauto(b.d1, b.s1, n, 0.3f, -0.7f)),
    TVX_ROUTINE(copy_1_2, copy_1_2(b.d1, b.d2, b.s1, n)),
    TVX_ROUTINE(copy_2_1, copy_2_1(b.d1, b.s1, b.s2, n)),
    TVX_ROUTINE(copy_2_2, copy_2_2(b.d1, b.d2, b.s1, b.s2, n)),
    TVX_ROUTINE(copy_mat_2_2_v, copy_mat_2_2_v(b.d1, b.d2, b.s1, b.s2, n, kM0)),
    TVX_ROUTINE(copy_mat_2_2_vlr, copy_mat_2_2_vlr(b.d1, b.d2, b.s1, b.s2, n, kM0, kM1)),
    TVX_ROUTINE(copy_mat_2_2_vlrauto, copy_mat_2_2_vlrauto(b.d1, b.d2, b.s1, b.s2, n, kM0, kM1)),
    TVX_ROUTINE(mix_1_1, mix_1_1(b.d1, b.s1, n)),
    TVX_ROUTINE(mix_1_1_v, mix_1_1_v(b.d1, b.s1, n, 0.7f)),
    TVX_ROUTINE(mix_1_1_vlr, mix_1_1_vlr(b.d1, b.s1, n, 0.3f, -0.7f)),
    TVX_ROUTINE(mix_1_1_vlrauto, mix_1_1_vlrauto(b.d1, b.s1, n, 0.3f, -0.7f)),
    TVX_ROUTINE(mix_1_2, mix_1_2(b.d1, b.d2, b.s1, n)),
    TVX_ROUTINE(mix_2_1_v, mix_2_1_v(b.d1, b.s1, b.s2, n, 0.7f)),
    TVX_ROUTINE(mix_2_1_vlr, mix_2_1_vlr(b.d1, b.s1, b.s2, n, 0.3f, -0.7f)),
    TVX_ROUTINE(mix_2_2, mix_2_2(b.d1, b.d2, b.s1, b.s2, n)),
    TVX_ROUTINE(mix_mat_2_2_v, mix_mat_2_2_v(b.d1, b.d2, b.s1, b.s2, n, kM0)),
    TVX_ROUTINE(mix_mat_2_2_vlr, mix_mat_2_2_vlr(b.d1, b.d2, b.s1, b.s2, n, kM0, kM1)),
    TVX_ROUTINE(mix_mat_2_2_vlrauto, mix_mat_2_2_vlrauto(b.d1, b.d2, b.s1, b.s2, n, kM0, kM1)),
    TVX_ROUTINE(mult_ip_1_1, mult_ip_1_1(b.d1, b.s1, n)),
    TVX_ROUTINE(mult_ip_1_2, mult_ip_1_2(b.d1, b.d2, b.s1, n)),
    TVX_ROUTINE(clear, clear(b.d1, n)),
    TVX_ROUTINE(fill, fill(b.d1, n, 0.25f)),
    TVX_ROUTINE(add_cst_1_1, add_cst_1_1(b.d1, n, 1e-3f)),
};

#undef TVX_ROUTINE

// Seconds per call over enough calls to dwarf the clock's own cost.
double time_calls(Kernel k, Bufs& b, long n, long calls)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i)
    {
        // The call goes through a pointer for both twins, so its overhead weighs on both alike.
        k(b, n);
        benchmark::DoNotOptimize(b.d1);
        benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count() / double(calls);
}

void run_twins(benchmark::State& state, const Routine* r)
{
    // Static, so 64 KiB stay off the stack and the constructor's fill runs once. The routines work
    // on the contents left by earlier calls, across rows and sizes.
    static Bufs b;
    const long  n     = long(state.range(0));
    // Gives each timing 16384 frames: 1024 calls for n = 16, 4 calls for n = 4096. The lower bound
    // keeps at least one call, so time_calls does not divide by zero.
    const long  calls = std::max(1L, 16384 / n);
    // Ramps and products may decay; keep both twins off the subnormal slow path alike.
    dsp::DenormalGuard guard;
    double             t_scalar = 0.0;
    double             t_sse    = 0.0;
    for (auto _ : state)
    {
        // The twins alternate within each iteration, so a slow drift in machine speed affects both
        // sums alike.
        t_scalar += time_calls(r->scalar, b, n, calls);
        t_sse += time_calls(r->sse, b, n, calls);
    }
    const double nbr                  = double(state.iterations());
    // time_calls already returns seconds per call, so only the iteration count is divided out
    // here.
    state.counters["scalar_ns"]       = 1e9 * t_scalar / nbr;
    state.counters["sse_ns"]          = 1e9 * t_sse / nbr;
    // The iteration count cancels in the ratio: 2 us against 8 us gives 0.25.
    state.counters["sse_over_scalar"] = t_sse / t_scalar;
    // The factor 2 counts both twins: n = 64 makes 256 calls each, so 32768 frames per iteration.
    state.SetItemsProcessed(state.iterations() * calls * n * 2);
}

// Registration happens as a side effect of initializing this constant, before main runs, as the
// BENCHMARK macro does for fixed functions.
const bool kRegistered = []
{
    for (const Routine& r : kRoutines)
    {
        // Taking &r needs the loop variable to be a reference: the address is then that of the
        // table row, not of a copy that ends with the loop pass.
        benchmark::RegisterBenchmark((std::string("MixTwins/") + r.name).c_str(), run_twins, &r)
            ->Arg(16)
            ->Arg(64)
            ->Arg(128)
            ->Arg(4096);
    }
    return true;
}();

}  // namespace
