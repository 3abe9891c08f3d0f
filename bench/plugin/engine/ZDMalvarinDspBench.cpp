// The DSP object's block loop with 8 and 32 voices playing a synthetic sample in 64-sample host
// blocks, in voice-seconds rendered per CPU-second (host-rate seconds of sound times the voices
// playing). The mix stage and the four effect bands run as the default program sets them; the
// whole engine with every band at work, through the plug-in, is bench/plugin/bundle.

#include "dsprun/DspSession.h"

#include "engine/voice/SynthCore.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/hp/HPDspMgr.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

constexpr float FS  = 44100.f;
constexpr long  BLK = 64;

// A bundle with a one-program default bank, and preferences, in a scratch folder.
struct ScratchBundle
{
    std::string _root;
    std::string _bundle;

    ScratchBundle()
    {
        char tmpl[] = "/tmp/tvx_dspbench_XXXXXX";
        _root       = ::mkdtemp(tmpl);
        _bundle     = _root + "/T.bundle";
        std::filesystem::create_directories(_bundle + "/Contents/Resources/vtpb");
        for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        {
            ::setenv(name_0, _root.c_str(), 1);
        }
        mppi::BankManager bank(1);
        bank[0].set_nbr_param(1216);
        mppi::VtpbFileOp::save_bank(
            (_bundle + "/Contents/Resources/vtpb/default_preset_bank.vtpb").c_str(), bank);
    }
    ~ScratchBundle()
    {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
};

// range(0): voices playing (also the polyphony)
void BM_DspBlockLoop(benchmark::State& state)
{
    const int          nbr_voices = int(state.range(0));
    ScratchBundle      scratch;
    dsprun::DspSession session(scratch._bundle, FS);
    if (session.start() != 0)
    {
        state.SkipWithError("the DSP object did not start");
        return;
    }
    ZDMalvarinDsp& dsp = session.use_dsp();
    dsp.use_hp_dsp_mgr().use_param_ref(0).set_val_nat(nbr_voices);  // polyphony
    std::vector<float> l(BLK), r(BLK);
    session.render(l.data(), r.data(), BLK);
    dsprun::SynthSample spl(20000, FS, 97.5, 6000);
    SynthCore&          core = *dsp.use_synth_core();
    core.set_sample_data(0, spl);
    core.set_sample_data(1, spl);
    for (int v = 0; v < nbr_voices; ++v) { session.note_on(0, 0, 40 + v, 0.8f); }
    session.render(l.data(), r.data(), BLK);
    for (auto _ : state)
    {
        session.render(l.data(), r.data(), BLK);
        benchmark::DoNotOptimize(l[0]);
    }
    state.counters["voices"] = double(session.use_dsp().use_synth_core()->get_polyphony());
    state.counters["voice_s_per_cpu_s"] = benchmark::Counter(
        double(state.iterations()) * BLK * nbr_voices / FS, benchmark::Counter::kIsRate);
    core.remove_sample_data(0);
    core.remove_sample_data(1);
}

BENCHMARK(BM_DspBlockLoop)->Arg(8)->Arg(32);

}  // namespace
