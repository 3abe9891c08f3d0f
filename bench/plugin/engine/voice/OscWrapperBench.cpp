// One sample oscillator rendering 64-sample blocks in each way of playing ("Normal", "Step",
// "Fade"), in samples per second, all from one run. The sync modes play with a moving restart
// position and half-way linked keys, the usual load; the bare players are measured beside the
// sample oscillators of the DSP library.

#include "engine/CpuOpt.h"
#include "engine/FastLoops.h"
#include "engine/voice/osc/OscWrapperMulti.h"

#include "presets/samples/SampleLoadObj.h"

#include "dsp/osc/OscSample.h"

#include "OscMastersDouble.h"
#include "SampleObjDouble.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace
{

constexpr long  BLOCK_LEN = 64;
constexpr float FS        = 44100.f;

// A looped saw-like wave of 20000 frames, every level filled, guard zones included.
class BenchSample : public tvx::test::MemorySampleObj
{
public:
    BenchSample()
    {
        _sample_freq = FS;
        _sample_data.init(20000);
        const dsp::SampleDataMip& d = use_sample_data();
        for (int k = 0; k < dsp::SampleDataMip::NBR_LEVELS; ++k)
        {
            for (long i = -dsp::SampleDataMip::GUARD_BEFORE;
                 i < d.get_len(k) + dsp::SampleDataMip::GUARD_AFTER; ++i)
            {
                const double x = double(i << k) / 147.0;
                d.use_table(k)[i] =
                    static_cast<short>(std::lround(6000 * std::sin(2 * std::numbers::pi * x) +
                                                   3000 * std::sin(6 * std::numbers::pi * x)));
            }
        }
    }
};

void setup_osc(OscWrapperMulti& osc, tvx::test::OscMastersDouble& masters, const BenchSample& spl,
               int way)
{
    masters.bind(osc);
    osc.set_sync_style(way == 2 ? OscWrapperMulti::SYNC_STYLE_FADE
                                : OscWrapperMulti::SYNC_STYLE_STEP);
    osc.set_sample_freq(FS);
    osc.set_sample_data(spl);
    osc.set_playback_mode(way == 0 ? OscWrapperMulti::PBK_MODE_NORMAL
                                   : OscWrapperMulti::PBK_MODE_SYNC);
    osc.set_autogain(0.5);
    masters.set(OscWrapperMulti::PhantomIndex_SLAVE_COARSE, 5);
    masters.set(OscWrapperMulti::PhantomIndex_SYNC_POS, 0.3);
    masters.set(OscWrapperMulti::PhantomIndex_SYNC_SPEED, 0.2);
    masters.set(OscWrapperMulti::PhantomIndex_LINK_PITCH, 0.5);
    osc.set_keyboard_pitch(57.f);
    osc.kill_ramps();
}

// One oscillator played in the way of range(0): 0 "Normal", 1 "Step", 2 "Fade".
struct BenchOsc
{
    explicit BenchOsc(const benchmark::State& state) : way(static_cast<int>(state.range(0)))
    {
        CpuOpt::setup();
        static const BenchSample spl;
        setup_osc(osc, masters, spl, way);
    }
    const int                   way;
    tvx::test::OscMastersDouble masters;
    OscWrapperMulti             osc;
};

// range(1): fast loops.
void BM_OscWrapperMulti(benchmark::State& state)
{
    FastLoops::Scope fast(state.range(1) != 0);
    BenchOsc         b(state);
    OscWrapperMulti& osc = b.osc;
    const int        way = b.way;
    alignas(16) float buf[BLOCK_LEN];
    for (auto _ : state)
    {
        osc.process_block(buf, BLOCK_LEN);
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK_LEN);
    state.SetLabel(way == 0 ? "Normal" : way == 1 ? "Step" : "Fade");
}

// The bare players of "Step" and "Fade", set as the wrapped ones of BM_OscWrapperMulti (copied
// from a wrapper after its first block), restart position kept inside the sample. range(0): 1
// "Step", 2 "Fade"; range(1): kernel, 0 sample by sample, 1 the block kernel of the fast loops.
template <class P> void run_sync_bare(benchmark::State& state, P player, bool kernel_flag)
{
    alignas(16) int buf[BLOCK_LEN];
    for (auto _ : state)
    {
        if constexpr (requires { player.wrap_osc_pos(); }) { player.wrap_osc_pos(); }
        if (player.get_sync_pos().get_int_val() > 10000)
        {
            player.set_sync_pos(basic::FixedPoint(3000, 0));
        }
        if (kernel_flag) { player.process_block_fast(buf, BLOCK_LEN); }
        else { player.process_block(buf, BLOCK_LEN); }
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK_LEN);
}

void BM_OscSyncBare(benchmark::State& state)
{
    BenchOsc         b(state);
    OscWrapperMulti& osc = b.osc;
    const int        way = b.way;
    alignas(16) float buf[BLOCK_LEN];
    osc.process_block(buf, BLOCK_LEN);
    const bool kernel_flag = state.range(1) != 0;
    if (way == 1) { run_sync_bare(state, osc.use_wrapper_step().use_osc(), kernel_flag); }
    else { run_sync_bare(state, osc.use_wrapper_fade().use_osc(), kernel_flag); }
    state.SetLabel(way == 1 ? "Step" : "Fade");
}

// The voice's two oscillators, both in the way of range(0) (as BM_OscWrapperMulti), items
// counted per oscillator. range(1): fast loops (0: each oscillator alone, 1: the compressors as
// a pair).
void BM_OscWrapperPair(benchmark::State& state)
{
    FastLoops::Scope fast(state.range(1) != 0);
    BenchOsc         b[2] = {BenchOsc(state), BenchOsc(state)};
    alignas(16) float buf[2][BLOCK_LEN];
    for (auto _ : state)
    {
        if (FastLoops::is_on())
        {
            bool x = false, y = false;
            OscWrapperMulti::process_block_pair(b[0].osc, buf[0], x, b[1].osc, buf[1], y,
                                                BLOCK_LEN);
        }
        else
        {
            b[0].osc.process_block(buf[0], BLOCK_LEN);
            b[1].osc.process_block(buf[1], BLOCK_LEN);
        }
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK_LEN * 2);
    state.SetLabel(b[0].way == 0 ? "Normal" : b[0].way == 1 ? "Step" : "Fade");
}

// The bare player the Normal mode wraps, on the same sample at a like pitch. range(0): 0 the
// sample-by-sample interpolation, 1 the four-at-a-time kernel of the fast loops.
void BM_OscSampleBare(benchmark::State& state)
{
    const bool               kernel_flag = state.range(0) != 0;
    static const BenchSample spl;
    dsp::OscSampleMip        osc;
    osc.set_sample_data(spl.use_sample_data());
    osc.set_slave_pitch(10923);  // two semitones up, as the wrapped one plays
    alignas(16) int buf[BLOCK_LEN];
    for (auto _ : state)
    {
        if (osc.get_pos().get_int_val() > 10000) { osc.set_pos(basic::FixedPoint(0, 0)); }
        if (kernel_flag) { osc.process_block_fast(buf, BLOCK_LEN); }
        else { osc.process_block(buf, BLOCK_LEN); }
        benchmark::DoNotOptimize(buf);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK_LEN);
}

}  // namespace

BENCHMARK(BM_OscWrapperMulti)->ArgNames({"way", "fast"})->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(BM_OscWrapperPair)->ArgNames({"way", "fast"})->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(BM_OscSampleBare)->ArgName("kernel")->Arg(0)->Arg(1);
BENCHMARK(BM_OscSyncBare)->ArgNames({"way", "kernel"})->ArgsProduct({{1, 2}, {0, 1}});
