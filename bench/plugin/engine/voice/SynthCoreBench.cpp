// The synth core with 8 and 32 voices playing a synthetic sample in 64-sample host blocks, at
// oversampling 1 and 2, in voice-seconds rendered per CPU-second (host-rate seconds of sound
// times the voices playing).

#include "engine/voice/param/ParamTempo.h"
#include "engine/voice/SynthCore.h"

#include "mppi/mod/ModChannel.h"
#include "mppi/units/FreqUnit.h"

#include "SampleDouble.h"
#include "ZdmDspDouble.h"
#include "support/MpcFakes.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr float FS  = 44100.f;
constexpr long  BLK = 64;

// range(0): voices playing (also the polyphony); range(1): oversampling
void BM_SynthCore(benchmark::State& state)
{
    const int                   nbr_voices = int(state.range(0));
    tvx::test::ZdmDspDouble     dsp;
    tvx::test::HiddenParamsFake hp;
    mppi::FreqUnit              freq;
    mppi::ModChannel            trig;
    AudioBusStore               store = create_audio_bus_store();
    auto*                       tempo = new ParamTempo;
    tempo->init(120.0, 0, dsp.get_time_unit());
    dsp.register_param(basic::SharedPtr<mppi::NormalizedParamInterface>(tempo));
    SynthCore core(dsp, freq, store[0]);
    core.init(trig, hp);
    core.set_default_state();
    core.set_sample_freq(FS);
    core.set_ovrspl(int(state.range(1)));
    hp.use_param_ref(0).set_val_nat(nbr_voices);
    dsp.get_param_ref(277).set_val_nat(0.5);  // sub gain
    dsp.get_param_ref(319).set_val_nat(0.2);  // noise gain
    core.tick(BLK);
    tvx::test::SampleDouble spl(20000, FS, tvx::test::sample_sine(97.5, 12000));
    core.set_sample_data(0, spl);
    core.set_sample_data(1, spl);
    for (int v = 0; v < nbr_voices; ++v)
    {
        core.send_midi_note_on(v % 16, 40 + v, float(40 + v), 0.f, 0.8f, false);
    }
    for (auto _ : state)
    {
        core.process_block(BLK);
        benchmark::DoNotOptimize(store[0][AudioBusIdx_SUM_L][0]);
    }
    state.counters["voice_s_per_cpu_s"] = benchmark::Counter(
        double(state.iterations()) * BLK * nbr_voices / FS, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SynthCore)->Args({8, 1})->Args({8, 2})->Args({32, 1})->Args({32, 2});

}  // namespace
