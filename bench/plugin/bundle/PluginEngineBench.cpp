// The whole engine through the plug-in, as a host plays it: the adapter and the product's parts
// linked into this program and driven through the bundle's entry table by the host's render
// loop. 32 voices sounding (polyphony 32, 32 notes spread evenly over C2 to C6, velocity 100,
// held), the four bands active, 44.1 kHz, host blocks of 256 frames, idle ticks as rendered time
// calls for them. Reported in voice-seconds per CPU-second of the whole process (voices times
// rendered seconds over process CPU seconds), with the processor's kernels (0) and with the
// scalar kernels forced (1) in the same run. The program is "engine_bench", written at build time
// by tvx-defaultbank from resources/banks/engine_bench.txt; the set-up checks that 32 voices sound
// and that no band is skipped before it times anything.

#include "HostSession.h"
#include "RenderLoop.h"

#include "ForcedKernels.h"
#include "engine/ZDMalvarinDsp.h"
#include "engine/fx/Effect.h"
#include "engine/voice/SynthCore.h"
#include "presets/codec/StateChunk.h"

#include "basic/BigEndian.h"
#include "mppi/core/prog/BankManager.h"
#include "mppi/core/prog/VtpbFileOp.h"
#include "mppi/mppi_rtas/RtasMacProcess.h"
#include "rtas/CProcess.h"
#include "rtas/HostEntry.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

constexpr int32_t RATE      = 44100;
constexpr int32_t BLOCK     = 256;
constexpr int     NBR_NOTES = 32;
constexpr int     LOW_KEY   = 36;  // C2
constexpr int     HIGH_KEY  = 84;  // C6
constexpr int32_t TYPE_MS   = 1;   // 'msRT'
constexpr int     ZONE_OFF  = -1;  // Malvarin key-zone offset "Off"

// Every folder root in a scratch folder; the built bundle installed in its local plug-ins folder
// under the name the entry looks for, the factory samples in its local Library.
class Roots
{
public:
    Roots()
    {
        char tmpl[]  = "/tmp/tvx_enginebench_XXXXXX";
        _root        = ::mkdtemp(tmpl);
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::create_directories(_root + "/state/log", ec);
        fs::create_directories(_root + "/plugins", ec);
        fs::create_directories(_root + "/lib/Vantrel/TessaronVX", ec);
        fs::create_symlink(TVX_BUNDLE_DIR, _root + "/plugins/TessaronVX_RtasMachO.dpm", ec);
        fs::create_directory_symlink(TVX_LOCAL_SAMPLE_DIR,
                                     _root + "/lib/Vantrel/TessaronVX/samples", ec);
        ::setenv("XDG_STATE_HOME", (_root + "/state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", _root.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", _root.c_str(), 1);
        ::setenv("HOME", _root.c_str(), 1);
        ::setenv("TVX_LOCAL_LIBRARY", (_root + "/lib").c_str(), 1);
        ::setenv("TVX_LOCAL_PLUGINS", (_root + "/plugins").c_str(), 1);
    }
    ~Roots()
    {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

private:
    std::string _root;
};

// The data of the state record's chunk of that identifier; null when it has none that fits.
uint8_t* find_chunk(std::vector<uint8_t>& rec, const char* id_0, uint32_t size)
{
    for (size_t pos = rtas::CHUNK_HEADER_SIZE; pos + 8 <= rec.size(); ++pos)
    {
        if (std::memcmp(&rec[pos], id_0, 4) != 0) { continue; }
        const uint32_t found = basic::read_be_u32(&rec[pos + 4]);
        return (found == size && pos + 8 + size <= rec.size()) ? &rec[pos + 8] : nullptr;
    }
    return nullptr;
}

// The state record with its current program ("Sett") replaced by prog, and the Malvarin key zone
// off (an instance setting, kept in "Malv"), so that every key of C2 to C6 plays a voice: what a
// host restores to play that program.
bool put_program(std::vector<uint8_t>& rec, const mppi::ProgramSlot& prog)
{
    uint8_t* sett_ptr = find_chunk(rec, "Sett", uint32_t(prog.get_object_size()));
    uint8_t* malv_ptr = find_chunk(rec, "Malv", uint32_t(StateChunk::MALV_SIZE));
    if (sett_ptr == nullptr || malv_ptr == nullptr) { return false; }
    basic::write_be_u16(malv_ptr + StateChunk::MALV_POS_OFFSET, uint16_t(int16_t(ZONE_OFF)));
    return prog.write_to_memory(sett_ptr) == 0;
}

// What the set-up must show before anything is timed; empty: all is well.
std::string check_engine(RtasInstance* inst_ptr)
{
    auto* proc_ptr = dynamic_cast<mppi::RtasMacProcess*>(rtas::get_process(inst_ptr));
    auto* dsp_ptr =
        (proc_ptr != nullptr) ? dynamic_cast<ZDMalvarinDsp*>(proc_ptr->get_dsp_ptr()) : nullptr;
    if (dsp_ptr == nullptr) { return "no DSP part behind the instance"; }
    SynthCore& core   = *dsp_ptr->use_synth_core();
    int        active = 0;
    for (int v = 0; v < SynthCore::NBR_VOICES; ++v) { active += core.use_voice(v).is_active(); }
    if (core.get_polyphony() != NBR_NOTES || active != NBR_NOTES)
    {
        return "polyphony " + std::to_string(core.get_polyphony()) + ", " + std::to_string(active) +
               " voices sounding; 32 needed";
    }
    Effect& fx = *dsp_ptr->use_effect();
    for (int b = 0; b < Effect::NBR_BANDS; ++b)
    {
        BandStage& band = fx.use_band(b);
        if (!band.use_dry_wet().need_band_processing())
        {
            return "band " + std::to_string(b + 1) + " is dry: its filter and distortion skip";
        }
        if (band.use_disto().get_level() <= BandDistoUnit::get_disto_threshold())
        {
            return "band " + std::to_string(b + 1) + " does not distort";
        }
    }
    return std::string();
}

// range(0): 1 forces the scalar kernels.
void BM_EngineThroughPlugin(benchmark::State& state)
{
    const bool               plain_flag = state.range(0) != 0;
    Roots                    roots;
    tvx::test::ForcedKernels kernels(plain_flag);
    const RtasEntryTable*    api = rtas::get_entry_table(RTAS_HOST_API_VERSION, TVX_BUNDLE_ID);
    mppi::BankManager        bank;
    if (api == nullptr ||
        mppi::VtpbFileOp::load_bank(TVX_ENGINE_BENCH_BANK, bank, nullptr, false) != 0 ||
        bank.get_nbr_prog() < 1)
    {
        state.SkipWithError("no entry table or no " TVX_ENGINE_BENCH_BANK);
        return;
    }
    host::RenderLoop::reset_clock();
    api->set_time_source(host::RenderLoop::get_time_source());
    RtasPlugIn*   group_ptr = nullptr;
    RtasInstance* inst_ptr  = nullptr;
    if (api->load(&group_ptr) != 0 ||
        api->create_instance(group_ptr, TYPE_MS, RATE, nullptr, &inst_ptr) != 0)
    {
        state.SkipWithError("the plug-in gave no instance");
        if (group_ptr != nullptr) { api->unload(group_ptr); }
        return;
    }
    std::string err;
    {
        host::RenderLoop loop(*api, inst_ptr, host::RenderLoop::Format{RATE, 1, 2, BLOCK});
        for (int i = 0; i < 30; ++i) { loop.tick(); }
        loop.process(0);  // the factory bank goes in first
        std::vector<uint8_t> rec = loop.save_chunk(make_os_type("VTOC"));
        if (!put_program(rec, bank[0])) { err = "the state record holds no program to replace"; }
        else
        {
            loop.restore_chunk(make_os_type("VTOC"), rec);
            loop.render_offline(RATE / 5, host::BlockSchedule::fixed(BLOCK));  // samples load
            for (int i = 0; i < 30; ++i) { loop.tick(); }
            for (int n = 0; n < NBR_NOTES; ++n)
            {
                const int key =
                    LOW_KEY + (n * (HIGH_KEY - LOW_KEY) + (NBR_NOTES - 1) / 2) / (NBR_NOTES - 1);
                loop.add_midi(loop.get_pos(), {0x90, uint8_t(key), 100});
            }
            loop.render_offline(RATE, host::BlockSchedule::fixed(BLOCK));  // attacks over
            err = check_engine(inst_ptr);
        }
        if (err.empty())
        {
            const int64_t start     = loop.get_pos();
            const double  cpu_start = host::get_process_cpu_s();
            for (auto _ : state) { loop.process(BLOCK); }
            const double cpu_s       = host::get_process_cpu_s() - cpu_start;
            const double rendered_s  = double(loop.get_pos() - start) / RATE;
            err                      = check_engine(inst_ptr);  // still all of them at the end
            state.counters["voices"] = NBR_NOTES;
            state.counters["scalar_kernels"]    = plain_flag ? 1 : 0;
            state.counters["voice_s_per_cpu_s"] = NBR_NOTES * rendered_s / cpu_s;
        }
    }
    api->destroy_instance(inst_ptr);
    api->unload(group_ptr);
    api->set_time_source(nullptr);
    if (!err.empty()) { state.SkipWithError(err.c_str()); }
}

BENCHMARK(BM_EngineThroughPlugin)
    ->ArgName("scalar")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
