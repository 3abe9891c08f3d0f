// What a Standard MIDI File costs the tools. BM_SmfRead: the reader's speed and the bytes a song
// keeps per message. BM_ToolPeakMemory: each tool run as a user runs it (range 0: tvx-host with
// the bundle, 1: tvx-midirender) on a dense recording of 700000 messages, 2 MB of note on and off
// in running status, a second of song: its peak resident memory, which must stay under 200 MB.
// BM_ToolStopWhileReading: how long each tool takes to end after SIGINT sent while it reads an
// 8 MB song, which must be under a second; it must end with 130 and say so.

#include "SmfReader.h"

#include "SongFiles.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr size_t DENSE_MSGS    = 700000;   // 2 MB
constexpr size_t LARGE_MSGS    = 2800000;  // 8 MB
constexpr size_t MSGS_PER_TICK = 3500;     // 5.2 ms a tick: 1 s for the dense song

size_t held_bytes()
{
    const struct mallinfo2 mi = ::mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void BM_SmfRead(benchmark::State& state)
{
    const std::vector<uint8_t> file = tvx::test::running_status_song(DENSE_MSGS, 0, MSGS_PER_TICK);
    double                     held = 0;
    for (auto _ : state)
    {
        const size_t         before = held_bytes();
        const host::MidiSong song   = host::SmfReader::read_song(file.data(), file.size());
        held                        = double(held_bytes() - before);
        benchmark::DoNotOptimize(song.messages.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(DENSE_MSGS));
    state.counters["held_bytes_per_msg"] = held / double(DENSE_MSGS);
}
BENCHMARK(BM_SmfRead)->Unit(benchmark::kMillisecond);

// The folders a tool keeps things in, all in a scratch folder, and its command line on a song.
class ToolRun
{
public:
    explicit ToolRun(int tool) : _tool(tool)
    {
        namespace fs = std::filesystem;
        for (const char* sub :
             {"lib/Vantrel/TessaronVX", "config", "cache", "home", "plugins", "state", "tmp"})
        {
            fs::create_directories(path(sub));
        }
        fs::create_directory_symlink(TVX_LOCAL_SAMPLE_DIR, path("lib/Vantrel/TessaronVX/samples"));
    }

    std::string        path(const std::string& name) const { return _dir.get_path() + "/" + name; }
    const std::string& get_dir() const noexcept { return _dir.get_path(); }

    std::vector<std::string> command(const std::string& song) const
    {
        if (_tool == 0)
        {
            return {TVX_HOST_EXE, TVX_BUNDLE_DIR, "--type", "msRT", "--rate", "44100",
                    "--zone",     "off",          "--midi", song,   "--tail", "1",
                    "--out",      path("out.wav")};
        }
        return {TVX_MIDIRENDER_EXE, "--in", song, "--out", path("out.wav")};
    }
    std::vector<std::string> env() const
    {
        return {"TMPDIR=" + path("tmp"),
                "XDG_STATE_HOME=" + path("state"),
                "XDG_CONFIG_HOME=" + path("config"),
                "XDG_CACHE_HOME=" + path("cache"),
                "HOME=" + path("home"),
                "TVX_LOCAL_LIBRARY=" + path("lib"),
                "TVX_LOCAL_PLUGINS=" + path("plugins")};
    }

private:
    int                _tool;
    tvx::test::TempDir _dir{"tvx_tools_bench"};
};

void write_song(const std::string& path, size_t nbr_msg, size_t msgs_per_tick)
{
    const std::vector<uint8_t> smf = tvx::test::running_status_song(nbr_msg, 0, msgs_per_tick);
    tvx::test::write_file(path, std::string(smf.begin(), smf.end()));
}

void BM_ToolPeakMemory(benchmark::State& state)
{
    const ToolRun run(int(state.range(0)));
    write_song(run.path("dense.mid"), DENSE_MSGS, MSGS_PER_TICK);
    double peak_mb = 0;
    for (auto _ : state)
    {
        const tvx::test::ProgramResult r =
            tvx::test::run_program(run.command(run.path("dense.mid")), run.get_dir(), run.env());
        if (r.code != 0)
        {
            state.SkipWithError(("exit code " + std::to_string(r.code) + ": " + r.err).c_str());
            return;
        }
        peak_mb = double(r.max_rss_kb) / 1024.0;
    }
    state.counters["peak_MB"] = peak_mb;
}
BENCHMARK(BM_ToolPeakMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ToolStopWhileReading(benchmark::State& state)
{
    const ToolRun run(int(state.range(0)));
    write_song(run.path("large.mid"), LARGE_MSGS, 1000);
    double stop_s = 0;
    for (auto _ : state)
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point              sent;
        const tvx::test::ProgramResult r = tvx::test::run_program_signalled(
            run.command(run.path("large.mid")), run.get_dir(), run.env(), SIGINT,
            [&](pid_t pid)
            {
                sent = Clock::now();
                return tvx::test::holds_file_open(pid, "/large.mid");
            });
        stop_s = std::chrono::duration<double>(Clock::now() - sent).count();
        if (r.code != 128 + SIGINT || r.err.find("interrupted by SIGINT") == std::string::npos)
        {
            state.SkipWithError(
                ("not stopped while reading: exit code " + std::to_string(r.code) + ": " + r.err)
                    .c_str());
            return;
        }
    }
    state.counters["stop_s"] = stop_s;
}
BENCHMARK(BM_ToolStopWhileReading)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
