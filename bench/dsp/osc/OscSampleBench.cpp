// Sample oscillators rendering 64-sample blocks, in samples per second: plain, hard sync and
// crossfade sync, each driven the way the voice engine drives them (positions wrapped into the
// sample before each block).
#include "dsp/osc/OscSample.h"
#include "dsp/osc/OscSampleSync.h"
#include "dsp/osc/OscSampleSyncFade.h"
#include "dsp/osc/SplLoadMonoData.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <type_traits>
#include <vector>

namespace
{

constexpr long LEN       = 44100;
constexpr long BLOCK_LEN = 64;

// One second of a 220 Hz tone at every level, guard zones included.
const dsp::SampleDataMip& use_sample()
{
    static dsp::SplLoadMonoData<dsp::SampleDataMip> spl(1000, 1000);
    static const bool                               built = []
    {
        spl.init(LEN);
        const dsp::SampleDataMip& d = spl.data();
        for (int k = 0; k < dsp::SampleDataMip::NBR_LEVELS; ++k)
        {
            for (long i = -529; i < d.get_len(k) + 531; ++i)
            {
                const double t = static_cast<double>(i) * (1 << k) / LEN;
                d.use_table(k)[i] =
                    static_cast<short>(20000 * std::sin(2 * std::numbers::pi * 220 * t));
            }
        }
        return true;
    }();
    (void)built;
    return spl.data();
}

int base_pitch() { return static_cast<int>(std::lround(65536 * std::log2(44100 / 2 / 8.1758))); }

// Blocks of 64 as the voice engine renders them: the player wrapped into the sample first.
template <class OSC, class F> void run_blocks(benchmark::State& state, OSC& osc, F before_block)
{
    std::vector<int> out(BLOCK_LEN);
    for (auto _ : state)
    {
        basic::FixedPoint p = osc.get_slave_pos();
        p.set_int_val(p.get_int_val() % static_cast<int32_t>(LEN));
        osc.set_slave_pos(p);
        before_block(osc);
        osc.process_block(out.data(), BLOCK_LEN);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK_LEN);
}

// Slave pitch from the argument; a master at about 130 Hz, a restart every 340 samples.
template <class OSC> void set_up(OSC& osc, const benchmark::State& state)
{
    osc.set_sample_data(use_sample());
    osc.set_slave_pitch(static_cast<int>(state.range(0)));
    if constexpr (!std::is_same_v<OSC, dsp::OscSampleMip>)
    {
        osc.set_base_pitch(base_pitch());
        osc.set_master_pitch(base_pitch() - 8 * 65536);
        osc.set_sync_pos(basic::FixedPoint(1000.0));
    }
}

void BM_OscSample(benchmark::State& state)
{
    dsp::OscSampleMip osc;
    set_up(osc, state);
    run_blocks(state, osc, [](auto&) {});
}

void BM_OscSampleSync(benchmark::State& state)
{
    static dsp::OscSampleSyncMip::StepTable table;
    dsp::OscSampleSyncMip::build_steptable(table);
    dsp::OscSampleSyncMip osc;
    osc.set_steptable(table);
    set_up(osc, state);
    run_blocks(state, osc, [](auto&) {});
}

void BM_OscSampleSyncFade(benchmark::State& state)
{
    dsp::OscSampleSyncFadeMip osc;
    set_up(osc, state);
    run_blocks(state, osc, [](auto& o) { o.wrap_osc_pos(); });
}

}  // namespace

// Pitch 0 (unison) and 1.5 octaves up.
BENCHMARK(BM_OscSample)->Arg(0)->Arg(98304);
BENCHMARK(BM_OscSampleSync)->Arg(0)->Arg(98304);
BENCHMARK(BM_OscSampleSyncFade)->Arg(0)->Arg(98304);
