// Cost of one voice with both sample oscillators, the sub and the noise, rendered in 64-sample
// host blocks at the host rate (range 1) and at twice the rate (range 2), in host samples per
// second; both rates print from one run.

#include "engine/voice/Voice.h"

#include "SampleDouble.h"
#include "VoiceRigDouble.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr float FS  = 44100.f;
constexpr long  BLK = 64;

void BM_Voice(benchmark::State& state)
{
    const long                ovrspl = state.range(0);
    tvx::test::SampleDouble   spl(20000, FS, tvx::test::sample_sine(97.5, 12000));
    tvx::test::VoiceRigDouble rig(FS * float(ovrspl));
    using VI      = Voice::PhantomIndex;
    rig._sub_flag = true;
    rig.masters().set(VI::PhantomIndex_SUB_GAIN, 0.5);
    rig.masters().set(VI::PhantomIndex_SUB_BRIGHTNESS, 0.5);
    rig.masters().set(VI::PhantomIndex_NOISE_GAIN, 0.25);
    rig.masters().set(VI::PhantomIndex_SPREAD, 0.3);
    Voice& v = rig.use_voice(0);
    for (int k = 0; k < 2; ++k) { v.set_sample_data(k, spl); }
    rig.osc_masters(1).set(OscWrapperMulti::PhantomIndex_MASTER_FINE, 0.1);
    rig.note_on(0, 0, 57);
    for (auto _ : state)
    {
        rig.new_sub_block();
        v.process_block(BLK * ovrspl);
        benchmark::DoNotOptimize(rig.bus()[AudioBusIdx_SUM_L][0]);
        if (!v.is_active()) { rig.note_on(0, 0, 57); }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * BLK);
}

BENCHMARK(BM_Voice)->Arg(1)->Arg(2);

}  // namespace
