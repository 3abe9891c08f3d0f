// The peer harness's workload through the DSP object: 32 notes (MIDI 36 to 84, velocity 100)
// held, 256-frame host blocks at 44.1 kHz, with a factory program and its samples, in
// voice-seconds rendered per CPU-second and CPU nanoseconds per frame. Each program runs with the
// engine's fast loops off (0) and on (1) in the same run; the run without notes gives the fixed
// cost per frame, and (ns_per_frame(32) - ns_per_frame(0)) / 32 the cost per voice-sample.

#include "dsprun/DspSession.h"
#include "dsprun/ProgramRender.h"

#include "engine/FastLoops.h"
#include "engine/voice/SynthCore.h"
#include "presets/banks/BankConverter.h"

#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include <xmmintrin.h>

namespace
{

constexpr float FS        = dsprun::ProgramRender::FS;
constexpr long  BLK       = 256;
constexpr int   CHORD[]   = {36, 38, 39, 41, 42, 44, 45, 47, 48, 50, 51, 53, 55, 56, 58, 59,
                             61, 62, 64, 65, 67, 69, 70, 72, 73, 75, 76, 78, 79, 81, 82, 84};
constexpr int   NBR_NOTES = int(std::size(CHORD));
// Frames rendered before timing: the attacks are over, as in the 20 s hold.
constexpr long WARM_UP = long(FS);

const char* const BANK_ARR[] = {"default_preset_bank", "static_presets"};
// The factory program that costs most per voice (bank index, program).
constexpr long HEAVY_BANK = 0;
constexpr long HEAVY_PROG = 6;

struct Scratch
{
    std::string _root;
    Scratch()
    {
        char tmpl[] = "/tmp/tvx_chordbench_XXXXXX";
        _root       = ::mkdtemp(tmpl);
        for (const char* name_0 : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        {
            ::setenv(name_0, _root.c_str(), 1);
        }
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
};

// range(0): bank (index in BANK_ARR); range(1): program; range(2): fast loops; range(3): notes
// of the chord struck (0: the cost of a block without voices)
void BM_ChordRender(benchmark::State& state)
{
    Scratch            scratch;
    dsprun::DspSession session(TVX_BUNDLE_DIR, FS);
    if (session.start() != 0)
    {
        state.SkipWithError("the DSP object did not start");
        return;
    }
    const std::string bank_name = BANK_ARR[state.range(0)];
    mppi::BankManager bank;
    BankConverter     converter;
    const std::string path =
        std::string(TVX_BUNDLE_DIR) + "/Contents/Resources/vtpb/" + bank_name + ".vtpb";
    const int prog = int(state.range(1));
    if (mppi::VtpbFileOp::load_bank(path.c_str(), bank, &converter, false) != 0 ||
        prog >= bank.get_nbr_prog())
    {
        state.SkipWithError("cannot load the program");
        return;
    }
    dsprun::ProgramRender loader(session, TVX_LOCAL_SAMPLE_DIR);
    if (loader.use_program(bank[prog]) != 0)
    {
        state.SkipWithError("samples missing");
        return;
    }
    loader.play_all_keys(NBR_NOTES);
    state.SetLabel(bank_name + " " + std::to_string(prog) + " " + bank[prog].get_name());

    FastLoops::Scope fast(state.range(2) != 0);
    const unsigned   csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040);  // flush-to-zero, denormals-are-zero, as hosts set them
    const int nbr_notes = int(state.range(3));
    for (int k = 0; k < nbr_notes; ++k) { session.note_on(0, 0, CHORD[k], 100.f / 127); }
    std::vector<float> l(BLK), r(BLK);
    for (long pos = 0; pos < WARM_UP; pos += BLK) { session.render(l.data(), r.data(), BLK); }
    for (auto _ : state)
    {
        session.render(l.data(), r.data(), BLK);
        benchmark::DoNotOptimize(l[0]);
    }
    SynthCore& core       = *session.use_dsp().use_synth_core();
    int        nbr_active = 0;
    for (int v = 0; v < core.get_polyphony(); ++v) { nbr_active += core.use_voice(v).is_active(); }
    state.counters["voices"]            = nbr_active;
    state.counters["voice_s_per_cpu_s"] = benchmark::Counter(
        double(state.iterations()) * BLK * nbr_notes / FS, benchmark::Counter::kIsRate);
    state.counters["ns_per_frame"] =
        benchmark::Counter(double(state.iterations()) * BLK * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    _mm_setcsr(csr);
}

BENCHMARK(BM_ChordRender)
    ->ArgNames({"bank", "prog", "fast", "notes"})
    ->Apply(
        [](benchmark::internal::Benchmark* b)
        {
            // The default bank's first program, also without notes (the fixed cost), and the
            // heaviest factory program.
            for (long fast : {0L, 1L})
            {
                for (const auto& [bank, prog, notes] :
                     {std::tuple{0L, 0L, long(NBR_NOTES)}, std::tuple{0L, 0L, 0L},
                      std::tuple{HEAVY_BANK, HEAVY_PROG, long(NBR_NOTES)}})
                {
                    b->Args({bank, prog, fast, notes});
                }
            }
        })
    ->Unit(benchmark::kMillisecond);

}  // namespace
