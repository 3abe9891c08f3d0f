// Malvarin key presses as the audio thread handles them, through the DSP object's algorithm
// manager, in microseconds per event (the time column is per press and release pair):
// - mode 5 ("Mutate"): a press mutates the 1216 values of the source, repairs the result and
//   starts the morph; the release stops it;
// - mode 2 ("LFO Modifier MW"): with zone key 9 held (group 5, nine LFOs), a ratio key writes
//   nine periods through the host; ratio keys up and down alternate so the periods stay inside
//   their range.

#include "dsprun/DspSession.h"

#include "engine/malv/ZdmMalvAlgoMgr.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

constexpr int BASE_KEY = 36;

struct ScratchBundle
{
    std::string _root;
    std::string _bundle;

    ScratchBundle()
    {
        char tmpl[] = "/tmp/tvx_malvbench_XXXXXX";
        _root       = ::mkdtemp(tmpl);
        _bundle     = _root + "/T.bundle";
        std::filesystem::create_directories(_bundle + "/Contents/Resources/vtpb");
        for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        {
            ::setenv(name_0, _root.c_str(), 1);
        }
        mppi::BankManager bank(12);
        for (int k = 0; k < 12; ++k)
        {
            bank[k].set_nbr_param(1216);
            for (int i = 0; i < 1216; ++i) { bank[k][i] = float((i * 7 + k) % 100) / 100.f; }
        }
        mppi::VtpbFileOp::save_bank(
            (_bundle + "/Contents/Resources/vtpb/default_preset_bank.vtpb").c_str(), bank);
    }
    ~ScratchBundle()
    {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
};

ZdmMalvAlgoMgr* start_mgr(dsprun::DspSession& session, int mode, benchmark::State& state)
{
    if (session.start() != 0)
    {
        state.SkipWithError("the DSP object did not start");
        return nullptr;
    }
    ZdmMalvAlgoMgr* mgr_ptr = session.use_dsp().use_malv_algo_mgr();
    mgr_ptr->set_mode(mode);
    mgr_ptr->set_activity(true);
    mgr_ptr->set_base_key(BASE_KEY);
    mgr_ptr->set_max_morph_time(1.f);
    return mgr_ptr;
}

void BM_MutateKeyPress(benchmark::State& state)
{
    ScratchBundle      scratch;
    dsprun::DspSession session(scratch._bundle);
    ZdmMalvAlgoMgr*    mgr_ptr = start_mgr(session, ZdmMalvAlgoMgr::Mode_MUTATE, state);
    if (mgr_ptr == nullptr) { return; }
    int key = 0;
    for (auto _ : state)
    {
        const int note = BASE_KEY + key;
        benchmark::DoNotOptimize(mgr_ptr->send_midi_note_on(0, note, float(note), 0, 1.f, true));
        benchmark::DoNotOptimize(mgr_ptr->send_midi_note_off(0, note, 1.f));
        key = (key + 1) % 9;  // the amount keys
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutateKeyPress)->Unit(benchmark::kMicrosecond);

void BM_LfoMwKeyPress(benchmark::State& state)
{
    ScratchBundle      scratch;
    dsprun::DspSession session(scratch._bundle);
    ZdmMalvAlgoMgr*    mgr_ptr = start_mgr(session, ZdmMalvAlgoMgr::Mode_LFO_MW, state);
    if (mgr_ptr == nullptr) { return; }
    // Zone key 9 selects group 5 (the nine LFOs); key 5 would hold group 3 with only two.
    mgr_ptr->send_midi_note_on(0, BASE_KEY + 9, 0, 0, 1.f, true);
    bool up_flag = true;
    for (auto _ : state)
    {
        const int note = BASE_KEY + (up_flag ? 3 : 8);  // x2, then x1/2
        benchmark::DoNotOptimize(mgr_ptr->send_midi_note_on(0, note, float(note), 0, 1.f, true));
        benchmark::DoNotOptimize(mgr_ptr->send_midi_note_off(0, note, 1.f));
        up_flag = !up_flag;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LfoMwKeyPress)->Unit(benchmark::kMicrosecond);

}  // namespace
